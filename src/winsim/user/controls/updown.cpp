// Up-down controls: a position in a range (by default 100 down to 0), a buddy window that shows
// it, wrapping. A press asks the parent first (UDN_DELTAPOS, which may refuse), then moves,
// updates the buddy and tells the parent with WM_VSCROLL (WM_HSCROLL when horizontal).
#include <algorithm>
#include <string>

#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/commctrl.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace updown_control {

// Moves a number through a range and keeps a buddy window's text in step with it. Arrow presses
// and the scroll message meet in Press, which starts from the number in the buddy if it can be
// read, asks the parent, stores the result, rewrites the buddy and then reports the scroll.
// Messages that set the position or range go through Clamp instead and tell the parent nothing.
// Calls to other windows can destroy this one, so Press looks the window up again before using its
// state.
struct UpDownState : ControlState {
  // The lower end may be the larger number, as it is by default, so code that compares against the
  // range sorts the two ends first.
  int lower = 100;
  int upper = 0;
  int pos = 0;
  // Not owned and possibly destroyed since, so it is looked up with Find before its text is read
  // or set.
  HWND buddy = nullptr;
};

UpDownState& State(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w->control) w->control = std::make_unique<UpDownState>();
  return *static_cast<UpDownState*>(w->control.get());
}

std::u16string Digits(int value, bool thousands) {
  // Widened before the sign is dropped, because the smallest int has no positive counterpart in an
  // int.
  std::string plain = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  std::u16string text;
  for (size_t i = 0; i < plain.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: 1234567 gets one with 6 left
    // and one with 3 left, giving 1,234,567. The minus is added last and does not disturb the
    // grouping.
    if (thousands && i > 0 && (plain.size() - i) % 3 == 0) text.push_back(u',');
    text.push_back(static_cast<WCHAR>(plain[i]));
  }
  return value < 0 ? u"-" + text : text;
}

void ShowInBuddy(HWND hwnd) {
  Window* w = Find(hwnd);
  UpDownState& s = State(hwnd);
  if (!(w->style & UDS_SETBUDDYINT) || !Find(s.buddy)) return;
  SetWindowTextW(s.buddy, Digits(s.pos, !(w->style & UDS_NOTHOUSANDS)).c_str());
}

// The position the buddy shows, when it shows a number.
bool ReadBuddy(HWND hwnd, int& value) {
  // On false the value is left as it was, so callers can preset it with the stored position as a
  // fallback.
  UpDownState& s = State(hwnd);
  if (!(Find(hwnd)->style & UDS_SETBUDDYINT) || !Find(s.buddy)) return false;
  WCHAR text[32];
  GetWindowTextW(s.buddy, text, 32);
  long long v = 0;
  bool negative = false, any = false;
  for (const WCHAR* p = text; *p; ++p) {
    if (*p == u'-' && p == text) negative = true;
    else if (*p >= u'0' && *p <= u'9') {
      v = v * 10 + (*p - u'0');
      any = true;
      // Checked after each digit, so v cannot overflow however long the text is. Commas are
      // skipped wherever they stand: 1,250 reads as 1250.
      if (v > 0x7FFFFFFF) return false;
    } else if (*p != u',') return false;
  }
  if (!any) return false;
  value = static_cast<int>(negative ? -v : v);
  return true;
}

int Clamp(const UpDownState& s, int pos) {
  // std::clamp needs its bounds in order; with the default ends 100 and 0, a position of 150
  // becomes 100.
  return std::clamp(pos, std::min(s.lower, s.upper), std::max(s.lower, s.upper));
}

void Press(HWND hwnd, bool up) {
  Window* w = Find(hwnd);
  UpDownState& s = State(hwnd);
  int current = s.pos;
  ReadBuddy(hwnd, current);
  // The up arrow moves toward the upper end of the range.
  int delta = (s.upper >= s.lower) == up ? 1 : -1;
  // With the default range the upper end is 0, so the up arrow gives a delta of -1 and the number
  // falls.
  NMUPDOWN notify{{}, current, delta};
  if (NotifyParent(hwnd, UDN_DELTAPOS, &notify.hdr)) return;
  // If the parent destroyed the window while answering, both w and s are dangling from here on.
  if (!Find(hwnd)) return;
  int low = std::min(s.lower, s.upper), high = std::max(s.lower, s.upper);
  // Reads the delta back from the structure, since the parent may have changed it.
  int next = current + notify.iDelta;
  // With a range of 0 to 100, a step up from 100 gives 101, which wraps to 0 or is held at 100.
  if (next < low || next > high) {
    if (!(w->style & UDS_WRAP)) next = Clamp(s, next);
    else next = next < low ? high : low;
  }
  // Stored before the buddy and the parent hear of it, so a handler that asks for the position
  // gets the new one.
  s.pos = next;
  ShowInBuddy(hwnd);
  if (!Find(hwnd) || !w->parent) return;
  UINT msg = (w->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
  // The message has 16 bits for the position, so 70000 arrives as 4464; UDM_GETPOS32 gives the
  // full value.
  Deliver(w->parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(next)), reinterpret_cast<LPARAM>(hwnd));
  if (Find(hwnd)) Deliver(w->parent, msg, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(next)), reinterpret_cast<LPARAM>(hwnd));
}

