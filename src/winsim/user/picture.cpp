// Pictures of windows. Every window draws into its own pixels: its frame and caption on
// WM_NCPAINT, its client area on WM_PAINT. A picture asks a window and each visible child below
// it to paint, then puts their pixels together as the screen would show them (children over
// their parent, clipped to its client area).
#include <algorithm>

#include "ddi/engine.h"
#include "user/window_store.h"
#include "winsim/dialog.h"
#include "winsim/paint.h"
#include "winsim/testing_gdi.h"
#include "winsim/user_script.h"

namespace winsim::user {

// The frame, caption and client edge of a window, drawn on its window DC.
void PaintNonClient(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return;
  const RECT insets = FrameInsets(*w);
  if (insets.left == 0 && insets.top == 0 && insets.right == 0) return;
  HDC dc = WindowDc(hwnd, true);
  RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  const bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
  if (caption || (w->style & (WS_DLGFRAME | WS_THICKFRAME)) || (w->ex_style & WS_EX_DLGMODALFRAME)) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
  } else if (w->style & WS_BORDER) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  if (caption) {
    RECT title{r.left, r.top, r.right, std::max(r.top, insets.top)};
    FillRect(dc, &title, GetSysColorBrush(COLOR_ACTIVECAPTION));
    const HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
    title.left += 6;
    DrawTextW(dc, w->text.c_str(), static_cast<int>(w->text.size()), &title, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, font);
  }
  RECT client;
  GetClientRect(hwnd, &client);
  OffsetRect(&client, insets.left, insets.top);
  if (w->ex_style & WS_EX_CLIENTEDGE) {
    RECT edge = client;
    InflateRect(&edge, 2, 2);
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
  } else if (w->ex_style & WS_EX_STATICEDGE) {
    RECT edge = client;
    InflateRect(&edge, 1, 1);
    DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
  }
  if (w->vbar) {
    const RECT bar = VerticalBarRect(*w);
    // A greyed bar has no thumb: there is nothing to move.
    DrawScrollBar(dc, bar, true, w->vbar_enabled ? &w->scroll[SB_VERT] : nullptr,
                  w->vbar_enabled && (w->style & WS_DISABLED) == 0);
  }
  ReleaseDC(hwnd, dc);
}

namespace {

// Window pixels start out as this value, which no drawing makes (drawing leaves the top byte
// clear): what a window leaves unpainted shows the windows below it, as a group box shows the
// buttons inside it and a combo box the dialog below its closed list.
constexpr ULONG kUnpainted = 0xFF000000u;

// Has the window and its visible children paint themselves, each with its whole client area due.
void PaintTree(HWND hwnd, bool top) {
  Window* w = Find(hwnd);
  if (!w || (!top && !(w->style & WS_VISIBLE))) return;
  if (auto pixels = WindowPixels(hwnd)) {
    SURFOBJ* so = pixels->so();
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x) ddi::WritePixel(so, x, y, kUnpainted);
  }
  Deliver(hwnd, WM_NCPAINT, 1, 0);
  InvalidateRect(hwnd, nullptr, TRUE);
  Deliver(hwnd, WM_PAINT, 0, 0);
  if (Window* again = Find(hwnd)) again->has_update = false;
  w = Find(hwnd);
  if (!w) return;
  const std::vector<HWND> children = w->children;
  for (HWND child : children) PaintTree(child, false);
}

// Copies the window's pixels to (x, y) of the picture, inside `clip`, then its children over them.
void Compose(HWND hwnd, SURFOBJ* out, LONG x, LONG y, RECT clip, bool top) {
  Window* w = Find(hwnd);
  if (!w || (!top && !(w->style & WS_VISIBLE)) || !w->pixels) return;
  SURFOBJ* in = w->pixels->so();
  const RECT area{x, y, x + in->sizlBitmap.cx, y + in->sizlBitmap.cy};
  RECT visible;
  if (!IntersectRect(&visible, &area, &clip)) return;
  for (LONG py = visible.top; py < visible.bottom; ++py)
    for (LONG px = visible.left; px < visible.right; ++px) {
      const ULONG pixel = ddi::ReadPixel(in, px - x, py - y);
      if (pixel != kUnpainted) ddi::WritePixel(out, px, py, pixel);
    }
  const RECT insets = FrameInsets(*w);
  RECT client;
  GetClientRect(hwnd, &client);
  OffsetRect(&client, x + insets.left, y + insets.top);
  RECT inner;
  if (!IntersectRect(&inner, &client, &visible)) return;
  // The bottom of the order first, so the top child ends up over its siblings.
  const std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Window* c = Find(*it);
    if (c && (c->style & WS_CHILD)) Compose(*it, out, client.left + c->rect.left, client.top + c->rect.top, inner, false);
  }
}

