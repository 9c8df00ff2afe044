// The layout pass (see page_refresh.h).
#include "pages/page_refresh.h"

#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "items/unnamed_items.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "modules/free_size_ui.h"
#include "pages/page_defaults.h"
#include "pages/page_helpers.h"
#include "pages/page_ids.h"
#include "pages/preset_lists.h"
#include "storage/user_list_presets.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

// Brings one page's windows into line with the item table after settings have changed. Changes
// reach PageRefresh as marks in the low two bits of an item's state, as category flags and as the
// changed counter in the context's UiWork. The pass first settles the preset selection, then walks
// the controls in order, skips those that nothing concerns, and works out hidden and disabled for
// the rest before touching their windows. Marks are read throughout the walk and cleared only
// after it. The layout_guard field is held from start to end, so a nested call returns at once.
constexpr std::uint32_t kCategoryMask = 0x11F0000;
constexpr std::uint32_t kSkipNextListInit = 2;  // flags2
constexpr std::uint32_t kExplainWithLock = 1;   // flags2
// The skip test in PageRefresh lets this control through on each pass; its rules can still hide or
// disable it.
constexpr int kAlwaysShownControl = 2406;
// Its window is not switched off by the pass, though its state still records the disabled bit.
constexpr int kNeverDisabledControl = 2164;
// Boxes a template keeps that no setting and no module stands behind: a box that changes nothing
// is not shown (the tray orientation dialog's second box under "Set the orientation of this tray").
struct UnbackedBox {
  int page;
  int control;
};
constexpr UnbackedBox kUnbackedBoxes[] = {
    {page::ZPD_IDD_DIALOG_ORIENTATION, control::ZPD_IDC_ORIENTATION_CHOICE_ORIENTATION_MULTI}};
// The control must also be without an item: a box of the table that gets bound to a setting is
// shown again under its normal rules.
bool IsUnbackedBox(const UiPage* page, const UiControl* control) {
  for (const UnbackedBox& box : kUnbackedBoxes)
    if (page->page_id == box.page && control->control_id == box.control && !control->item) return true;
  return false;
}

// Labels of length fields that name the display unit the fields show (0.1 mm or 0.01 inch).
struct UnitLabel {
  int page, control;
  unsigned metric_text, inch_text;
};
constexpr UnitLabel kUnitLabels[] = {{page::ZPD_IDD_EDIT, 3553, 13277, 13278},
                                     {page::ZPD_IDD_EDIT, 3554, 13279, 13280},
                                     {page::ZPD_IDD_EDIT, 3555, 13281, 13282}};

// The label is written only when its text differs, which avoids a needless repaint on each pass.
// An empty loaded text leaves the label as it stands.
void ShowUnitLabels(DriverContext* context, UiPage* page) {
  for (const UnitLabel& label : kUnitLabels) {
    if (label.page != page->page_id) continue;
    HWND window = GetDlgItem(page->window, label.control);
    if (!window) continue;
    char16_t text[64] = {}, now[64] = {};
    ResLoadString(context, ItemIsMetric(context) ? label.metric_text : label.inch_text, text, 64);
    GetWindowTextW(window, now, 64);
    if (*text && lstrcmpW(now, text) != 0) SetWindowTextW(window, text);
  }
}

// Both low bits count: a state ending in 1 is changed, while one ending in 0, 2 or 3 is not. A
// null item is unchanged, so controls without an item can be passed in directly.
bool IsChanged(const ModelItem* item) { return item && (item->state & 3) == 1; }
bool IsChangedId(DriverContext* context, int id) { return IsChanged(ItemFind(context, id)); }

bool IsListType(std::uint16_t type) { return type >= 42 && type <= 49; }

// Step 2: a list names a preset only while the settings are that preset's. Whatever left it (a
// setting changed by hand, a rule, a devmode stored by hand that still names the preset it
// started from) drops the selection, in either presentation of the sheet; the change marks
// cannot tell, since a full pass marks every item, the selection too.
void DropPreset(DriverContext* context, UiPage* page) {
  if (page->page_id == page::ZPD_IDD_MAINTENANCE || page->page_id == page::ZPD_IDD_DIALOG_SAVE_PRESET) return;
  // The option dialog takes part only when its parent window is found as a page of this context.
  if (page->page_id == page::ZPD_IDD_DIALOG_OPTION && !PageFindByWindow(context, GetParent(page->window))) return;
  const std::int32_t preset = ItemGetUiValue(context, item::zdmPresetNo, nullptr);
  // A number outside the preset range means there is no selection to drop, and a pending save
  // keeps the selection although the settings may differ from it.
  if (preset < kFirstPreset || preset > kLastPreset || context->work->preset_save_pending) return;
  // Presets are compared by an index from zero, so kFirstPreset itself is passed as 0.
  if (PresetSettingsAre(context, preset - kFirstPreset)) return;
  PageDropPreset(context);
  PageRefreshPresetLists(context);
}

