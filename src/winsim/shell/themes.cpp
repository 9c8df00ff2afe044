// Visual themes: this desktop has none, so every window draws in the classic way and the theme
// calls answer as they do when themes are off.
#include "winsim/errors.h"
#include "winsim/shell.h"

namespace {
constexpr HRESULT kNoTheme = static_cast<HRESULT>(0x80070006UL);  // E_HANDLE
}

WINSIM_API HTHEME WINAPI OpenThemeData(HWND hwnd, LPCWSTR pszClassList) {
  (void)hwnd;
  (void)pszClassList;
  SetLastError(static_cast<DWORD>(E_NOTIMPL));
  return nullptr;
}

WINSIM_API HRESULT WINAPI CloseThemeData(HTHEME hTheme) { return hTheme ? kNoTheme : S_OK; }
WINSIM_API BOOL WINAPI IsThemeActive(void) { return FALSE; }
WINSIM_API BOOL WINAPI IsAppThemed(void) { return FALSE; }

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
  (void)hTheme, (void)hdc, (void)iPartId, (void)iStateId, (void)pRect, (void)pClipRect;
  return kNoTheme;
}

WINSIM_API HRESULT WINAPI GetThemeColor(HTHEME hTheme, int iPartId, int iStateId, int iPropId, COLORREF* pColor) {
  (void)hTheme, (void)iPartId, (void)iStateId, (void)iPropId, (void)pColor;
  return kNoTheme;
}