// The small pop-ups a top-level window owns (a hint, a dropped list), painted with their pixels
// and where they stand over it. A dialog it owns is a window of its own with its own picture.
struct OwnedPopup {
  std::shared_ptr<gdi::BitmapSurface> pixels;
  LONG x, y;
};

std::vector<OwnedPopup> PaintOwnedPopups(HWND hwnd) {
  std::vector<OwnedPopup> out;
  Window* w = Find(hwnd);
  if (!w) return out;
  const RECT origin = w->rect;
  for (HWND popup : AllWindows()) {
    Window* p = Find(popup);
    if (!p || popup == hwnd || p->owner != hwnd || (p->style & WS_CHILD) || !(p->style & WS_VISIBLE) ||
        (p->style & WS_CAPTION) == WS_CAPTION)
      continue;
    PaintTree(popup, true);
    p = Find(popup);
    if (auto pixels = p ? WindowPixels(popup) : nullptr)
      out.push_back({pixels, p->rect.left - origin.left, p->rect.top - origin.top});
  }
  return out;
}

// The window and its children as their pixels stand, put together on the desktop.
std::shared_ptr<gdi::BitmapSurface> ComposeTree(HWND hwnd) {
  auto pixels = WindowPixels(hwnd);
  if (!pixels) return nullptr;
  auto picture = gdi::BitmapSurface::Create(pixels->width(), pixels->height(), gdi::kScreenFormat);
  if (!picture) return nullptr;
  // What no window painted is the desktop.
  const ULONG desktop = ddi::SurfacePalette(picture->so())->FromRgb(GetSysColor(COLOR_DESKTOP));
  for (LONG y = 0; y < picture->height(); ++y)
    for (LONG x = 0; x < picture->width(); ++x) ddi::WritePixel(picture->so(), x, y, desktop);
  Compose(hwnd, picture->so(), 0, 0, RECT{0, 0, pixels->width(), pixels->height()}, true);
  return picture;
}

std::shared_ptr<gdi::BitmapSurface> TakePicture(HWND hwnd) {
  if (!Find(hwnd)) return nullptr;
  // The pop-ups first: painting the window below may take them away (a page's erase removes
  // its hint), while on the screen they stay over it.
  const std::vector<OwnedPopup> popups = PaintOwnedPopups(hwnd);
  PaintTree(hwnd, true);
  auto picture = ComposeTree(hwnd);
  if (!picture) return nullptr;
  for (const OwnedPopup& popup : popups) {
    SURFOBJ* in = popup.pixels->so();
    for (LONG y = 0; y < in->sizlBitmap.cy; ++y)
      for (LONG x = 0; x < in->sizlBitmap.cx; ++x) {
        const LONG px = popup.x + x, py = popup.y + y;
        if (px < 0 || py < 0 || px >= picture->width() || py >= picture->height()) continue;
        const ULONG pixel = ddi::ReadPixel(in, x, y);
        if (pixel != kUnpainted) ddi::WritePixel(picture->so(), px, py, pixel);
      }
  }
  return picture;
}

}  // namespace
}  // namespace winsim::user

namespace winsim::testing {

COLORREF WindowPicture::At(LONG x, LONG y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

namespace {

WindowPicture PixelsOf(const std::shared_ptr<gdi::BitmapSurface>& picture) {
  WindowPicture out;
  if (!picture) return out;
  SURFOBJ* so = picture->so();
  auto palette = ddi::SurfacePalette(so);
  out.width = so->sizlBitmap.cx;
  out.height = so->sizlBitmap.cy;
  for (LONG y = 0; y < out.height; ++y)
    for (LONG x = 0; x < out.width; ++x) out.pixels.push_back(palette->ToRgb(ddi::ReadPixel(so, x, y)));
  return out;
}

}  // namespace

WindowPicture PaintWindowPicture(HWND window) { return PixelsOf(user::TakePicture(window)); }

WindowPicture WindowPictureAsDrawn(HWND window) {
  return user::Find(window) ? PixelsOf(user::ComposeTree(window)) : WindowPicture{};
}

bool SaveWindowPng(HWND window, const std::filesystem::path& file) {
  auto picture = user::TakePicture(window);
  return picture && SaveSurfacePng(picture->so(), file);
}

}  // namespace winsim::testing
