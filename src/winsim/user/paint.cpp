// The part of each window that needs painting, and the paint calls. The device contexts
// BeginPaint, GetDC and GetWindowDC hand out draw into the window's own pixels.
#include <cstring>

#include "user/window_store.h"
#include "winsim/paint.h"

using winsim::user::Deliver;
using winsim::user::Find;
using winsim::user::FindOrFail;
using winsim::user::Window;

WINSIM_API BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
  Window* w = Find(hWnd);
  if (!w) return hWnd ? FALSE : TRUE;  // NULL: every window, which needs no bookkeeping here
  RECT client;
  GetClientRect(hWnd, &client);
  RECT area = client;
  if (IsRectEmpty(&client) || (lpRect && !IntersectRect(&area, lpRect, &client))) return TRUE;
  if (w->has_update) UnionRect(&w->update, &w->update, &area);
  else w->update = area;
  w->has_update = true;
  if (bErase) w->erase = true;
  return TRUE;
}

WINSIM_API BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
  Window* w = Find(hWnd);
  if (!w) return FALSE;
  if (!lpRect || (lpRect->left <= w->update.left && lpRect->top <= w->update.top &&
                  lpRect->right >= w->update.right && lpRect->bottom >= w->update.bottom)) {
    w->has_update = false;
    w->erase = false;
    SetRectEmpty(&w->update);
  }
  return TRUE;
}

WINSIM_API BOOL WINAPI GetUpdateRect(HWND hWnd, RECT* lpRect, BOOL bErase) {
  Window* w = FindOrFail(hWnd);
  if (!w) return FALSE;
  if (lpRect) {
    if (w->has_update) *lpRect = w->update;
    else SetRectEmpty(lpRect);
  }
  if (bErase && w->has_update && w->erase) {
    w->erase = false;
    HDC dc = winsim::user::WindowDc(hWnd);
    Deliver(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    DeleteDC(dc);
  }
  return (w = Find(hWnd)) && w->has_update ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI UpdateWindow(HWND hWnd) {
  Window* w = FindOrFail(hWnd);
  if (!w) return FALSE;
  if (w->has_update && IsWindowVisible(hWnd)) {
    Deliver(hWnd, WM_PAINT, 0, 0);
    if ((w = Find(hWnd)) != nullptr) w->has_update = false;
  }
  return TRUE;
}

WINSIM_API BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, void* hrgnUpdate, UINT flags) {
  (void)hrgnUpdate;
  if (flags & RDW_INVALIDATE) InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_VALIDATE) ValidateRect(hWnd, lprcUpdate);
  if (flags & RDW_ALLCHILDREN) {
    if (Window* w = Find(hWnd)) {
      std::vector<HWND> children = w->children;
      for (HWND child : children) RedrawWindow(child, nullptr, nullptr, flags & ~RDW_UPDATENOW);
    }
  }
  if (flags & RDW_UPDATENOW) UpdateWindow(hWnd);
  return TRUE;
}

WINSIM_API HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
  Window* w = FindOrFail(hWnd);
  if (!w || !lpPaint) return nullptr;
  std::memset(lpPaint, 0, sizeof *lpPaint);
  // Pixels the window has no longer (new, or of another size) are made for the erase to paint
  // over: only what it does not paint is cleared after it.
  const bool fresh = winsim::user::MakeUnclearedPixels(hWnd);
  lpPaint->hdc = winsim::user::WindowDc(hWnd);
  lpPaint->rcPaint = w->has_update ? w->update : RECT{};
  bool erase = w->erase;
  w->has_update = false;
  w->erase = false;
  SetRectEmpty(&w->update);
  w->painting = true;
  bool erased = false;
  if (erase) {
    erased = Deliver(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(lpPaint->hdc), 0) != 0;
    lpPaint->fErase = erased ? FALSE : TRUE;
  }
  // An erase answered as done painted the client area, as the system trusts it to; the frame
  // is painted by WM_NCPAINT, not here, and so cleared.
  if (fresh) winsim::user::ClearPixels(hWnd, erased);
  return lpPaint->hdc;
}

WINSIM_API BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
  if (lpPaint && lpPaint->hdc) DeleteDC(lpPaint->hdc);
  if (Window* w = Find(hWnd)) w->painting = false;
  return TRUE;
}

// The desktop window is no window of the store: its DC is the screen's, as GetDC(NULL) gives.
WINSIM_API HDC WINAPI GetDC(HWND hWnd) {
  if (hWnd && hWnd != GetDesktopWindow() && !FindOrFail(hWnd)) return nullptr;
  return winsim::user::WindowDc(hWnd ? hWnd : GetDesktopWindow());
}

WINSIM_API HDC WINAPI GetWindowDC(HWND hWnd) {
  if (hWnd && hWnd != GetDesktopWindow() && !FindOrFail(hWnd)) return nullptr;
  return winsim::user::WindowDc(hWnd ? hWnd : GetDesktopWindow(), true);
}

WINSIM_API int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
  (void)hWnd;
  return hDC && DeleteDC(hDC) ? 1 : 0;
}