// Step 3: whether something other than the copies changed since the last pass.
bool RepaintAll(DriverContext* context) {
  // The counter is taken and reset in one go, so a change is reported to one pass only. This has
  // to run before MarkEveryItem; afterwards the scan below would find marks on items nobody
  // changed.
  const bool dirty = context->work->changed != 0;
  context->work->changed = 0;
  if (!dirty) return false;
  ItemTable* table = context->items;
  for (int i = 0; table && i < table->count; ++i)
    if (IsChanged(&table->rows[i]) && table->rows[i].id != item::dmCopies) return true;
  return false;
}

// Only the two low bits are replaced and the rest of the state is kept: 0x13 becomes 0x11.
void MarkEveryItem(DriverContext* context) {
  ItemTable* table = context->items;
  for (int i = 0; table && i < table->count; ++i) table->rows[i].state = (table->rows[i].state & ~std::uint64_t{3}) | 1;
  ItemForgetChangedRows(context);
}

bool AnyChanged(DriverContext* context, std::initializer_list<int> ids) {
  for (int id : ids)
    if (IsChangedId(context, id)) return true;
  return false;
}

// Items other than its own whose change concerns a control.
bool DependencyChanged(DriverContext* context, UiPage* page, const UiControl* control) {
  // Words 3 to 8 of this block are read as item ids, and a mark on one of them is enough.
  if (const std::uint16_t* block = ControlGetParams(control, 1))
    for (int w = 3; w <= 8; ++w)
      if (IsChangedId(context, block[w])) return true;
  if (const std::uint16_t* block = ControlGetParams(control, 8)) {
    // Switching the watermark concerns the control even when it is switched off; the items named
    // in the block count only while one is selected.
    if (IsChangedId(context, item::zdmFuncSelectWaterMark)) return true;
    if (ItemNumber(context, item::zdmFuncSelectWaterMark) != 0)
      for (int w = 1; w <= 14; ++w)
        if (IsChangedId(context, block[w])) return true;
  }
  // No property of the control is tested here, so while copy protection is on, a change of item
  // 520, for instance, makes each control of the page be evaluated. Item 523 is left out of the
  // range.
  if (ItemNumber(context, item::zdmFuncSelectCopyProtect) != 0) {
    for (int id = 514; id <= 531; ++id)
      if (id != 523 && IsChangedId(context, id)) return true;
  }
  // On this page and the density page below, the listed items concern all controls, whichever one
  // is asked about.
  if (page->page_id == page::ZPD_IDD_DIALOG_FREESIZE || page->page_id == page::ZPD_IDD_DIALOG_FREESIZE_INPUT)
    return AnyChanged(context,
                      {item::wdmFreeSizeTray, item::wdmFreeSizeOrient, item::zdmPaperFreeSizeTray,
                       item::zdmPaperFreeSizeOrient, item::zdmPrintFreeSizeTray, item::zdmPrintFreeSizeOrient,
                       item::wdmFreeSizeOrient2, item::wdmFreeSizeOrient3, item::wdmPaperFreeSizeOrient2,
                       item::wdmPaperFreeSizeOrient3, item::wdmPrintFreeSizeOrient2, item::wdmPrintFreeSizeOrient3});
  if (page->page_id == page::ZPD_IDD_DIALOG_DENSITY)
    return AnyChanged(context,
                      {item::zdmTonerSaveDensityText, item::zdmTonerSaveDensityLine, item::zdmTonerSaveDensityImage});
  return false;
}

// All three conditions must hold together: an OS kind of 1 or 2, the missing permission, and call
// source 1.
bool WithoutPermission(DriverContext* context) {
  const std::int32_t os = ItemNumber(context, item::kOsKind);
  return (os == 1 || os == 2) && ItemNumber(context, item::kNoPermission) == 1 && ItemNumber(context, item::kCallSource) == 1;
}

