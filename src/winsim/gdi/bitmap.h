// Bitmaps a program makes (CreateCompatibleBitmap, CreateBitmap) and the device that draws into
// one: an engine bitmap with no driver and no hooks, on which every drawing call renders through
// the engine. A memory DC draws into the bitmap selected into it; a window DC draws into the
// window's own pixels, shifted to its client area and clipped to it.
#pragma once

#include <memory>

#include "gdi/dc.h"

namespace winsim::gdi {

// The pixels of a bitmap: an engine bitmap, deleted with the last reference.
class BitmapSurface {
 public:
  // Null (last error set) when the engine refuses the size or format. `cleared` false leaves the
  // pixels as they come, for a caller that clears what it does not draw over.
  static std::shared_ptr<BitmapSurface> Create(LONG width, LONG height, ULONG format, bool cleared = true);
  ~BitmapSurface();
  BitmapSurface(const BitmapSurface&) = delete;
  BitmapSurface& operator=(const BitmapSurface&) = delete;
  SURFOBJ* so() const { return so_; }
  LONG width() const { return so_->sizlBitmap.cx; }
  LONG height() const { return so_->sizlBitmap.cy; }

 private:
  BitmapSurface() = default;
  HSURF handle_ = nullptr;
  SURFOBJ* so_ = nullptr;
};

// The format of the screen, which window pixels and screen-compatible bitmaps have.
inline constexpr ULONG kScreenFormat = BMF_32BPP;

// The bitmap behind a handle: a GDI bitmap object, or null.
WINSIM_API std::shared_ptr<BitmapSurface> FindBitmap(HGDIOBJ handle);

class BitmapDevice : public DcDevice {
 public:
  // Drawing coordinates (0, 0) land at `offset` of the bitmap; drawing is kept to `area`.
  BitmapDevice(std::shared_ptr<BitmapSurface> bitmap, POINTL offset, SIZEL area, bool screen)
      : bitmap_(std::move(bitmap)), offset_(offset), area_(area), screen_(screen) {}
  SURFOBJ* Surface() override { return bitmap_->so(); }
  FLONG Hooks() override { return 0; }
  PFN Entry(ULONG) override { return nullptr; }
  HDEV Hdev() override { return nullptr; }
  BOOL Draw(Operation op) override;
  SIZEL PageSize() override { return area_; }
  int DeviceCaps(int index) override;

  const std::shared_ptr<BitmapSurface>& bitmap() const { return bitmap_; }
  // Selecting another bitmap into a memory DC: the whole of it becomes the drawing area.
  void Select(std::shared_ptr<BitmapSurface> bitmap);
  bool screen() const { return screen_; }
  // Where drawing coordinates (0, 0) sit in the bitmap (a window DC's client area).
  POINTL offset() const { return offset_; }

 private:
  std::shared_ptr<BitmapSurface> bitmap_;
  POINTL offset_;
  SIZEL area_;
  bool screen_;  // a window or screen DC, not a memory DC
};

// SelectObject of a bitmap: only a memory DC takes one, and only one not selected elsewhere.
// Answers the bitmap it had, or null.
HGDIOBJ SelectBitmap(DeviceContext& dc, HGDIOBJ handle, const GdiObject& object);

// A DC drawing into a window's pixels (see above); the user area makes its window DCs with it.
WINSIM_API HDC CreateSurfaceDc(std::shared_ptr<BitmapSurface> pixels, POINTL offset, SIZEL area);

}  // namespace winsim::gdi
