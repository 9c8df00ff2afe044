// Window classes: the application's own and the built-in ones every process has.
#include <cstring>

#include "internal/unicode.h"
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/commctrl.h"
#include "winsim/dialog.h"
#include "winsim/errors.h"

namespace winsim::user {
namespace {

// Keeps the table of built-in window classes and implements the calls that register, remove and
// query classes. EnsureSystemClasses copies the table into the class store once; from then on
// built-in and application classes are both WindowClass records, told apart by their system flag.
// Registration checks its input, looks for a clash with FindClass and hands a new record to
// AddClass. The queries either look a class up by name and instance or start from a window and
// read the record it points to.
struct SystemClass {
  const char16_t* name;
  ATOM atom;  // the atom a dialog template names it by; 0 for the common controls
  WNDPROC proc;
  int window_extra;
  UINT style;
};

const SystemClass kSystemClasses[] = {
    {u"Button", 0x0080, ButtonProc, 0, CS_DBLCLKS | CS_PARENTDC},
    {u"Edit", 0x0081, EditProc, 0, CS_DBLCLKS | CS_PARENTDC},
    {u"Static", 0x0082, StaticProc, 0, CS_DBLCLKS | CS_PARENTDC},
    {u"ListBox", 0x0083, ListBoxProc, 0, CS_DBLCLKS | CS_PARENTDC},
    {u"ScrollBar", 0x0084, ScrollBarProc, 0, CS_DBLCLKS | CS_PARENTDC},
    {u"ComboBox", 0x0085, ComboBoxProc, 0, CS_DBLCLKS | CS_PARENTDC},
    {u"#32770", 0x8002, DialogClassProc, DLGWINDOWEXTRA, CS_DBLCLKS | CS_SAVEBITS},
    {TRACKBAR_CLASSW, 0, TrackbarProc, 0, CS_DBLCLKS},
    {UPDOWN_CLASSW, 0, UpDownProc, 0, CS_DBLCLKS},
    {WC_TABCONTROLW, 0, TabProc, 0, CS_DBLCLKS},
    {WC_TREEVIEWW, 0, TreeViewProc, 0, CS_DBLCLKS},
    {WC_LISTVIEWW, 0, ListViewProc, 0, CS_DBLCLKS},
};

}  // namespace

// call_once makes concurrent callers wait until the whole table is in the store, and later calls
// add nothing a second time.
void EnsureSystemClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const SystemClass& s : kSystemClasses) {
      auto c = std::make_shared<WindowClass>();
      c->atom = s.atom;
      c->name = s.name;
      c->proc = s.proc;
      c->window_extra = s.window_extra;
      // CS_GLOBALCLASS is added here for each row, so the style column of the table leaves it out.
      c->style = s.style | CS_GLOBALCLASS;
      c->system = true;
      c->cursor = reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(32512));
      AddClass(std::move(c));
    }
  });
}

// The class name a dialog template gives by its ordinal.
LPCWSTR ClassNameOfAtom(WORD atom) {
  // For example 0x0082 gives "Static" and 0x8002 gives "#32770"; an atom found in no row gives
  // null. The returned pointer is a literal from the table, so it stays valid for the whole run
  // and is not the caller's to free.
  for (const SystemClass& s : kSystemClasses) {
    if (s.atom == atom) return s.name;
  }
  return nullptr;
}

}  // namespace winsim::user

using winsim::user::Find;
using winsim::user::FindClass;
using winsim::user::FindOrFail;
using winsim::user::WindowClass;