// The icon a control should carry, placed beside it.
void UpdateIcon(DriverContext* context, UiPage* page, UiControl* control, bool hidden, bool disabled) {
  if (!control->disabled_string && !control->lock_string) {
    PageRemoveInfoIcon(page, control);
    return;
  }
  if (!hidden && WithoutPermission(context)) {
    // The fields are zeroed in the control record itself, so the next pass already leaves at the
    // first test unless something fills them again.
    control->disabled_string = control->lock_string = control->lock_item = 0;
    PageRemoveInfoIcon(page, control);
    return;
  }
  const bool locked = ControlIsLocked(context, control);
  // A locked control gets its icon even while enabled. One that is merely disabled needs a
  // disabled text or the flag: with a lock text alone it shows none.
  const bool explains = control->disabled_string || (control->flags2 & kExplainWithLock);
  if (!hidden && (locked || (disabled && explains)))
    PageShowInfoIcon(context, page, control);
  else
    PageRemoveInfoIcon(page, control);
}

// Step 9: the focus leaves a window that became disabled for the next enabled one.
void MoveFocus(HWND had_focus) {
  if (!had_focus || IsWindowEnabled(had_focus)) return;
  HWND next = had_focus;
  // The search runs over sibling windows and goes back to the first one at the end. The wrap count
  // ends it even if the starting window is never met again.
  for (int wraps = 0; wraps < 2;) {
    next = GetWindow(next, GW_HWNDNEXT);
    if (!next) {
      ++wraps;
      next = GetWindow(had_focus, GW_HWNDFIRST);
      if (!next) return;
    }
    // Back at the start: no sibling can take the focus, so it is left alone.
    if (next == had_focus) return;
    if (IsWindowEnabled(next) && IsWindowVisible(next)) {
      SetFocus(next);
      return;
    }
  }
}

}  // namespace

int PageAnyItemChanged(DriverContext* context) {
  ItemTable* table = context && context->items ? context->items : nullptr;
  for (int i = 0; table && i < table->count; ++i)
    if (IsChanged(&table->rows[i])) return 1;
  return 0;
}

int ItemClearChangedMarks(DriverContext* context) {
  if (!context || !context->items) return 0;
  ItemClearChangeStates(context);
  // The answer is the size of the table, not the number of marks that were set.
  return context->items->count;
}

