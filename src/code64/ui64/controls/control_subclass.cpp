// The common subclass procedure of the page controls. The feature modules see every message of
// a control first; then the procedure filters what is typed or pasted into an edit bound to a
// setting, steps numeric edits with the arrow keys, repeats the step of a step button while it
// is held, commits a numeric edit when it loses the focus, gives static texts and pictures the
// mouse (so that they show hints and take clicks), paints picture controls with the pictures of
// their settings and sliders with the driver's own parts, shows the hand over a picture that a
// click changes, and turns that click into a value change of the control the picture or label is
// linked to. Everything else goes to the window's own procedure.
#include "context/driver_context.h"
#include "controls/control_drawing.h"
#include "controls/control_kinds.h"
#include "controls/control_numbers.h"
#include "controls/control_values.h"
#include "controls/edit_filters.h"
#include "controls/picture_hotspots.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "pages/hint_popup.h"
#include "pages/option_picture.h"
#include "pages/page_helpers.h"
#include "tables/fixed_tables.h"

namespace zema::ui {
namespace {

constexpr std::uint16_t kStatic = 1, kPicture = 2, kIcon = 3, kGroup = 4, kCheckList = 49;
constexpr std::uint32_t kNoArrowSteps = 0x200000;
constexpr std::uint16_t kPictureList = 47;
constexpr std::uint16_t kTabControl = 104;
constexpr int kOptionsPictureList = 2164, kPrinterPicture = 2039;
// The private message that starts (wParam: the pressing message) and stops (0) a step button's
// repetition, and the repetition's timer: one step at once, three ticks' pause, then one step
// each tick while the pointer stays on the button.
constexpr UINT kMsgStepRepeat = 32770;
constexpr UINT_PTR kRepeatTimer = 2;
constexpr UINT kRepeatPeriod = 100;
constexpr int kRepeatPause = 3;

// The one step button being held on this thread.
struct Repeat {
  HWND button = nullptr;
  int pause = 0;
  bool inside = false;
  bool by_key = false;
};
thread_local Repeat repeat;

struct Where {
  DriverContext* context = nullptr;
  UiPage* page = nullptr;
};

Where PageOf(HWND window) {
  Where where;
  HWND parent = GetParent(window);
  where.context = parent ? reinterpret_cast<DriverContext*>(GetWindowLongPtrW(parent, DWLP_USER)) : nullptr;
  if (where.context && where.context->work) where.page = PageFindByWindow(where.context, parent);
  return where;
}

bool IsOff(const UiControl* control) { return ControlIsHidden(control) || ControlIsDisabled(control); }

LRESULT Pass(const UiControl* control, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto saved = reinterpret_cast<WNDPROC>(control->saved_procedure);
  return saved ? CallWindowProcW(saved, window, message, wparam, lparam)
               : DefWindowProcW(window, message, wparam, lparam);
}

// The box's text without the selection that the next character or paste replaces.
std::u16string TextBesideSelection(const UiControl* control, HWND window) {
  std::u16string text = ControlText(window);
  DWORD start = 0, end = 0;
  Pass(control, window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (start > end) std::swap(start, end);
  if (end > text.size()) end = static_cast<DWORD>(text.size());
  if (start < end) text.erase(start, end - start);
  return text;
}

bool TakesChar(DriverContext* context, UiControl* control, HWND window, WPARAM character) {
  if (control->type == kNumberEdit) {
    ItemNoteSignedEdit(context, control);
    const int takes = ControlIsNumericChar(context, static_cast<unsigned>(character));
    ItemClearSignedEdit(context);
    return takes != 0;
  }
  if (control->type == kTextEdit && control->item)
    return ControlTextTakesChar(context, control, static_cast<char16_t>(character), TextBesideSelection(control, window));
  return true;
}

// A paste into an edit bound to a setting goes in through the same filter as typing.
LRESULT Paste(DriverContext* context, UiControl* control, HWND window) {
  std::u16string pasted = ControlClipboardText(window);
  if (!(GetWindowLongW(window, GWL_STYLE) & ES_MULTILINE)) {
    const std::size_t cut = pasted.find_first_of(u"\r\n");
    if (cut != std::u16string::npos) pasted.resize(cut);
  }
  const std::u16string taken = ControlFilterPaste(context, control, TextBesideSelection(control, window), pasted);
  if (!taken.empty()) Pass(control, window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(taken.c_str()));
  return 0;
}

// A control of `page` whose record matches, with the page it is on.
struct Found {
  UiPage* page = nullptr;
  UiControl* control = nullptr;
};

Found FindById(DriverContext* context, UiPage* page, int control_id) {
  // The page the click is on comes first: its controls have windows.
  if (UiControl* here = ControlFindOnPage(page, control_id)) return {page, here};
  PageTable* pages = ContextPages(context);
  for (int p = 0; pages && p < pages->count; ++p)
    if (UiControl* control = ControlFindOnPage(&pages->rows[p], control_id)) return {&pages->rows[p], control};
  return {};
}

// The button of a group of the symbol after the selected one (the one whose id is the item's
// value), else the first other usable one: so a click walks a radio group and wraps round.
Found NextOfSymbol(DriverContext* context, int symbol) {
  PageTable* pages = ContextPages(context);
  for (int p = 0; pages && p < pages->count; ++p) {
    UiPage* page = &pages->rows[p];
    int selected = -1;
    for (int i = 0; i < page->control_count; ++i) {
      UiControl& c = page->controls[i];
      if (c.symbol != symbol) continue;
      if (selected < 0 && c.item && ItemGetUiValueOfControl(context, &c) == c.control_id) {
        selected = i;
        continue;
      }
      if (selected >= 0 && !IsOff(&c)) return {page, &c};
    }
    for (int i = 0; i < page->control_count; ++i) {
      UiControl& c = page->controls[i];
      if (c.symbol != symbol || IsOff(&c)) continue;
      if (!c.item || ItemGetUiValueOfControl(context, &c) != c.control_id) return {page, &c};
    }
  }
  return {};
}

Found ClickTarget(DriverContext* context, UiPage* page, UiControl* control) {
  if (!control->linked_control) return {page, control};
  const Found by_id = FindById(context, page, static_cast<std::uint16_t>(control->linked_control));
  return by_id.control ? by_id : NextOfSymbol(context, control->linked_control);
}

bool PointInWindow(HWND window, LPARAM lparam) {
  RECT box{};
  GetClientRect(window, &box);
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

bool IsTrayPicture(const UiControl* control) {
  return control->control_id == kSourcePicture || control->control_id == kOutputPicture;
}

POINT PointOf(LPARAM lparam) { return {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))}; }

// While the administrator locks the paper source, only the locked tray may be picked.
bool TrayLockRefuses(DriverContext* context, const TrayHotspot& tray) {
  constexpr int kLockLevel = 2;
  if (tray.list != kSourceList || !IsFeatureLevel(kLockLevel)) return false;
  if (ItemGetUiValue(context, item::zdmLock000InfoBitTray, nullptr) == 0) return false;
  ModelItem* source = ItemFind(context, item::dmDefaultSource);
  const ItemValue locked = ItemGetValue(context, item::wdmLock001Info, nullptr);
  return !source || ItemValueToUi(context, source, static_cast<std::int32_t>(locked)) != tray.value;
}

// A click on a tray of a tray picture picks that tray in its list, as picking it there would.
LRESULT TrayClick(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                  LPARAM lparam) {
  TrayHotspot tray;
  if (!PageFindTrayHotspot(context, page, control, PointOf(lparam), &tray)) return 0;
  if (TrayLockRefuses(context, tray)) return Pass(control, control->window, message, wparam, lparam);
  ControlSelectByData(context, page, tray.list, tray.value);
  if (page->window) {
    PostMessageW(page->window, WM_PAINT, 0, 0);
    PageMarkChanged(page);
  }
  return 0;
}

LRESULT Click(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam, LPARAM lparam) {
  if (IsTrayPicture(control)) return TrayClick(context, page, control, message, wparam, lparam);
  const Found target = ClickTarget(context, page, control);
  if (!target.control || IsOff(target.control)) return 0;
  if (ControlClick(context, target.page, target.control, message, wparam, lparam)) {
    if (target.control->window) SetFocus(target.control->window);
    if (target.page->window) PostMessageW(target.page->window, WM_PAINT, 0, 0);
  }
  return 0;
}

// A window above the control that holds the pointer takes it: a child of the page that is none
// of its controls (a module's own window), or a usable control later in the page's table (those
// are made later and so lie on top). Hidden windows cover nothing.
bool CoveredAt(DriverContext* context, UiPage* page, const UiControl* control, POINT screen) {
  if (!page->window) return false;
  auto holds = [&](HWND window) {
    RECT r{};
    return IsWindowVisible(window) && GetWindowRect(window, &r) && PtInRect(&r, screen);
  };
  for (HWND child = GetWindow(page->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child != control->window && holds(child) && !ControlFindByWindow(context, page, child)) return true;
  }
  const UiControl* after = page->controls + page->control_count;
  for (const UiControl* c = control + 1; c >= page->controls && c < after; ++c)
    if (c->type != kTabControl && !ControlIsHidden(c) && c->window && holds(c->window)) return true;
  return false;
}

// Whether a picture-part row of one of the picture's usable options holds the point (relative to
// the picture's left and top edges): only the parts that a click would pick are hot.
bool OnOptionPart(DriverContext* context, const UiControl* control, POINT at) {
  ImageRecord node = ControlOptionNode(context, control);
  if (!node) return false;
  for (ImageRecord option = node.Follow(image_node::kValues); option; option = ModelNodeNextOption(node, option)) {
    ImageRecord conditions;
    const std::uint16_t id = ModelNodeGetOptionId(node, option, &conditions);
    if (id == 0) break;
    if (conditions && (RuleIsOptionDisabled(node, id, context) || RuleIsOptionHidden(node, id, context))) continue;
    for (const PicturePartRow* row = PageGetPicturePartTable(); row && row->picture_id; ++row) {
      if (row->picture_id != id) continue;
      const RECT part{row->x, row->y, row->x + row->width, row->y + row->height};
      if (PtInRect(&part, at)) return true;
    }
  }
  return false;
}

// The control a picture's link names: the control of that id on any page, else the first usable
// control of that symbol. Null when there is none or it cannot be used.
const UiControl* UsableLinked(DriverContext* context, UiPage* page, const UiControl* picture) {
  if (const Found by_id = FindById(context, page, static_cast<std::uint16_t>(picture->linked_control)); by_id.control)
    return IsOff(by_id.control) ? nullptr : by_id.control;
  PageTable* pages = ContextPages(context);
  for (int p = 0; pages && p < pages->count; ++p)
    for (int i = 0; i < pages->rows[p].control_count; ++i) {
      const UiControl& c = pages->rows[p].controls[i];
      if (c.symbol == picture->linked_control && !IsOff(&c)) return &c;
    }
  return nullptr;
}

// A picture is hot, and shows the hand, when a click on it would change a usable control. Over a
// tray picture only the trays are hot, and the tray under the pointer names itself in the hint,
// which stands beside it (`anchor`, in screen coordinates); over another picture linked to a
// control, only the parts of its options.
bool IsHot(DriverContext* context, UiPage* page, UiControl* control, LPARAM lparam, POINT* anchor) {
  if (IsOff(control)) return false;
  // A picture list or the preset icons take a pick wherever the pointer is; the printer-options
  // list only shows what is installed.
  if (control->type == kPresetIcons || (control->type == kPictureList && control->control_id != kOptionsPictureList))
    return true;
  if (control->type != kPicture && control->type != kIcon) return false;
  POINT at = PointOf(lparam);
  ScreenToClient(control->window, &at);
  if (IsTrayPicture(control)) {
    control->hint_string = 0;
    TrayHotspot tray;
    if (!PageFindTrayHotspot(context, page, control, at, &tray)) return false;
    control->hint_string = static_cast<std::uint16_t>(tray.value);
    *anchor = tray.anchor;
    return true;
  }
  if (!control->linked_control || control->control_id == kPrinterPicture || control->control_id == 0)
    return false;
  if (!OnOptionPart(context, control, at)) return false;
  return control->type != kPicture || UsableLinked(context, page, control) != nullptr;
}

void TrackHand(DriverContext* context, bool hot) {
  UiWork* work = context->work;
  const HCURSOR now = GetCursor();
  const bool hand = now && (now == work->hand_cursor || now == work->pressed_cursor);
  if (hot) {
    if (!hand && work->hand_cursor) work->saved_cursor = SetCursor(work->hand_cursor);
  } else if (work->saved_cursor) {
    SetCursor(work->saved_cursor);
    work->saved_cursor = nullptr;
  }
}

// An arrow of a slider that cannot move further (the left one at the minimum, the right one at
// the maximum) takes no press: the pointer over it is an error, not the bar. `screen` is the
// pointer in screen coordinates.
bool OnDeadSliderArrow(const UiControl* control, POINT screen) {
  if (control->type != kSlider || !control->item || !control->window) return false;
  RECT r{};
  GetWindowRect(control->window, &r);
  int low = 0, high = 0;
  SendMessageW(control->window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  // The bar's position is the value as shown, already turned round for a reversed slider.
  const int position = static_cast<int>(SendMessageW(control->window, SBM_GETPOS, 0, 0));
  const int arrow = ControlArrowWidth();
  return (screen.x <= r.left + arrow && position <= low) || (screen.x >= r.right - arrow && position >= high);
}

bool IsStepButton(const UiControl* control) {
  return control->type == kPushButton && ControlGetParams(control, 5) != nullptr;
}

void Step(DriverContext* context, UiPage* page, UiControl* button) {
  ControlApplyStepDeltas(context, page, button);
  if (page->window) PostMessageW(page->window, WM_PAINT, 0, 0);
}

// The repetition of a held step button, driven by its timer.
LRESULT StepRepeat(DriverContext* context, UiPage* page, UiControl* button, UINT message, WPARAM wparam,
                   LPARAM lparam) {
  HWND window = button->window;
  switch (message) {
    case kMsgStepRepeat:
      if (wparam == 0) {
        if (repeat.button == window) {
          KillTimer(window, kRepeatTimer);
          repeat = {};
        }
        return 0;
      }
      Step(context, page, button);
      repeat = {window, kRepeatPause, true, wparam == WM_KEYDOWN};
      SetTimer(window, kRepeatTimer, kRepeatPeriod, nullptr);
      return 0;
    case WM_TIMER:
      if (repeat.button != window) return 0;
      if (repeat.pause > 0) --repeat.pause;
      else if (repeat.inside) Step(context, page, button);
      return 0;
    case WM_MOUSEMOVE:
      if (repeat.button == window && !repeat.by_key) repeat.inside = PointInWindow(window, lparam);
      return 0;
    default: return 0;
  }
}

// The pointer over a control offers its hint: anchored below the control's bottom-left corner,
// or, over the preset icon list, where the pointer is (the hint moves it to the cell's centre).
void OfferHint(DriverContext* context, UiPage* page, UiControl* control, LPARAM lparam, const POINT* anchor) {
  if (!page->window) return;
  POINT at{};
  if (anchor) {
    at = *anchor;
  } else if (control->type == kPresetIcons) {
    at = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  } else {
    RECT r{};
    GetWindowRect(control->window, &r);
    at = {r.left, r.bottom + 4};
  }
  ScreenToClient(page->window, &at);
  PageUpdateHint(context, control, page->window, at.x, at.y);
}

// Dialog controls do not clip their siblings: a window above a picture or slider that overlaps
// it keeps its pixels, so the control's paint leaves its part out. A window that covers the whole
// control (the group frame round it) is no such cover, and a hidden one covers nothing.
void ExcludeSiblingsAbove(HWND window, HDC dc) {
  RECT mine{};
  GetWindowRect(window, &mine);
  for (HWND above = GetWindow(window, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    RECT theirs{}, overlap{};
    if (!IsWindowVisible(above) || !GetWindowRect(above, &theirs)) continue;
    if (theirs.left <= mine.left && theirs.top <= mine.top && theirs.right >= mine.right && theirs.bottom >= mine.bottom)
      continue;
    if (!IntersectRect(&overlap, &theirs, &mine)) continue;
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&overlap), 2);
    ExcludeClipRect(dc, overlap.left, overlap.top, overlap.right, overlap.bottom);
  }
}

}  // namespace

LRESULT CALLBACK ControlSubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* control = reinterpret_cast<UiControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!control) return 0;
  if (control->window != window) return Pass(control, window, message, wparam, lparam);
  const Where where = PageOf(window);
  if (!where.page) return Pass(control, window, message, wparam, lparam);
  DriverContext* context = where.context;
  UiPage* page = where.page;
  if (ModuleDispatchControlMessage(context, page->page_id, control->control_id, message, wparam, lparam) == 1) return 0;
  UiWork* work = context->work;
  switch (message) {
    case WM_CHAR:
      if (control->type == kCheckList) ControlMessage(context, page, control, message, wparam, lparam);
      if (!TakesChar(context, control, window, wparam)) return 0;
      break;
    case WM_PASTE:
      if (control->type == kNumberEdit || (control->type == kTextEdit && control->item))
        return Paste(context, control, window);
      break;
    case WM_KILLFOCUS:
      if (control->type == kNumberEdit) {
        const LRESULT answer = Pass(control, window, message, wparam, lparam);
        ControlOnMessage(context, page, control, message, wparam, lparam);
        return answer;
      }
      if (control->type == kSlider) InvalidateRect(window, nullptr, FALSE);
      break;
    case kMsgStepRepeat: return IsStepButton(control) ? StepRepeat(context, page, control, message, wparam, lparam) : 0;
    case WM_TIMER:
      if (IsStepButton(control) && wparam == kRepeatTimer) return StepRepeat(context, page, control, message, wparam, lparam);
      break;
    case WM_KEYUP:
      if (IsStepButton(control) && wparam == VK_SPACE) PostMessageW(window, kMsgStepRepeat, 0, 0);
      break;
    case WM_LBUTTONDBLCLK:
      if (IsStepButton(control)) PostMessageW(window, kMsgStepRepeat, message, 0);
      break;
    case WM_KEYDOWN:
      if (IsStepButton(control) && wparam == VK_SPACE && !(lparam & 0x40000000))
        PostMessageW(window, kMsgStepRepeat, message, 0);
      if (control->type == kNumberEdit && !(control->flags & kNoArrowSteps) && (wparam == VK_UP || wparam == VK_DOWN)) {
        ControlStepNumber(context, page, control, wparam == VK_UP ? 1 : -1);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // Lists of pictures and the picture behind the printer are painted on white, or on the
      // disabled background while they are off.
      if (control->type == kPresetIcons || control->type == kPictureList ||
          (control->type == kPicture && (control->control_id == kPrinterPicture || control->control_id == 0))) {
        RECT client{};
        GetClientRect(window, &client);
        HBRUSH brush = nullptr;
        if (ControlIsDisabled(control) || !IsWindowEnabled(window))
          brush = work->brushes[0] ? static_cast<HBRUSH>(work->brushes[0]) : GetSysColorBrush(COLOR_BTNFACE);
        else if (control->type == kPictureList || !work->brushes[1])
          brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        else
          brush = static_cast<HBRUSH>(work->brushes[1]);
        FillRect(reinterpret_cast<HDC>(wparam), &client, brush);
        return 1;
      }
      break;
    case WM_SETCURSOR: {
      const HCURSOR now = GetCursor();
      if (now && (now == work->hand_cursor || now == work->pressed_cursor)) return 1;
      break;
    }
    case WM_NCHITTEST: {
      if (CoveredAt(context, page, control, PointOf(lparam))) break;
      POINT anchor{};
      const bool hot = IsHot(context, page, control, lparam, &anchor);
      TrackHand(context, hot);
      OfferHint(context, page, control, lparam, hot && IsTrayPicture(control) ? &anchor : nullptr);
      if (control->type >= kStatic && control->type <= kGroup) return HTCLIENT;
      if (OnDeadSliderArrow(control, PointOf(lparam))) return HTERROR;
      break;
    }
    case WM_MOUSEMOVE:
      if (IsStepButton(control)) StepRepeat(context, page, control, message, wparam, lparam);
      if ((wparam & MK_LBUTTON) && GetCursor() == work->hand_cursor && work->pressed_cursor)
        SetCursor(work->pressed_cursor);
      break;
    case WM_PAINT:
      if (control->type == kPicture) {
        // The picture is the settings' own drawing; the static beneath has nothing to add.
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        if (dc) {
          ExcludeSiblingsAbove(window, dc);
          PageDrawOptionPicture(context, page, control, dc, nullptr, true);
        }
        EndPaint(window, &paint);
        return 0;
      }
      if (control->type == kIcon) {
        const LRESULT answer = Pass(control, window, message, wparam, lparam);
        ControlDrawIcons(context, control);
        return answer;
      }
      if (control->type == kSlider) {
        // The driver draws the whole slider (buttons, track picture, thumb); like a picture it
        // leaves out the windows above it that overlap it.
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        if (dc) {
          ExcludeSiblingsAbove(window, dc);
          ControlPaintSlider(context, page, control, ControlSliderReversed(context, control) ? 1 : 0, dc);
        }
        EndPaint(window, &paint);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (control->type == kSlider && !IsOff(control)) {
        POINT screen = PointOf(lparam);
        ClientToScreen(window, &screen);
        if (OnDeadSliderArrow(control, screen)) return 0;
        // A held slider button shows pressed for as long as the bar's own press lasts.
        HWND pressed = ControlPressSliderArrow(context, page, control, lparam);
        const LRESULT answer = Pass(control, window, message, wparam, lparam);
        if (pressed) DestroyWindow(pressed);
        return answer;
      }
      if (IsStepButton(control)) PostMessageW(window, kMsgStepRepeat, message, 0);
      if (GetCursor() == work->hand_cursor && work->hand_cursor && work->pressed_cursor) SetCursor(work->pressed_cursor);
      break;
    case WM_LBUTTONUP:
      if (IsStepButton(control)) PostMessageW(window, kMsgStepRepeat, 0, 0);
      if (work->pressed_cursor && GetCursor() == work->pressed_cursor && work->hand_cursor) SetCursor(work->hand_cursor);
      if (control->type == kCheckList) ControlMessage(context, page, control, message, wparam, lparam);
      if ((control->type == kPicture || control->type == kIcon || control->type == kStatic || work->saved_cursor) &&
          PointInWindow(window, lparam))
        return Click(context, page, control, message, wparam, lparam);
      break;
    case WM_RBUTTONDOWN:
      // A right press ends a left drag as a release would.
      if (wparam & MK_LBUTTON) PostMessageW(window, WM_LBUTTONUP, wparam, lparam);
      break;
    default: break;
  }
  return Pass(control, window, message, wparam, lparam);
}

}  // namespace zema::ui
