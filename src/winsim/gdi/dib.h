// Device-independent bitmaps seen as engine surfaces: the DIB's own bits behind an engine
// bitmap of its format, with the palette its colour table or masks give.
#pragma once

#include <memory>
#include <vector>

#include "ddi/engine.h"

namespace winsim::gdi {

class DibSurface {
 public:
  // The header is checked; bits may be null for a packed DIB, whose bits follow the colour table.
  // The surface reads the caller's bits in place unless `copy` asks for its own copy of them.
  DibSurface(const BITMAPINFO* info, const void* bits, UINT usage, bool copy = true);
  ~DibSurface();
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;

  bool valid() const { return so_ != nullptr; }
  SURFOBJ* so() const { return so_; }
  const std::shared_ptr<ddi::Palette>& palette() const { return palette_; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* so_ = nullptr;
  std::shared_ptr<ddi::Palette> palette_;
  std::vector<BYTE> bits_;
};

// The engine format of a depth in bits per pixel (1, 4, 8, 16, 24, 32); 0 for any other.
ULONG FormatOf(WORD bits);

// A packed DIB's pixels as colours, top row first (a pattern brush's pattern).
bool ReadPackedDib(const void* dib, UINT usage, LONG& width, LONG& height, std::vector<COLORREF>& pixels);

}  // namespace winsim::gdi
