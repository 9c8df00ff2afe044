// Pictures of surfaces: any engine bitmap saved as an 8-bit RGB PNG through its palette, so a
// person can look at a page or a band.
#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "ddi/engine.h"
#include "winsim/testing_gdi.h"

namespace winsim::testing {

// Returns false for a null surface, one without bits in memory (pvScan0 null) or one with an empty
// size, all before the file is opened. A failure inside libpng also returns false, but by then the
// file exists and may hold part of a picture.
bool SaveSurfacePng(SURFOBJ* so, const std::filesystem::path& file) {
  if (!so || !so->pvScan0 || so->sizlBitmap.cx <= 0 || so->sizlBitmap.cy <= 0) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  if (!out) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  auto palette = ddi::SurfacePalette(so);
  std::vector<png_byte> row(static_cast<size_t>(so->sizlBitmap.cx) * 3);
  // A libpng error in any later call jumps back here with a nonzero result. The palette and the
  // row buffer are made before this point, so the jump skips no destructor and the return releases
  // them and closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(so->sizlBitmap.cx), static_cast<png_uint_32>(so->sizlBitmap.cy), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
    for (LONG x = 0; x < so->sizlBitmap.cx; ++x) {
      const COLORREF c = palette->ToRgb(ddi::ReadPixel(so, x, y));
      row[static_cast<size_t>(x) * 3] = GetRValue(c);
      row[static_cast<size_t>(x) * 3 + 1] = GetGValue(c);
      row[static_cast<size_t>(x) * 3 + 2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace winsim::testing
