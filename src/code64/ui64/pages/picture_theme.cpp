// The themed pane behind pictures (see picture_theme.h).
#include "pages/picture_theme.h"

#include <cstddef>

#include "context/driver_context.h"
#include "pages/picture_drawing.h"
#include "winsim/win32.h"

namespace zema::ui {
namespace {

// The caller must fill in `size` before the call, since DllGetVersion uses it to tell which form
// of the structure it was given.
struct VersionInfo {  // DLLVERSIONINFO
  DWORD size;
  DWORD major;
  DWORD minor;
  DWORD build;
  DWORD platform;
};
using GetVersionProc = HRESULT(WINAPI*)(VersionInfo*);
using OpenThemeProc = HANDLE(WINAPI*)(HWND, LPCWSTR);
using CloseThemeProc = HRESULT(WINAPI*)(HANDLE);
using DrawThemeProc = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
using ThemeActiveProc = BOOL(WINAPI*)();
using SetThemeProc = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);

constexpr int kTabPane = 9;

// An export of a loaded library as the function type it has.
template <class Proc>
Proc Export(HMODULE module, const char* name) {
  // A missing module or export ends as a null pointer, so callers test the pointer before calling
  // it.
  return module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The theme library's four calls, while it is loaded.
struct ThemeLibrary {
  // Members are initialised in the order they are declared, so `module` has to stay ahead of the
  // exports looked up in it. The pointers are good only while this object lives, because its
  // destructor releases the library.
  HMODULE module = LoadLibraryW(u"UxTheme.DLL");
  OpenThemeProc open = Export<OpenThemeProc>(module, "OpenThemeData");
  CloseThemeProc close = Export<CloseThemeProc>(module, "CloseThemeData");
  DrawThemeProc draw = Export<DrawThemeProc>(module, "DrawThemeBackground");
  ThemeActiveProc active = Export<ThemeActiveProc>(module, "IsThemeActive");
  SetThemeProc set = Export<SetThemeProc>(module, "SetWindowTheme");
  ~ThemeLibrary() {
    if (module) FreeLibrary(module);
  }
  // `set` is left out because drawing the pane does not use it; ResSwitchThemeOff tests it alone.
  bool Complete() const { return open && close && draw && active; }
};

// The page's tab pane, drawn in the control's coordinates over the picture's rectangle of `dc`.
bool DrawPane(const ThemeLibrary& theme, UiPage* page, HWND control, HDC dc) {
  HANDLE handle = theme.open(page->window, u"Tab");
  if (!handle) return false;
  RECT pane{};
  GetClientRect(page->window, &pane);
  SendMessageW(page->window, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&pane));
  // The rectangle is mapped as two points. For a control whose client area starts at 40, 60 in the
  // page, the page's 0, 0 becomes -40, -60, so the pane's pattern lines up with the page around
  // the picture. The clip then keeps the drawing inside the control.
  MapWindowPoints(page->window, control, reinterpret_cast<POINT*>(&pane), 2);
  RECT clip{};
  GetClientRect(control, &clip);
  const bool drawn = theme.draw(handle, dc, kTabPane, 0, &pane, &clip) >= 0;
  theme.close(handle);
  return drawn;
}

}  // namespace

int SysGetComCtlVersion() {
  HMODULE module = LoadLibraryW(u"comctl32.dll");
  if (!module) return 0;
  int version = 0;
  if (auto get = Export<GetVersionProc>(module, "DllGetVersion")) {
    VersionInfo info{sizeof(VersionInfo), 0, 0, 0, 0};
    // Version 5.82 gives 582 and 6.10 gives 610, so the result can be compared with 600.
    if (get(&info) >= 0) version = static_cast<int>(info.major * 100 + info.minor);
  }
  FreeLibrary(module);
  return version;
}

int ResDrawThemedDib(UiPage* page, HWND control, HDC dc, int x, int y, const std::uint8_t* dib, std::size_t size,
                     std::uint32_t flags, int variant, COLORREF background) {
  const bool may_theme = page && page->window && control && page->modal == 0 && variant == 0 &&
                         !(flags & (kPicturePlain | kPictureOpaque)) && background == GetSysColor(COLOR_BTNFACE);
  // These tests need no library, so a picture that fails them never loads the theme library.
  // DrawPane stands last in the inner condition because it paints: it must run only once all else
  // allows the pane. If it fails, the picture is drawn the ordinary way below.
  if (may_theme) {
    const ThemeLibrary theme;
    // The pane goes under the picture first; the picture's key areas then let it show.
    if (theme.Complete() && theme.active() == TRUE && SysGetComCtlVersion() >= 600 && DrawPane(theme, page, control, dc))
      return ResDrawDib(dc, x, y, dib, size, flags | kPicturePlain, background);
  }
  return ResDrawDib(dc, x, y, dib, size, flags, background);
}

void ResSwitchThemeOff(HWND control) {
  const ThemeLibrary theme;
  if (theme.set) theme.set(control, u" ", u" ");
}

}  // namespace zema::ui
