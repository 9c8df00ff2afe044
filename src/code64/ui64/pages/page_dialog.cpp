// The page dialog procedure (see page_dialog.h).
#include "pages/page_dialog.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "controls/picture_hotspots.h"
#include "controls/value_change.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "pages/hint_popup.h"
#include "pages/page_hooks.h"
#include "pages/page_refresh.h"
#include "pages/preset_lists.h"
#include "storage/user_list_presets.h"
#include "system/services.h"
#include "tables/fixed_tables.h"
#include "tables/model_tables.h"

namespace zema::ui {
namespace {

constexpr int kPresetSaveNew = 11111, kPresetSaveOver = 22222;
constexpr int kHelpMenuCommand = 20004;
constexpr std::uint32_t kApplyPresetButton = 0x2000000;
constexpr std::uint32_t kHiddenFunction = 0x20000000;
constexpr int kPresetList = 2001, kPresetNameMirror = 2408;
constexpr int kFileDialogFeature = 17, kPresetNameFeature = 30;
constexpr WPARAM kControlKey = 0x0008, kShiftKey = 0x0004;  // mouse-message key states


// The control of the page under a point in screen coordinates.
UiControl* ControlAtMessage(UiPage* page, HWND window, LPARAM lparam) {
  POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  ClientToScreen(window, &at);
  return ControlHitTest(page, at.x, at.y);
}

// The Presets page holds the selected preset's group (finishing, layout, trays) as it stood
// before one of its controls handled a command, so rules the change ran leave that group as it
// was: what the person set on the other pages since the preset was picked as much as what the
// preset brought. The setting the person changed, and the paper source, media, output tray and
// colour the person chose, stay as the change left them; a command that picks a preset (the
// list, the buttons, a rule that moves the selection) leaves that preset's group. Numbers and
// switches only: a text's value is the address of its bytes.
struct HeldGroup {
  std::int32_t preset = 0;
  std::vector<std::pair<int, ItemValue>> values;
};

HeldGroup HoldPresetGroup(DriverContext* context, UiPage* page) {
  HeldGroup held;
  if (page->page_id != kPresetPage || !context->items) return held;
  UiControl* list = ControlFindOnPage(page, kPresetList);
  held.preset = ItemGetUiValue(context, item::zdmPresetNo, nullptr);
  if (!list || !list->window || held.preset < kFirstPreset) return held;
  for (int at = 0; at < context->items->count; ++at) {
    const ModelItem& row = context->items->rows[at];
    const std::uint32_t kind = ItemKind(row);
    if (row.id == 0 || !(row.state & (kItemStatePreset * 3))) continue;
    if (!(kind >= kKindInt8 && kind <= kKindUInt32) && !ItemIsBitKind(kind)) continue;
    held.values.emplace_back(row.id, ItemGetValue(context, row.id, nullptr));
  }
  return held;
}

void ReapplyPreset(DriverContext* context, UiPage* page, const UiControl* control, const HeldGroup& held) {
  if (page->page_id != kPresetPage) return;
  const bool name_field = control->control_id == kPresetNameMirror;
  if (name_field && !SysIsBuildFeatureOn(kPresetNameFeature)) return;
  UiControl* list = ControlFindOnPage(page, kPresetList);
  const std::int32_t selected = ItemGetUiValue(context, item::zdmPresetNo, nullptr);
  if (!list || !list->window || selected < kFirstPreset) return;
  constexpr int kChosen[] = {item::dmDefaultSource, item::zdmMediaType, item::zdmOutputTrayID, item::dmColor,
                             item::zdmColor};
  const int changed = control->item ? control->item->id : 0;
  if (changed != 0 && changed != item::zdmPresetNo && selected == held.preset)
    for (const auto& [id, value] : held.values)
      if (id != changed && std::find(std::begin(kChosen), std::end(kChosen), id) == std::end(kChosen))
        ItemSetValue(context, id, value);
  ControlApplyNode(context, page, list->node, list->action);
  if (name_field) PageRefreshOutputTrayLists(context);
}

INT_PTR OnCommand(DriverContext* context, UiPage* page, HWND window, WPARAM wparam, LPARAM lparam) {
  PageUpdateHint(context, nullptr, window, 0, 0);
  UiControl* source = page ? ControlFindOnPage(page, LOWORD(wparam)) : nullptr;
  const int command = source && (source->flags & kApplyPresetButton) ? kPresetSaveNew : LOWORD(wparam);
  if (SysIsBuildFeatureOn(kFileDialogFeature)) context->work->file_dialog_command = static_cast<std::uint16_t>(command);
  switch (command) {
    case kHelpMenuCommand:
      PageShowContextHelp(context, window, context->work->menu_control, WM_CONTEXTMENU);
      return FALSE;
    case kCommandPressOk:
      PostMessageW(GetParent(window), PSM_PRESSBUTTON, PSBTN_OK, 0);
      return FALSE;
    case kPresetSaveNew:
    case kPresetSaveOver:
      return page ? SheetSavePreset(context, page, window, command) : FALSE;
    case IDOK: case IDCANCEL: case IDYES: case IDNO: case IDCLOSE:
      return page ? PageEndDialog(context, page, window, command) : FALSE;
    case IDHELP:
      if (page) PageShowHelp(context, page, window);
      return FALSE;
    default: break;
  }
  if (!page) return FALSE;
  const HeldGroup held = HoldPresetGroup(context, page);
  for (int i = 0; i < page->control_count; ++i) {
    UiControl* control = &page->controls[i];
    if (!control->window || ControlOnCommand(context, page, control, wparam, lparam) != 1) continue;
    ReapplyPreset(context, page, control, held);
    if (PageAnyItemChanged(context)) SendMessageW(GetParent(window), PSM_CHANGED, reinterpret_cast<WPARAM>(window), 0);
    PageRefresh(context, page, 0);
    return TRUE;
  }
  return FALSE;
}

INT_PTR OnNotify(DriverContext* context, UiPage* page, HWND window, LPARAM lparam) {
  PageUpdateHint(context, nullptr, window, 0, 0);
  const auto* header = reinterpret_cast<const NMHDR*>(lparam);
  if (!header) return FALSE;
  const UINT code = header->code;
  if (code == static_cast<UINT>(PSN_HELP) && page) PageShowHelp(context, page, window);
  if (code == static_cast<UINT>(PSN_RESET)) context->work->sheet_accepted = 0;
  if (code == static_cast<UINT>(PSN_APPLY)) return page ? SheetApply(context, page, window) : FALSE;
  if (code == static_cast<UINT>(PSN_SETACTIVE) && page) {
    context->current_page = static_cast<std::int16_t>(page->page_id);
    PageRefresh(context, page, 1);
  }
  return -1;  // the controls may handle it too
}

// A context menu for a control with help: the sheet's help menu, the control kept for its command.
void OfferHelpMenu(DriverContext* context, HWND window, UiControl* control, LPARAM at) {
  if (!control || !control->window) return;
  if (!ModelUsesHtmlHelp(context)) {
    PageShowContextHelp(context, window, control->window, WM_CONTEXTMENU);
    return;
  }
  if (!control->help_id || !context->work->sheet_help_menu) return;
  context->work->menu_control = control->window;
  TrackPopupMenu(context->work->sheet_help_menu, TPM_RIGHTBUTTON, static_cast<short>(LOWORD(at)),
                 static_cast<short>(HIWORD(at)), 0, window, nullptr);
}

INT_PTR OnContextMenu(DriverContext* context, UiPage* page, HWND window, WPARAM wparam, LPARAM lparam) {
  PageUpdateHint(context, nullptr, window, 0, 0);
  if (!page) return TRUE;
  const auto target = reinterpret_cast<HWND>(wparam);
  if (target == window) {
    UiControl* control = ControlHitTest(page, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
    if (control && !(control->flags & kHiddenFunction)) OfferHelpMenu(context, window, control, lparam);
    return TRUE;
  }
  if (!ModelUsesHtmlHelp(context)) {
    PageShowContextHelp(context, window, target, WM_CONTEXTMENU);
    return TRUE;
  }
  for (int i = 0; i < page->control_count; ++i) {
    UiControl* control = &page->controls[i];
    if (control->window == target && !ControlIsHidden(control) && control->help_id) OfferHelpMenu(context, window, control, lparam);
  }
  return TRUE;
}

// The pointer over the page: the control that has the capture, else the one under the point.
INT_PTR OnMouse(DriverContext* context, UiPage* page, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  UiControl* control = nullptr;
  if (page) {
    control = ControlFindByWindow(context, page, GetCapture());
    if (!control) control = ControlAtMessage(page, window, lparam);
  }
  if (control && ControlOnMessage(context, page, control, message, wparam, lparam) == 1) return FALSE;
  if (control && HintBelongsTo(context, control)) return FALSE;
  if (message == WM_MOUSEMOVE) {
    PageUpdateHint(context, nullptr, window, 0, 0);
    if (control) PageUpdateHint(context, control, window, static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)));
  }
  return FALSE;
}

// The message to each control with a window (for measuring also without, and for drawing and
// measuring only the one the message names) until one answers.
INT_PTR ToControls(DriverContext* context, UiPage* page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!page) return FALSE;
  const bool measuring = message == WM_MEASUREITEM;
  const bool by_id = measuring || message == WM_DRAWITEM;
  for (int i = 0; i < page->control_count; ++i) {
    UiControl* control = &page->controls[i];
    if (!control->window && !measuring) continue;
    if (by_id && control->control_id != LOWORD(wparam)) continue;
    if (ControlOnMessage(context, page, control, message, wparam, lparam) != 1) continue;
    if (message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLORSCROLLBAR)
      return GetWindowLongPtrW(page->window, DWLP_MSGRESULT);
    return TRUE;
  }
  return FALSE;
}