WINSIM_API ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpwcx) {
  // Negative extra sizes must be refused here: cbClsExtra is cast to size_t further down, where -1
  // would become an enormous length. A class may ask for at most 40 class bytes and 4096 window
  // bytes.
  if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXW) || !lpwcx->lpszClassName || lpwcx->cbClsExtra < 0 ||
      lpwcx->cbWndExtra < 0 || lpwcx->cbClsExtra > 40 || lpwcx->cbWndExtra > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A value that fits in 16 bits is an atom in pointer form, not an address: 0x0081 >> 16 is 0.
  // This test has to come before WideView, which takes the value as a string.
  bool by_name = (reinterpret_cast<ULONG_PTR>(lpwcx->lpszClassName) >> 16) != 0;
  if (!by_name || winsim::internal::WideView(lpwcx->lpszClassName).empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto existing = FindClass(lpwcx->lpszClassName, lpwcx->hInstance);
  // Only an application class of the same instance is a clash. The same name under another
  // instance, or the name of a built-in class, goes on to AddClass.
  if (existing && !existing->system && existing->instance == lpwcx->hInstance) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = winsim::internal::WideView(lpwcx->lpszClassName);
  c->style = lpwcx->style;
  c->proc = lpwcx->lpfnWndProc;
  c->class_extra = lpwcx->cbClsExtra;
  c->window_extra = lpwcx->cbWndExtra;
  c->instance = lpwcx->hInstance;
  c->icon = lpwcx->hIcon;
  c->icon_small = lpwcx->hIconSm;
  c->cursor = lpwcx->hCursor;
  c->background = lpwcx->hbrBackground;
  // Only the pointer is stored, so a menu name string must stay alive as long as the class is in
  // use.
  c->menu_name = lpwcx->lpszMenuName;
  // The class's own extra bytes start as zero; GetClassLongPtrW reads them at non-negative
  // indexes.
  c->extra.assign(static_cast<size_t>(lpwcx->cbClsExtra), 0);
  return winsim::user::AddClass(std::move(c));
}

WINSIM_API ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  if (!lpWndClass) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The older structure has no size and no small icon, so the expected size and null are filled
  // in. Apart from the null test, all checking is left to RegisterClassExW.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), lpWndClass->style, lpWndClass->lpfnWndProc, lpWndClass->cbClsExtra,
                 lpWndClass->cbWndExtra, lpWndClass->hInstance, lpWndClass->hIcon, lpWndClass->hCursor,
                 lpWndClass->hbrBackground, lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

WINSIM_API BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  return winsim::user::RemoveClass(lpClassName, hInstance) ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, LPWNDCLASSEXW lpwcx) {
  if (!lpwcx) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto c = FindClass(lpszClass, hInstance);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  lpwcx->style = c->style;
  lpwcx->lpfnWndProc = c->proc;
  lpwcx->cbClsExtra = c->class_extra;
  lpwcx->cbWndExtra = c->window_extra;
  lpwcx->hInstance = c->system ? nullptr : c->instance;
  lpwcx->hIcon = c->icon;
  lpwcx->hCursor = c->cursor;
  lpwcx->hbrBackground = c->background;
  lpwcx->lpszMenuName = c->menu_name;
  // The caller gets its own name pointer back, so the result does not point into the name held by
  // the class record.
  lpwcx->lpszClassName = lpszClass;
  lpwcx->hIconSm = c->icon_small;
  // A class whose atom is 0 still has to report success, so TRUE takes its place.
  return c->atom ? c->atom : TRUE;
}

WINSIM_API int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  auto* w = FindOrFail(hWnd);
  if (!w) return 0;
  if (!lpClassName || nMaxCount <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string& name = w->window_class->name;
  // One place is kept for the terminating NUL: with nMaxCount 4, "Button" is cut to "But" and 3 is
  // returned.
  size_t n = std::min(name.size(), static_cast<size_t>(nMaxCount - 1));
  std::memcpy(lpClassName, name.data(), n * sizeof(WCHAR));
  lpClassName[n] = 0;
  return static_cast<int>(n);
}

WINSIM_API ULONG_PTR WINAPI GetClassLongPtrW(HWND hWnd, int nIndex) {
  auto* w = FindOrFail(hWnd);
  if (!w) return 0;
  const WindowClass& c = *w->window_class;
  switch (nIndex) {
    case GCLP_MENUNAME: return reinterpret_cast<ULONG_PTR>(c.menu_name);
    case GCLP_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON: return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM: return reinterpret_cast<ULONG_PTR>(c.icon_small);
    case GCLP_HMODULE: return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c.window_extra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c.class_extra);
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_STYLE: return c.style;
    case GCW_ATOM: return c.atom;
    default:
      // The predefined indexes are negative, so non-negative ones are byte offsets into the extra
      // bytes. The whole value must fit: with 16 extra bytes and 8-byte pointers, offset 8 is
      // accepted and 9 is not. The value is read with memcpy because the offset need not be
      // aligned.
      if (nIndex >= 0 && static_cast<size_t>(nIndex) + sizeof(ULONG_PTR) <= c.extra.size()) {
        ULONG_PTR value;
        std::memcpy(&value, c.extra.data() + nIndex, sizeof value);
        return value;
      }
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
  }
}
