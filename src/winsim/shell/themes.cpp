// Visual themes. A machine without visual styles (the default) has no theme library: a program
// that loads it by name finds none, and the calls answer as they do when themes are off. On a
// machine whose profile turns themes on, the theme library is in System32, a theme is active,
// and a theme handle draws the one part programs ask this desktop for, the tab pane: a light
// pane fading downwards inside a thin frame. Windows themselves keep their classic drawing.
#include <algorithm>

#include "winsim/errors.h"
#include "winsim/gdi.h"
#include "winsim/machine.h"
#include "winsim/paint.h"
#include "winsim/window.h"
#include "winsim/shell.h"

namespace {
constexpr HRESULT kNoTheme = static_cast<HRESULT>(0x80070006UL);  // E_HANDLE
}

namespace {
bool Themed() { return winsim::CurrentProfile().themes; }
// The one theme of this desktop; a handle is its address.
const int kTheme = 0;
HTHEME TheTheme() { return reinterpret_cast<HTHEME>(const_cast<int*>(&kTheme)); }
}  // namespace

WINSIM_API HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList) {
  (void)hwnd;
  if (!Themed() || !pszClassList) {
    SetLastError(static_cast<DWORD>(E_NOTIMPL));
    return nullptr;
  }
  return TheTheme();
}

WINSIM_API HRESULT WINAPI CloseThemeData(HTHEME hTheme) {
  if (!hTheme) return S_OK;
  return hTheme == TheTheme() ? S_OK : kNoTheme;
}
WINSIM_API BOOL WINAPI IsThemeActive(void) { return Themed() ? TRUE : FALSE; }
WINSIM_API BOOL WINAPI IsAppThemed(void) { return Themed() ? TRUE : FALSE; }

WINSIM_API HTHEME WINAPI GetWindowTheme(HWND hwnd) {
  (void)hwnd;
  return nullptr;
}

WINSIM_API HRESULT WINAPI SetWindowTheme(HWND hwnd, LPCWSTR pszSubAppName, LPCWSTR pszSubIdList) {
  (void)pszSubAppName;
  (void)pszSubIdList;
  return IsWindow(hwnd) ? S_OK : E_INVALIDARG;
}

WINSIM_API HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags) {
  (void)dwFlags;
  return IsWindow(hwnd) ? S_OK : E_INVALIDARG;
}

WINSIM_API HRESULT WINAPI DrawThemeBackground(HTHEME hTheme, HDC hdc, int iPartId, int iStateId, const RECT* pRect,
                                              const RECT* pClipRect) {
  (void)iPartId, (void)iStateId;
  if (hTheme != TheTheme() || !hdc || !pRect) return kNoTheme;
  const int saved = SaveDC(hdc);
  if (pClipRect) IntersectClipRect(hdc, pClipRect->left, pClipRect->top, pClipRect->right, pClipRect->bottom);
  const LONG height = std::max<LONG>(pRect->bottom - pRect->top, 1);
  for (LONG y = pRect->top; y < pRect->bottom; ++y) {
    // From white at the top to a pale blue-grey at the bottom.
    const LONG step = (y - pRect->top) * 24 / height;
    HBRUSH line = CreateSolidBrush(RGB(255 - step, 255 - step / 2, 255));
    const RECT row{pRect->left, y, pRect->right, y + 1};
    FillRect(hdc, &row, line);
    DeleteObject(line);
  }
  HBRUSH frame = CreateSolidBrush(RGB(137, 140, 149));
  FrameRect(hdc, pRect, frame);
  DeleteObject(frame);
  RestoreDC(hdc, saved);
  return S_OK;
}

WINSIM_API HRESULT WINAPI GetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor) {
  (void)hTheme, (void)iPartId, (void)iStateId, (void)iPropId, (void)pColor;
  return kNoTheme;
}
