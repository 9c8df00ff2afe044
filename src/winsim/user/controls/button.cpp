// Buttons: push and default push buttons, check boxes (two and three states), radio buttons,
// group boxes and owner-drawn buttons. A click (mouse release inside the button, BM_CLICK or
// the space bar) first moves an automatic button's state, then tells the parent BN_CLICKED;
// BM_SETCHECK changes the state silently.
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/dialog.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace button_control {

// Runs the button control from its window messages. What changes while it is used sits in a
// ButtonState attached to the window, while the kind of button is read from the low style bits.
// Mouse and space bar messages set and clear the pushed flag, and a completed press goes through
// Click, which sends BM_SETCHECK back to the same procedure before it notifies the parent. State
// changes mostly just invalidate the window, and Paint draws from the stored state when WM_PAINT
// arrives.
struct ButtonState : ControlState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  HANDLE image = nullptr;
};

// A handle that names no window gives 0, which is also BS_PUSHBUTTON, so the result cannot tell
// whether the window exists.
UINT TypeOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? (w->style & BS_TYPEMASK) : 0;
}

// These are the kinds with a check state. The others ignore BM_SETCHECK and answer BM_GETCHECK
// with BST_UNCHECKED.
bool IsCheckType(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Creates the state on first use, so it does not depend on WM_CREATE having come first. The handle
// must name a live window, as the lookup is not checked; handlers that may have lost the window
// call Find before this.
ButtonState& State(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w->control) w->control = std::make_unique<ButtonState>();
  return *static_cast<ButtonState*>(w->control.get());
}

