// Where windows are, whether they show and take input, and their text.
#include <algorithm>
#include <cstring>

#include "internal/unicode.h"
#include "user/window_store.h"
#include "winsim/errors.h"

using winsim::user::Deliver;
using winsim::user::Find;
using winsim::user::FindOrFail;
using winsim::user::Window;

// Keeps the place, visibility, enabled state and text of windows, and does plain rectangle
// arithmetic. The window calls look up a shared Window record by handle, change its rect or style
// and tell the window through Deliver. Handlers run inside Deliver and may destroy the window, so
// a Window pointer must be looked up again with Find before it is used after a message. A child's
// rect is stored relative to its parent's client area, and conversions to the screen go through
// ClientOrigin.
WINSIM_API BOOL WINAPI GetWindowRect(HWND hWnd, RECT* lpRect) {
  Window* w = FindOrFail(hWnd);
  if (!w || !lpRect) return FALSE;
  *lpRect = w->rect;
  // A child stored at {10,20,60,50} under a parent whose client origin is (100,200) is reported as
  // {110,220,160,250}.
  if ((w->style & WS_CHILD) && w->parent) {
    POINT origin = winsim::user::ClientOrigin(w->parent);
    OffsetRect(lpRect, origin.x, origin.y);
  }
  return TRUE;
}

WINSIM_API BOOL WINAPI GetClientRect(HWND hWnd, RECT* lpRect) {
  Window* w = FindOrFail(hWnd);
  if (!w || !lpRect) return FALSE;
  RECT insets = winsim::user::FrameInsets(*w);
  // A window 200 wide with insets of 8 on both sides has a client width of 184. A window smaller
  // than its frame gets 0 below, not a negative size.
  LONG width = (w->rect.right - w->rect.left) - insets.left - insets.right;
  LONG height = (w->rect.bottom - w->rect.top) - insets.top - insets.bottom;
  *lpRect = RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
  return TRUE;
}

WINSIM_API BOOL WINAPI AdjustWindowRectEx(RECT* lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
  if (!lpRect) return FALSE;
  // The reverse of GetClientRect: the wanted client area grows outwards by the frame, so a
  // rectangle starting at 0,0 usually ends up with a negative left and top.
  RECT insets = winsim::user::FrameInsets(dwStyle, dwExStyle);
  lpRect->left -= insets.left;
  lpRect->top -= insets.top + (bMenu ? GetSystemMetrics(SM_CYMENU) : 0);
  lpRect->right += insets.right;
  lpRect->bottom += insets.bottom;
  return TRUE;
}