void PageRefresh(DriverContext* context, UiPage* page, int all) {
  if (!context || !context->work || !page || !page->window) return;
  UiWork* work = context->work;
  // Enabling, showing and filling windows sends messages back into the page while the pass runs; a
  // refresh requested from there ends here instead of recursing.
  if (work->page_initialising || work->layout_guard) return;
  // Noted before the walk, because disabling or hiding the window can take the focus away from it.
  HWND had_focus = GetFocus();
  work->layout_guard = 1;

  DropPreset(context, page);
  const bool repaint_all = RepaintAll(context);
  // Tested before MarkEveryItem, while the mark still means that the orientation really changed.
  if (IsChangedId(context, item::dmOrientation) && page->page_id == page::ZPD_IDD_EDIT) {
    for (int id : {control::ZPD_IDC_EDIT_CHOICE_NUP_TYPE, control::ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE})
      if (UiControl* list = ControlFindOnPage(page, id)) ControlInit(context, page, list);
  }
  if (all) MarkEveryItem(context);

  for (int i = 0; i < page->control_count; ++i) {
    UiControl* control = &page->controls[i];
    if (!control->window) control->window = GetDlgItem(page->window, control->control_id);
    HWND window = control->window;
    if (!window) continue;
    // State bits of 1 mean hidden. Invalidating a visible control of this type also gives it an
    // update area, which the skip test below takes as a reason to evaluate it.
    if ((all || repaint_all) && control->type == 50 && (control->state & 3) != 1) InvalidateRect(window, nullptr, FALSE);

    // Only categories both raised and named by the control count: flags 0x30000 against raised
    // 0x20000 give 0x20000, and just that bit is cleared below.
    const std::uint32_t raised = ItemGetChangeFlags(context) & (control->flags & kCategoryMask);
    bool evaluate = all != 0;
    if (raised) {
      ControlInit(context, page, control);
      ItemClearChangeFlags(context, raised);
      evaluate = true;
    } else if (ControlDisabledChanged(context, page, control) || ControlHiddenChanged(context, control)) {
      // Filling the list again is held back by either flag, but the control is still evaluated. A
      // raised category above fills it regardless of them.
      if (IsListType(control->type) && !(control->flags & kKeepListOnDependency) &&
          !(control->flags2 & kSkipNextListInit))
        ControlInit(context, page, control);
      evaluate = true;
    }
    // The custom-size dialog's own choice of fields follows the unit and the tray.
    const bool slot_field = page->page_id == page::ZPD_IDD_DIALOG_FREESIZE;
    // Equality means a mismatch: the field should be hidden but is visible, or the reverse.
    if (slot_field && FreeSizeSlotsHides(context, control->control_id) == (IsWindowVisible(window) != 0))
      evaluate = true;
    // Whether the page shows its defaults may change with any of its settings.
    const bool restores = PageIsRestoreDefaultsButton(context, control);
    // Past this point the control is fully worked out. A Restore Defaults button is never skipped,
    // nor is a window still waiting to be painted.
    if (!evaluate && !restores && !IsChanged(control->item) && !DependencyChanged(context, page, control) &&
        control->control_id != kAlwaysShownControl && !GetUpdateRect(window, nullptr, FALSE))
      continue;

    control->flags2 &= ~kSkipNextListInit;
    ImageRecord node = ControlNode(context, control);
    bool hidden = (node && ModelNodeIsHidden(context, node, control->control_id)) ||
                  (slot_field && FreeSizeSlotsHides(context, control->control_id)) || IsUnbackedBox(page, control);
    if (work->one_time_preset_refresh && page->page_id == page::ZPD_IDD_DIALOG_OPTION &&
        control->control_id == IDCANCEL)
      hidden = true;
    // A Restore Defaults button without a rule of its own would keep the state it had: it is
    // worked out afresh from what the page shows.
    bool disabled = hidden || (restores ? (node && ControlEvalDisabled(context, page, control) == 1) ||
                                              PageShowsDefaults(context, page)
                                        : ControlEvalDisabled(context, page, control) == 1);
    // Only a Cancel button in the last place of the control list is taken out; one placed earlier
    // keeps its rules.
    if ((page->page_id == page::ZPD_IDD_DIALOG_POP_BILLINGCODE ||
         page->page_id == page::ZPD_IDD_DIALOG_POP_AUTHENTICATION) &&
        i == page->control_count - 1 && control->control_id == IDCANCEL)
      hidden = disabled = true;
    // The low four bits are rebuilt: 1 is hidden, 4 is disabled. Hidden implies disabled, so a
    // hidden control ends in 5; 0x31 turns into 0x34 when it becomes visible but disabled.
    control->state = static_cast<std::uint16_t>((control->state & ~0xF) | (hidden ? 1 : 0) | (disabled ? 4 : 0));

    const bool enabled_now = IsWindowEnabled(window) != 0;
    // Equal values mean that the window disagrees with the wanted state, so EnableWindow is called
    // only on a real change.
    if (enabled_now == disabled && !(disabled && control->control_id == kNeverDisabledControl)) {
      EnableWindow(window, !disabled);
      if (control->type == 23) EnableScrollBar(window, SB_CTL, disabled ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
      if (control->type == 50 || control->type == 47) InvalidateRect(window, nullptr, TRUE);
    }
    UpdateIcon(context, page, control, hidden, disabled);
    // IsWindowVisible also answers no while a parent is hidden, so on a hidden page a wanted
    // control is simply told to show again.
    if ((IsWindowVisible(window) != 0) == hidden) ShowWindow(window, hidden ? SW_HIDE : SW_SHOW);
    // Size fields get their value even while hidden; a disabled control of type 23 does not.
    if ((!hidden || (control->flags & kSizeField)) && !(disabled && control->type == 23))
      ControlRefresh(context, page, control);
  }

  if (page->page_id == page::ZPD_IDD_DIALOG_FREESIZE) FreeSizeShowRanges(context, page);
  ShowUnitLabels(context, page);
  // This must wait until the walk is over, since one item's mark can concern several controls.
  ItemClearChangeStates(context);
  for (int i = 0; i < page->control_count; ++i)
    if (HWND icon = PageFindInfoIcon(page, &page->controls[i])) InvalidateRect(icon, nullptr, FALSE);
  // Runs once all windows have their final state, and still under the guard, so focus messages
  // cannot start another pass.
  MoveFocus(had_focus);
  // The walk has no early return; one added above without resetting the guard would block all
  // later passes.
  work->layout_guard = 0;
}

}  // namespace zema::ui