bool MeasureFromTable(const MEASUREITEMSTRUCT* measure) {
  const MeasureItemRow* row = PageFindMeasureItem(static_cast<int>(measure->CtlID));
  if (!row) return false;
  auto* out = const_cast<MEASUREITEMSTRUCT*>(measure);
  if (row->width > 0) out->itemWidth = row->width;
  if (row->height > 0) out->itemHeight = row->height;
  return true;
}

void StartPage(DriverContext* context, UiPage* page, HWND window) {
  UiWork* work = context->work;
  work->page_initialising = 1;
  EnableWindow(window, FALSE);
  if (SysIsVistaOrLater())
    SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) & ~static_cast<LONG>(WS_EX_CONTEXTHELP));
  if (GetWindowTextLengthW(window) == 0) {
    const char16_t* printer = ContextGetPrinterName(context);
    if (printer) SetWindowTextW(window, printer);
  }
  PageRestoreHostWndProcs(context, window);
  PageBindControls(context, page);
  for (int i = 0; i < page->control_count; ++i) {
    UiControl* control = &page->controls[i];
    control->window = GetDlgItem(window, control->control_id);
    control->saved_procedure = nullptr;
    ControlInit(context, page, control);
  }
  // The page as a whole, once its controls are filled: the built-in hook sets its fixed texts,
  // then the feature modules see it.
  ModuleDispatchControlMessage(context, page->page_id, 0, WM_INITDIALOG, 0, 0);
  PostMessageW(window, kMsgPageFit, 0, 0);
  PageHookNoOp(context);
}

}  // namespace

INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MEASUREITEM && lparam) {
    // Measuring may come before the dialog has its context: the modules, then the table of sizes.
    const auto* measure = reinterpret_cast<const MEASUREITEMSTRUCT*>(lparam);
    auto* known = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(window, DWLP_USER));
    if (ModuleDispatchControlMessage(known, 0, static_cast<int>(measure->CtlID), message, wparam, lparam) == 1)
      return TRUE;
    if (MeasureFromTable(measure)) return TRUE;
  }
  DriverContext* context = nullptr;
  UiPage* page = nullptr;
  if (message == WM_INITDIALOG) {
    context = reinterpret_cast<DriverContext*>(lparam);
    SetWindowLongPtrW(window, DWLP_USER, lparam);
    if (!context || !context->work) return TRUE;
    page = PageFind(context, context->current_page);
    if (page) {
      page->window = window;
      if (context->work->first_page == 0) context->work->first_page = page->page_id;
      StartPage(context, page, window);
    }
    return TRUE;
  }
  context = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(window, DWLP_USER));
  if (!context || !context->work) return FALSE;
  page = PageFindByWindow(context, window);
  if (message == WM_COMMAND) context->work->last_command = LOWORD(wparam);
  PageEndFollowUp(context, message, wparam, lparam, 0);

  // The feature modules see the page's own messages here; commands, notifications and drawing
  // reach them with the control they concern.
  if (page && message != WM_MEASUREITEM && message != WM_DRAWITEM && message != WM_COMMAND && message != WM_NOTIFY &&
      ModuleDispatchControlMessage(context, page->page_id, 0, message, wparam, lparam) == 1) {
    PageRefresh(context, page, 0);
    return message == WM_PAINT ? FALSE : TRUE;
  }

  switch (message) {
    case WM_TIMER: HintOnTimer(context, window); return FALSE;
    case WM_NCPAINT:
    case WM_LBUTTONDBLCLK: return FALSE;
    case WM_COMMAND: return OnCommand(context, page, window, wparam, lparam);
    case WM_NOTIFY: {
      // The sheet's apply and reset concern the page itself: a module that keeps the page open
      // answers 2 (the sheet stays on it), and the page's own apply does not run.
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (page && header && (header->code == static_cast<UINT>(PSN_APPLY) || header->code == static_cast<UINT>(PSN_RESET))) {
        const INT_PTR kept = ModuleDispatchControlMessage(context, page->page_id, 0, message, wparam, lparam);
        if (kept == PSNRET_INVALID_NOCHANGEPAGE) {
          SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
          return TRUE;
        }
      }
      const INT_PTR answer = OnNotify(context, page, window, lparam);
      if (answer != -1) return answer;
      return ToControls(context, page, message, wparam, lparam);
    }
    case WM_PAINT:
      if (!page || !page->window) return FALSE;
      if (PageAnyItemChanged(context)) {
        PageRefresh(context, page, 0);
      } else {
        PAINTSTRUCT paint{};
        BeginPaint(window, &paint);
        if (!IsRectEmpty(&paint.rcPaint)) PageRefresh(context, page, 0);
        EndPaint(window, &paint);
      }
      return FALSE;
    case WM_ERASEBKGND:
      PageUpdateHint(context, nullptr, window, 0, 0);
      if (page && page->window) PageRefresh(context, page, 0);
      return FALSE;
    case WM_CONTEXTMENU: return OnContextMenu(context, page, window, wparam, lparam);
    case WM_HELP: {
      PageUpdateHint(context, nullptr, window, 0, 0);
      const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
      if (info) PageShowContextHelp(context, window, static_cast<HWND>(info->hItemHandle), WM_HELP);
      return TRUE;
    }
    case WM_RBUTTONDBLCLK:
      if (page && (wparam & kControlKey) && (wparam & kShiftKey)) {
        UiControl* control = ControlAtMessage(page, window, lparam);
        if (control && (control->flags & kHiddenFunction)) {
          PageControlPair pair{page, control};
          ModuleBroadcastEvent(context, kEventHiddenFunction, &pair);
        }
      }
      return FALSE;
    case kMsgNumberAlert:
      if (page && lparam && ControlFindOnPage(page, static_cast<int>(wparam))) {
        ImageRecord alert{context->image, static_cast<std::uint32_t>(lparam)};
        ControlShowConflict(context, alert, window);
        if (UiControl* control = ControlFindOnPage(page, static_cast<int>(wparam)); control->window)
          SetFocus(control->window);
      }
      return FALSE;
    case kMsgPageFit: PageFitToDialog(context, window); return FALSE;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: return OnMouse(context, page, window, message, wparam, lparam);
    case WM_DESTROY:
      // The page's windows go with it; a hint it owned goes too.
      if (page) {
        if (context->work->hint_window && GetParent(context->work->hint_window) == window)
          PageUpdateHint(context, nullptr, window, 0, 0);
        if (page->window == window) PageForgetWindows(page);
      }
      return FALSE;
    default: return ToControls(context, page, message, wparam, lparam);
  }
}

}  // namespace zema::ui
