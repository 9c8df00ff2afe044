// Statics: text, icons and bitmaps (named in the template by resource id or name), owner-drawn
// statics, and STN_CLICKED for SS_NOTIFY.
#include "internal/images.h"
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/dialog.h"
#include "winsim/resources.h"

namespace winsim::user {
// Named for this file: the files of the library are compiled together.
namespace static_control {

// Holds a static's picture as a bare handle, an icon or a bitmap according to the static's type.
// Nothing in this struct frees it, so the handle's owner must outlast its use here.
struct StaticState : ControlState {
  HANDLE image = nullptr;
};

// The state is made on first use and the cast is unchecked, so the window must exist and no other
// kind of state may be stored in its control slot.
StaticState& State(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w->control) w->control = std::make_unique<StaticState>();
  return *static_cast<StaticState*>(w->control.get());
}

// The type is a number in the low style bits, not a set of flags, so it is compared with == after
// masking. SS_NOTIFY or SS_CENTERIMAGE, in contrast, are tested as single bits.
DWORD TypeOf(HWND hwnd) { return Find(hwnd)->style & SS_TYPEMASK; }

// The image a static's title names, loaded from its module when it is an icon or bitmap.
void LoadImageFromTitle(HWND hwnd, const CREATESTRUCTW& cs) {
  if (!cs.lpszName) return;
  // A title that starts with 0xFFFF carries a resource number in its second unit: 0xFFFF, 101
  // loads resource 101. Other titles are taken as the resource's name.
  LPCWSTR name = cs.lpszName[0] == 0xFFFF ? MAKEINTRESOURCEW(cs.lpszName[1]) : cs.lpszName;
  // An empty title names nothing, so the image stays null until a message sets one.
  if (cs.lpszName[0] != 0xFFFF && !cs.lpszName[0]) return;
  DWORD type = TypeOf(hwnd);
  if (type == SS_ICON) State(hwnd).image = LoadIconW(cs.hInstance, name);
  else if (type == SS_BITMAP) State(hwnd).image = LoadBitmapW(cs.hInstance, name);
}

// Text aligned as the style says (wrapped unless it is a simple or no-wrap static), a picture,
// a filled or framed rectangle, or an etched line.
void Paint(HWND hwnd) {
  ControlPaint paint(hwnd, WM_CTLCOLORSTATIC);
  Window* w = Find(hwnd);
  const DWORD style = w->style, type = style & SS_TYPEMASK;
  RECT r = paint.client();
  switch (type) {
    case SS_BITMAP: {
      HANDLE image = State(hwnd).image;
      BITMAP size{};
      // The bitmap's size comes from the handle itself. Without a handle, or when GetObjectW can't
      // describe it, no picture is drawn.
      if (!image || !GetObjectW(image, sizeof size, &size)) break;
      int x = 0, y = 0;
      if (style & SS_CENTERIMAGE) {
        // In a client area 100 wide, a bitmap 40 wide starts at 30. One 160 wide starts at -30,
        // which cuts off both sides equally.
        x = (r.right - size.bmWidth) / 2;
        y = (r.bottom - size.bmHeight) / 2;
      }
      HDC source = CreateCompatibleDC(paint.dc());
      const HGDIOBJ old = SelectObject(source, image);
      BitBlt(paint.dc(), x, y, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
      // The image has to leave the memory DC before that DC is deleted, because a bitmap can be
      // selected into just one DC at a time and will be selected again on the next paint.
      SelectObject(source, old);
      DeleteDC(source);
      break;
    }
    case SS_ICON: {
      HANDLE image = State(hwnd).image;
      auto picture = image ? internal::LookupImage(image) : nullptr;
      if (!picture) break;
      int x = 0, y = 0;
      if (style & SS_CENTERIMAGE) {
        x = (r.right - picture->width) / 2;
        y = (r.bottom - picture->height) / 2;
      }
      DrawPicture(paint.dc(), image, x, y, 0, 0, DI_NORMAL);
      break;
    }
    case SS_BLACKRECT: FillRect(paint.dc(), &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(paint.dc(), &r, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITERECT: FillRect(paint.dc(), &r, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: FrameRect(paint.dc(), &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_ETCHEDHORZ: DrawEdge(paint.dc(), &r, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDFRAME: DrawEdge(paint.dc(), &r, EDGE_ETCHED, BF_RECT); break;
    default: {
      // Owner-drawn statics don't come through here, since StaticProc sends those to the parent.
      // Of the types left, plain left, centre and right text wraps, and the others stay on one
      // line.
      UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
      if (type == SS_CENTER) format |= DT_CENTER | DT_WORDBREAK;
      else if (type == SS_RIGHT) format |= DT_RIGHT | DT_WORDBREAK;
      else if (type == SS_LEFT) format |= DT_WORDBREAK;
      else format |= DT_SINGLELINE;
      // DT_VCENTER works just with DT_SINGLELINE, so this style also turns off the wrapping chosen
      // above.
      if (style & SS_CENTERIMAGE) format |= DT_SINGLELINE | DT_VCENTER;
      paint.Text(w->text, r, format | DT_EXPANDTABS);
      break;
    }
  }
  // Drawn last so that the edge lies on top of the picture, fill or text.
  if (style & SS_SUNKEN) DrawEdge(paint.dc(), &r, BDR_SUNKENOUTER, BF_RECT);
}

}  // namespace static_control

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using namespace static_control;
  LRESULT font;
  if (HandleFontMessage(hwnd, msg, wparam, font)) return font;
  switch (msg) {
    case WM_NCCREATE: {
      State(hwnd);
      DWORD type = TypeOf(hwnd);
      if (type == SS_ICON || type == SS_BITMAP) {
        // For these two types the title is a resource reference and not text to show, so the
        // message ends here without the default handling.
        LoadImageFromTitle(hwnd, *reinterpret_cast<CREATESTRUCTW*>(lparam));
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    case STM_SETICON:
    case STM_SETIMAGE: {
      HANDLE old = State(hwnd).image;
      // STM_SETICON carries the handle in wParam, STM_SETIMAGE in lParam. The old handle goes back
      // to the sender, who decides whether to destroy it.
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
      if (TypeOf(hwnd) == SS_OWNERDRAW) {
        PAINTSTRUCT ps;
        // The empty BeginPaint and EndPaint pair marks the window as painted. Without it WM_PAINT
        // would keep coming, as the drawing itself is left to the draw-item message sent
        // afterwards.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        SendDrawItem(hwnd, ODT_STATIC, 0, ODA_DRAWENTIRE, IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED, client, 0);
        return 0;
      }
      Paint(hwnd);
      return 0;
    }
    default: return DefWindowProcW(hwnd, msg, wparam, lparam);
  }
}

}  // namespace winsim::user