WINSIM_API BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  Window* w = FindOrFail(hWnd);
  if (!w) return FALSE;
  // WM_WINDOWPOSCHANGING carries a pointer to this struct, so a handler can alter the place and
  // size before they are stored. The parts the flags exclude are filled from the present rect
  // first, so the store below leaves them as they are.
  WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
  if (uFlags & SWP_NOMOVE) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if (uFlags & SWP_NOSIZE) {
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
  }
  if (!(uFlags & SWP_NOSENDCHANGING)) Deliver(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may have destroyed the window; nothing has been changed yet, so this is a failure.
  if (!(w = Find(hWnd))) return FALSE;
  RECT old = w->rect;
  // A negative size is stored as zero: cx of -5 gives right equal to left.
  w->rect = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  // The z-order of children is the order of the parent's list, with the topmost first.
  if (!(uFlags & SWP_NOZORDER) && w->parent && (w->style & WS_CHILD)) {
    if (Window* parent = Find(w->parent)) {
      auto& c = parent->children;
      // Taking the handle out first keeps it in the list once, and the sibling is then searched
      // for in the shortened list. Moving A after B in {A,B,C} gives {B,C}, then {B,A,C}; an
      // unknown sibling puts it last.
      c.erase(std::remove(c.begin(), c.end(), hWnd), c.end());
      if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST) {
        c.insert(c.begin(), hWnd);
      } else if (hWndInsertAfter == HWND_BOTTOM) {
        c.push_back(hWnd);
      } else {
        auto it = std::find(c.begin(), c.end(), hWndInsertAfter);
        c.insert(it == c.end() ? c.end() : it + 1, hWnd);
      }
    }
  }
  if (uFlags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  // With both flags given, hiding wins because it comes second.
  if (uFlags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  Deliver(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  // Here the change has already been made, so a window destroyed by its handler still counts as
  // success.
  if (!(w = Find(hWnd))) return TRUE;
  // The rectangles are compared, not the flags, so a move to the same place sends no WM_MOVE.
  if (w->rect.left != old.left || w->rect.top != old.top) {
    Deliver(hWnd, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  }
  // WM_MOVE may have destroyed the window too, hence another lookup before its size is read.
  if ((w = Find(hWnd)) && (w->rect.right - w->rect.left != old.right - old.left ||
                           w->rect.bottom - w->rect.top != old.bottom - old.top)) {
    RECT client;
    GetClientRect(hWnd, &client);
    Deliver(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  }
  if (!(uFlags & SWP_NOREDRAW)) InvalidateRect(hWnd, nullptr, TRUE);
  return TRUE;
}

WINSIM_API BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
  // SWP_NOZORDER matters: a null insert-after handle equals HWND_TOP and would otherwise raise a
  // child.
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                      SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// A null handle stands for the screen, whose origin is 0,0. With origins (100,50) and (30,20), 70
// and 30 are added to the points.
WINSIM_API int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints) {
  if ((hWndFrom && !FindOrFail(hWndFrom)) || (hWndTo && !FindOrFail(hWndTo))) return 0;
  POINT from = hWndFrom ? winsim::user::ClientOrigin(hWndFrom) : POINT{0, 0};
  POINT to = hWndTo ? winsim::user::ClientOrigin(hWndTo) : POINT{0, 0};
  LONG dx = from.x - to.x;
  LONG dy = from.y - to.y;
  for (UINT i = 0; lpPoints && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // A result of 0 can also mean that both origins coincide; the cleared error code tells that case
  // from a failure.
  SetLastError(ERROR_SUCCESS);
  // The horizontal shift goes in the low word and the vertical one in the high word, cut to 16
  // bits, while the points get the full shift.
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

WINSIM_API BOOL WINAPI ScreenToClient(HWND hWnd, POINT* lpPoint) {
  if (!FindOrFail(hWnd) || !lpPoint) return FALSE;
  POINT origin = winsim::user::ClientOrigin(hWnd);
  lpPoint->x -= origin.x;
  lpPoint->y -= origin.y;
  return TRUE;
}

WINSIM_API BOOL WINAPI ClientToScreen(HWND hWnd, POINT* lpPoint) {
  if (!FindOrFail(hWnd) || !lpPoint) return FALSE;
  POINT origin = winsim::user::ClientOrigin(hWnd);
  lpPoint->x += origin.x;
  lpPoint->y += origin.y;
  return TRUE;
}

WINSIM_API BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
  Window* w = FindOrFail(hWnd);
  if (!w) return FALSE;
  bool was = (w->style & WS_VISIBLE) != 0;
  bool show = nCmdShow != SW_HIDE;
  // The result is the earlier visibility, not success. Without a change, no message is sent.
  if (was == show) return was ? TRUE : FALSE;
  Deliver(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!(w = Find(hWnd))) return was;
  if (show) {
    w->style |= WS_VISIBLE;
    InvalidateRect(hWnd, nullptr, TRUE);
  } else {
    w->style &= ~WS_VISIBLE;
    // A hidden window keeps no focus.
    for (HWND f = GetFocus(); f; f = GetParent(f)) {
      // Walking up from the focus window also catches focus held by a descendant of the hidden
      // window.
      if (f == hWnd) {
        SetFocus(nullptr);
        break;
      }
    }
  }
  WINDOWPOS pos{hWnd, nullptr, w->rect.left, w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top,
                static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW))};
  Deliver(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return was ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI IsWindowVisible(HWND hWnd) {
  // A child shows if its ancestors do too, so the walk climbs until a window that is not a child.
  for (Window* w = Find(hWnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
  }
  // The loop also ends at once for an unknown handle, which must not count as visible.
  return Find(hWnd) ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
  Window* w = FindOrFail(hWnd);
  if (!w) return FALSE;
  bool was_disabled = (w->style & WS_DISABLED) != 0;
  // True when the window is already in the wanted state: nothing is sent, and the earlier disabled
  // state is returned.
  if (was_disabled == !bEnable) return was_disabled ? TRUE : FALSE;
  if (bEnable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    HWND focus = GetFocus();
    if (focus == hWnd || IsChild(hWnd, focus)) SetFocus(nullptr);
  }
  Deliver(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  InvalidateRect(hWnd, nullptr, TRUE);
  return was_disabled ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI IsWindowEnabled(HWND hWnd) {
  Window* w = Find(hWnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (!FindOrFail(hWnd)) return FALSE;
  return Deliver(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

WINSIM_API int WINAPI GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!FindOrFail(hWnd) || !lpString || nMaxCount <= 0) return 0;
  // Leaves the caller an empty string if the handler writes nothing.
  lpString[0] = 0;
  return static_cast<int>(Deliver(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

WINSIM_API int WINAPI GetWindowTextLengthW(HWND hWnd) {
  if (!FindOrFail(hWnd)) return 0;
  return static_cast<int>(Deliver(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

WINSIM_API HWND WINAPI WindowFromPoint(POINT Point) {
  // The deepest visible window under the point; top-level windows in creation order.
  HWND found = nullptr;
  for (HWND h : winsim::user::AllWindows()) {
    Window* w = Find(h);
    if (!w || (w->style & WS_CHILD) || !(w->style & WS_VISIBLE)) continue;
    RECT r;
    GetWindowRect(h, &r);
    // No break here: the last match in creation order wins.
    if (PtInRect(&r, Point)) found = h;
  }
  for (bool deeper = found != nullptr; deeper;) {
    deeper = false;
    // Goes down one level per pass. The list runs from the topmost child, so the first hit covers
    // its siblings.
    for (HWND child : Find(found)->children) {
      Window* c = Find(child);
      RECT r;
      if (c && (c->style & WS_VISIBLE) && GetWindowRect(child, &r) && PtInRect(&r, Point)) {
        found = child;
        deeper = true;
        break;
      }
    }
  }
  return found;
}

WINSIM_API BOOL WINAPI SetRect(RECT* lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = RECT{xLeft, yTop, xRight, yBottom};
  return TRUE;
}

WINSIM_API BOOL WINAPI SetRectEmpty(RECT* lprc) { return SetRect(lprc, 0, 0, 0, 0); }

WINSIM_API BOOL WINAPI IsRectEmpty(const RECT* lprc) {
  // Inverted rectangles count as empty, and so does null.
  return !lprc || lprc->right <= lprc->left || lprc->bottom <= lprc->top ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI OffsetRect(RECT* lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left += dx;
  lprc->right += dx;
  lprc->top += dy;
  lprc->bottom += dy;
  return TRUE;
}

// Negative amounts shrink. {10,10,20,20} by 2 and 3 becomes {8,7,22,23}.
WINSIM_API BOOL WINAPI InflateRect(RECT* lprc, int dx, int dy) {
  if (!lprc) return FALSE;
  lprc->left -= dx;
  lprc->right += dx;
  lprc->top -= dy;
  lprc->bottom += dy;
  return TRUE;
}

WINSIM_API BOOL WINAPI IntersectRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
  // Built in a local so that the destination may be one of the sources. Rectangles that merely
  // touch give a zero width or height, which is empty.
  RECT r{std::max(lprcSrc1->left, lprcSrc2->left), std::max(lprcSrc1->top, lprcSrc2->top),
         std::min(lprcSrc1->right, lprcSrc2->right), std::min(lprcSrc1->bottom, lprcSrc2->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(lprcDst);
    return FALSE;
  }
  *lprcDst = r;
  return TRUE;
}

WINSIM_API BOOL WINAPI UnionRect(RECT* lprcDst, const RECT* lprcSrc1, const RECT* lprcSrc2) {
  if (!lprcDst || !lprcSrc1 || !lprcSrc2) return FALSE;
  // An empty source is left out, or its coordinates would stretch the result: {0,0,0,0} with
  // {50,50,60,60} would give {0,0,60,60}.
  if (IsRectEmpty(lprcSrc1)) {
    *lprcDst = *lprcSrc2;
  } else if (IsRectEmpty(lprcSrc2)) {
    *lprcDst = *lprcSrc1;
  } else {
    *lprcDst = RECT{std::min(lprcSrc1->left, lprcSrc2->left), std::min(lprcSrc1->top, lprcSrc2->top),
                    std::max(lprcSrc1->right, lprcSrc2->right), std::max(lprcSrc1->bottom, lprcSrc2->bottom)};
  }
  return IsRectEmpty(lprcDst) ? FALSE : TRUE;
}

WINSIM_API BOOL WINAPI PtInRect(const RECT* lprc, POINT pt) {
  // Right and bottom are outside: {0,0,10,10} holds (9,9) but not (10,10), so adjoining rectangles
  // share no point.
  return lprc && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI EqualRect(const RECT* lprc1, const RECT* lprc2) {
  return lprc1 && lprc2 && std::memcmp(lprc1, lprc2, sizeof(RECT)) == 0 ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI CopyRect(RECT* lprcDst, const RECT* lprcSrc) {
  if (!lprcDst || !lprcSrc) return FALSE;
  *lprcDst = *lprcSrc;
  return TRUE;
}
