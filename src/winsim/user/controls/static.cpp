// Statics: text, icons and bitmaps (named in the template by resource id or name), owner-drawn
// statics, and STN_CLICKED for SS_NOTIFY.
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/dialog.h"
#include "winsim/resources.h"

namespace winsim::user {
namespace {

struct StaticState : ControlState {
  HANDLE image = nullptr;
};

StaticState& State(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w->control) w->control = std::make_unique<StaticState>();
  return *static_cast<StaticState*>(w->control.get());
}

DWORD TypeOf(HWND hwnd) { return Find(hwnd)->style & SS_TYPEMASK; }

// The image a static's title names, loaded from its module when it is an icon or bitmap.
void LoadImageFromTitle(HWND hwnd, const CREATESTRUCTW& cs) {
  if (!cs.lpszName) return;
  LPCWSTR name = cs.lpszName[0] == 0xFFFF ? MAKEINTRESOURCEW(cs.lpszName[1]) : cs.lpszName;
  if (cs.lpszName[0] != 0xFFFF && !cs.lpszName[0]) return;
  DWORD type = TypeOf(hwnd);
  if (type == SS_ICON) State(hwnd).image = LoadIconW(cs.hInstance, name);
  else if (type == SS_BITMAP) State(hwnd).image = LoadBitmapW(cs.hInstance, name);
}

}  // namespace

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT font;
  if (HandleFontMessage(hwnd, msg, wparam, font)) return font;
  switch (msg) {
    case WM_NCCREATE: {
      State(hwnd);
      DWORD type = TypeOf(hwnd);
      if (type == SS_ICON || type == SS_BITMAP) {
        LoadImageFromTitle(hwnd, *reinterpret_cast<CREATESTRUCTW*>(lparam));
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
      HANDLE old = State(hwnd).image;
      State(hwnd).image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? static_cast<LPARAM>(wparam) : lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETICON:
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(State(hwnd).image);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if (Find(hwnd)->style & SS_NOTIFY) NotifyParentCommand(hwnd, STN_CLICKED);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      if (TypeOf(hwnd) == SS_OWNERDRAW) {
        RECT client;
        GetClientRect(hwnd, &client);
        SendDrawItem(hwnd, ODT_STATIC, 0, ODA_DRAWENTIRE, IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED, client, 0);
      } else {
        ControlColor(hwnd, WM_CTLCOLORSTATIC);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
