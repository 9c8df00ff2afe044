// What a window does with a message its procedure leaves to the system.
#include <algorithm>
#include <cstring>

#include "internal/unicode.h"
#include "user/window_store.h"
#include "winsim/dialog.h"
#include "winsim/paint.h"

namespace {

constexpr UINT kKeyF1 = 0x004D;  // WM_KEYF1: F1 pressed, turned into WM_HELP
constexpr UINT kSysClose = 0xF060;

bool IsOrdinalText(LPCWSTR text) { return text && text[0] == 0xFFFF; }

LRESULT CopyText(const std::u16string& text, WPARAM capacity, LPARAM buffer) {
  auto* out = reinterpret_cast<WCHAR*>(buffer);
  if (!out || capacity == 0) return 0;
  size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
  std::memcpy(out, text.data(), n * sizeof(WCHAR));
  out[n] = 0;
  return static_cast<LRESULT>(n);
}

}  // namespace

namespace winsim::user {

// The WM_GETTEXT answer for a window's text: what fits in the caller's buffer, NUL-terminated.
LRESULT CopyWindowText(const std::u16string& text, WPARAM capacity, LPARAM buffer) {
  return CopyText(text, capacity, buffer);
}

}  // namespace winsim::user

WINSIM_API LRESULT WINAPI DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  winsim::user::Window* w = winsim::user::Find(hWnd);
  if (!w) return 0;
  switch (Msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      if (cs && cs->lpszName && !IsOrdinalText(cs->lpszName)) w->text = winsim::internal::WideView(cs->lpszName);
      return TRUE;
    }
    case WM_SETTEXT:
      w->text = lParam ? std::u16string(winsim::internal::WideView(reinterpret_cast<LPCWSTR>(lParam))) : u"";
      InvalidateRect(hWnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: return CopyText(w->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hWnd); return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == kSysClose) winsim::user::Deliver(hWnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hWnd, &ps);
      EndPaint(hWnd, &ps);
      return 0;
    }
    case WM_NCPAINT: winsim::user::PaintNonClient(hWnd); return 0;
    case WM_ERASEBKGND: {
      // The class background: a brush, or a system colour index plus one.
      const HBRUSH background = w->window_class->background;
      if (!background) return 0;
      RECT client;
      GetClientRect(hWnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, background);
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    {
      // Edits and list boxes sit on the window colour, everything else on the dialog face.
      const int back = Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_3DFACE;
      if (GetObjectType(reinterpret_cast<HDC>(wParam)) == OBJ_DC) {
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(back));
      }
      return reinterpret_cast<LRESULT>(GetSysColorBrush(back));
    }
    case kKeyF1: {
      HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, static_cast<int>(w->id), hWnd, 0, {}};
      GetCursorPos(&info.MousePos);
      winsim::user::Deliver(hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      return 0;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
      // A child passes help and context-menu requests up to its parent.
      if ((w->style & WS_CHILD) && w->parent) return winsim::user::Deliver(w->parent, Msg, wParam, lParam);
      return 0;
    case WM_NOTIFYFORMAT: return NFR_UNICODE;
    case WM_NCHITTEST: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT window;
      GetWindowRect(hWnd, &window);
      if (!PtInRect(&window, at)) return HTNOWHERE;
      ScreenToClient(hWnd, &at);
      RECT client;
      GetClientRect(hWnd, &client);
      if (PtInRect(&client, at)) return HTCLIENT;
      if (w->vbar) {
        // The bar is kept in window coordinates.
        RECT bar = winsim::user::VerticalBarRect(*w);
        const RECT insets = winsim::user::FrameInsets(*w);
        POINT in_window{at.x + insets.left, at.y + insets.top};
        if (PtInRect(&bar, in_window)) return HTVSCROLL;
      }
      return at.y < 0 && (w->style & WS_CAPTION) == WS_CAPTION ? HTCAPTION : HTBORDER;
    }
    case WM_NCLBUTTONDOWN: {
      // A press on the window's own vertical bar scrolls it as a press on a scroll bar control
      // would: the window is told the code, then the end, and moves itself.
      if (wParam != HTVSCROLL || !w->vbar || !w->vbar_enabled || (w->style & WS_DISABLED)) return 0;
      RECT window;
      GetWindowRect(hWnd, &window);
      const RECT bar = winsim::user::VerticalBarRect(*w);
      const LONG y = GET_Y_LPARAM(lParam) - window.top - bar.top;
      const int code = winsim::user::ScrollBarPressCode(y, bar.bottom - bar.top, bar.right - bar.left,
                                                        w->scroll[SB_VERT]);
      winsim::user::Deliver(hWnd, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
      if (winsim::user::Find(hWnd)) winsim::user::Deliver(hWnd, WM_VSCROLL, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_RBUTTONUP: {
      // Releasing the right button asks for a context menu, at the pointer in screen terms.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hWnd, &at);
      winsim::user::Deliver(hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hWnd), MAKELPARAM(at.x, at.y));
      return 0;
    }
    case WM_SETREDRAW:
      if (wParam) InvalidateRect(hWnd, nullptr, TRUE);
      return 0;
    case WM_GETDLGCODE: return 0;
    default: return 0;
  }
}