// Two arrow buttons, one above the other (side by side for UDS_HORZ).
void Paint(HWND hwnd) {
  ControlPaint paint(hwnd, 0, true, COLOR_3DFACE);
  const bool horizontal = (Find(hwnd)->style & UDS_HORZ) != 0;
  const RECT& c = paint.client();
  // Halves are rounded down, so with an odd size the second arrow gets the extra pixel; the press
  // test splits at the same point.
  RECT first = horizontal ? RECT{0, 0, c.right / 2, c.bottom} : RECT{0, 0, c.right, c.bottom / 2};
  RECT second = horizontal ? RECT{c.right / 2, 0, c.right, c.bottom} : RECT{0, c.bottom / 2, c.right, c.bottom};
  const UINT inactive = paint.enabled() ? 0 : DFCS_INACTIVE;
  DrawFrameControl(paint.dc(), &first, DFC_SCROLL, (horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | inactive);
  DrawFrameControl(paint.dc(), &second, DFC_SCROLL, (horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | inactive);
}

}  // namespace updown_control

LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace updown_control;
  Window* w = Find(hwnd);
  // Must come before State, which uses the window without checking it.
  if (!w) return 0;
  UpDownState& s = State(hwnd);
  switch (msg) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_LBUTTONDOWN: {
      // A press on the first arrow (the upper one, the left one when horizontal) or the second.
      RECT c{};
      GetClientRect(hwnd, &c);
      const bool horizontal = (w->style & UDS_HORZ) != 0;
      const LONG at = horizontal ? GET_X_LPARAM(lparam) : GET_Y_LPARAM(lparam);
      const LONG half = (horizontal ? c.right : c.bottom) / 2;
      // Up is the top half of a vertical control but the right half of a horizontal one.
      if (IsWindowEnabled(hwnd)) Press(hwnd, horizontal ? at >= half : at < half);
      return 0;
    }
    case WM_CREATE:
      if ((w->style & UDS_AUTOBUDDY) && w->parent) {
        // The buddy is the window made just before it.
        const auto& siblings = Find(w->parent)->children;
        auto it = std::find(siblings.begin(), siblings.end(), hwnd);
        if (it != siblings.begin() && it != siblings.end()) s.buddy = *(it - 1);
        ShowInBuddy(hwnd);
      }
      return 0;
    case UDM_SETRANGE:
      // Each end is a signed 16-bit half of lparam, so a low word of 0xFFFF means an upper end of
      // -1.
      s.upper = static_cast<SHORT>(LOWORD(lparam));
      s.lower = static_cast<SHORT>(HIWORD(lparam));
      s.pos = Clamp(s, s.pos);
      return 0;
    case UDM_SETRANGE32:
      s.lower = static_cast<int>(wparam);
      s.upper = static_cast<int>(lparam);
      s.pos = Clamp(s, s.pos);
      return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(s.upper), static_cast<WORD>(s.lower));
    case UDM_GETRANGE32:
      if (wparam) *reinterpret_cast<int*>(wparam) = s.lower;
      if (lparam) *reinterpret_cast<int*>(lparam) = s.upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = s.pos;
      // The short form takes only the low word, with its sign: 0xFFFB becomes -5.
      s.pos = Clamp(s, msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lparam)) : static_cast<int>(lparam));
      ShowInBuddy(hwnd);
      return old;
    }
    case UDM_GETPOS: {
      int value = s.pos;
      // Fails only when a live buddy is meant to show the number and its text is not one; the
      // stored position is then returned with 1 in the high word.
      bool failed = (w->style & UDS_SETBUDDYINT) && Find(s.buddy) && !ReadBuddy(hwnd, value);
      return MAKELONG(static_cast<WORD>(value), failed ? 1 : 0);
    }
    case UDM_GETPOS32: {
      int value = s.pos;
      bool failed = (w->style & UDS_SETBUDDYINT) && Find(s.buddy) && !ReadBuddy(hwnd, value);
      if (lparam) *reinterpret_cast<BOOL*>(lparam) = failed ? TRUE : FALSE;
      return value;
    }
    case UDM_SETBUDDY: {
      HWND old = s.buddy;
      s.buddy = reinterpret_cast<HWND>(wparam);
      ShowInBuddy(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(s.buddy);
    default:
      if (msg == UserScrollMessage()) {
        if (wparam != SB_LINEUP && wparam != SB_LINEDOWN) return FALSE;
        Press(hwnd, wparam == SB_LINEUP);
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