// Unchecks the other automatic radio buttons of the group the button is in.
void UncheckGroup(HWND button) {
  Window* w = Find(button);
  Window* parent = w ? Find(w->parent) : nullptr;
  if (!parent) return;
  const auto& siblings = parent->children;
  size_t at = 0;
  while (at < siblings.size() && siblings[at] != button) ++at;
  // Walks back to the nearest sibling with WS_GROUP, or to the first child. With children A
  // (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at 2 and goes back to 0; the loop below
  // then unchecks A and B and stops at D.
  size_t start = at;
  while (start > 0 && !(Find(siblings[start])->style & WS_GROUP)) --start;
  for (size_t i = start; i < siblings.size(); ++i) {
    Window* s = Find(siblings[i]);
    // The first member normally carries WS_GROUP itself, so only a later one ends the group.
    if (i > start && (s->style & WS_GROUP)) break;
    // The class name is tested too, because the same low style bits mean other things in other
    // classes.
    if (siblings[i] != button && (s->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
        s->window_class->name == u"Button") {
      // Sent as a message so that the sibling also loses WS_TABSTOP and is redrawn.
      SendMessageW(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

void Click(HWND hwnd) {
  UINT type = TypeOf(hwnd);
  ButtonState& state = State(hwnd);
  switch (type) {
    case BS_AUTOCHECKBOX: SendMessageW(hwnd, BM_SETCHECK, state.check ? BST_UNCHECKED : BST_CHECKED, 0); break;
    // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    case BS_AUTO3STATE: SendMessageW(hwnd, BM_SETCHECK, (state.check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
      SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      UncheckGroup(hwnd);
      break;
    // Kinds that are not automatic keep their check state; changing it is left to the parent.
    default: break;
  }
  // Sent last, so a parent that asks for the check state in its handler gets the new one. That
  // handler may destroy the button, so the callers return without touching it again.
  NotifyParentCommand(hwnd, BN_CLICKED);
}

// Draws the button as the classic look has it: a raised (pressed: sunken) face with the label
// centred and a focus rectangle; a box or circle with the label beside it; a frame with the
// label in its top edge. An owner-drawn button asks its parent instead.
void Paint(HWND hwnd) {
  UINT type = TypeOf(hwnd);
  ButtonState& state = State(hwnd);
  if (type == BS_OWNERDRAW) {
    PAINTSTRUCT ps;
    // Beginning and ending the paint validates the update region; without it WM_PAINT would keep
    // coming back.
    BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    UINT ods = (state.pushed ? ODS_SELECTED : 0) | (state.focused ? ODS_FOCUS : 0) |
               (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    EndPaint(hwnd, &ps);
    SendDrawItem(hwnd, ODT_BUTTON, 0, ODA_DRAWENTIRE, ods, client, 0);
    return;
  }
  const bool check = IsCheckType(type);
  // A group box leaves its inside alone: the buttons it groups show through it.
  ControlPaint paint(hwnd, check || type == BS_GROUPBOX ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN, type != BS_GROUPBOX);
  const std::u16string text = Find(hwnd)->text;
  RECT r = paint.client();
  if (type == BS_GROUPBOX) {
    TEXTMETRICW tm{};
    GetTextMetricsW(paint.dc(), &tm);
    // The frame starts half a text line down, so its top edge runs through the middle of the
    // label: with a height of 16 it starts at 8.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    DrawEdge(paint.dc(), &frame, EDGE_ETCHED, BF_RECT);
    RECT label{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
    // DT_CALCRECT draws nothing; it shrinks the rectangle to the size of the text.
    DrawTextW(paint.dc(), text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_CALCRECT);
    // The label area is filled two pixels wider on each side to leave a gap in the edge, then
    // narrowed again so that the text keeps its place.
    InflateRect(&label, 2, 0);
    FillRect(paint.dc(), &label, paint.brush());
    InflateRect(&label, -2, 0);
    paint.Text(text, label, DT_SINGLELINE);
    return;
  }
  if (check) {
    const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
    RECT box{r.left, r.top, r.left + 13, r.bottom};
    // Any nonzero check sets DFCS_CHECKED, so the indeterminate state gets both that flag and
    // DFCS_BUTTON3STATE.
    UINT dfcs = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | (state.check ? DFCS_CHECKED : 0) |
                (state.check == BST_INDETERMINATE ? DFCS_BUTTON3STATE : 0) | (paint.enabled() ? 0 : DFCS_INACTIVE) |
                (state.pushed ? DFCS_PUSHED : 0);
    DrawFrameControl(paint.dc(), &box, DFC_BUTTON, dfcs);
    RECT label{r.left + 17, r.top, r.right, r.bottom};
    paint.Text(text, label, DT_SINGLELINE | DT_VCENTER);
    if (state.focused) {
      DrawTextW(paint.dc(), text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_CALCRECT);
      const int height = label.bottom - label.top;
      // Measuring leaves the rectangle at the top, while the text was drawn centred, so it is
      // moved to match: in a client area 20 high, a text height of 14 gives top 3 and bottom 17.
      label.top = (r.bottom - height) / 2;
      label.bottom = label.top + height;
      InflateRect(&label, 1, 1);
      DrawFocusRect(paint.dc(), &label);
    }
    return;
  }
  // Push buttons: the default one has a dark ring around its face.
  if (type == BS_DEFPUSHBUTTON) {
    FrameRect(paint.dc(), &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  DrawFrameControl(paint.dc(), &r, DFC_BUTTON, DFCS_BUTTONPUSH | (state.pushed ? DFCS_PUSHED : 0));
  RECT label = r;
  if (state.pushed) OffsetRect(&label, 1, 1);
  SetTextColor(paint.dc(), GetSysColor(COLOR_BTNTEXT));
  paint.Text(text, label, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  if (state.focused) {
    InflateRect(&r, -4, -4);
    DrawFocusRect(paint.dc(), &r);
  }
}

}  // namespace button_control

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace button_control;
  LRESULT font;
  if (HandleFontMessage(hwnd, msg, wparam, font)) return font;
  UINT type = TypeOf(hwnd);
  switch (msg) {
    case WM_CREATE: State(hwnd); return 0;
    case WM_GETDLGCODE:
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      return DLGC_BUTTON;
    case BM_GETCHECK: return IsCheckType(type) ? State(hwnd).check : BST_UNCHECKED;
    case BM_SETCHECK: {
      if (!IsCheckType(type)) return 0;
      UINT value = static_cast<UINT>(wparam);
      // A two-state button takes indeterminate as checked, so 2 becomes 1. Values above 2 end as
      // unchecked for every kind.
      if (value == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) value = BST_CHECKED;
      State(hwnd).check = value > BST_INDETERMINATE ? BST_UNCHECKED : value;
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        // A checked radio button is the one Tab reaches in its group.
        Window* w = Find(hwnd);
        if (value == BST_CHECKED) w->style |= WS_TABSTOP;
        else w->style &= ~WS_TABSTOP;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case BM_GETSTATE: {
      ButtonState& s = State(hwnd);
      // The check value takes the low two bits, below the flags: a checked button with the focus
      // gives 1 | 8 = 9.
      return (IsCheckType(type) ? s.check : 0) | (s.pushed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
      State(hwnd).pushed = wparam != 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case BM_SETSTYLE: {
      Window* w = Find(hwnd);
      // Only the low word, which holds the button styles, is replaced: 0x50010000 with wparam 1
      // becomes 0x50010001, so WS_ bits such as WS_TABSTOP survive.
      w->style = (w->style & ~0xFFFFu) | (static_cast<DWORD>(wparam) & 0xFFFF);
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd)) return 0;
      // Both messages run this procedure before returning, so a programmed click takes the focus
      // and notifies the parent just as a real one does.
      SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_SETIMAGE: {
      // The previous image is handed back, and the button frees neither.
      HANDLE old = State(hwnd).image;
      State(hwnd).image = reinterpret_cast<HANDLE>(lparam);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(State(hwnd).image);
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(hwnd);
      // SetFocus runs focus handlers before it returns, and one of them may have destroyed the
      // button.
      if (!Find(hwnd)) return 0;
      SetCapture(hwnd);
      State(hwnd).pushed = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONUP: {
      // A release without a press that is still held does nothing, for instance after the focus
      // was lost in between.
      if (!Find(hwnd) || !State(hwnd).pushed) return 0;
      // Cleared before the capture is released and the parent is told, so code run by either no
      // longer finds the button pressed.
      State(hwnd).pushed = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      InvalidateRect(hwnd, nullptr, FALSE);
      Click(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_SPACE && type != BS_GROUPBOX) {
        // Key repeat only sets the flag again; the click comes once, on release.
        State(hwnd).pushed = true;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_KEYUP:
      if (wparam == VK_SPACE && State(hwnd).pushed) {
        State(hwnd).pushed = false;
        Click(hwnd);
      }
      return 0;
    case WM_SETFOCUS:
      State(hwnd).focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (Find(hwnd)->style & BS_NOTIFY) NotifyParentCommand(hwnd, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      State(hwnd).focused = false;
      // Losing the focus cancels a press, so the release that follows sends no BN_CLICKED.
      State(hwnd).pushed = false;
      InvalidateRect(hwnd, nullptr, FALSE);
      if (Find(hwnd)->style & BS_NOTIFY) NotifyParentCommand(hwnd, BN_KILLFOCUS);
      return 0;
    case WM_CAPTURECHANGED:
      // lparam is the window gaining the capture. Losing it to another window cancels the press;
      // the button taking it again does not.
      if (reinterpret_cast<HWND>(lparam) != hwnd && Find(hwnd)) State(hwnd).pushed = false;
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    default: return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
