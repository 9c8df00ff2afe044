// Logical palettes: creating them, selecting and realizing them in a DC, reading their entries,
// and the nearest colour a DC's pixels can hold. Every device here is true colour (or a
// monochrome or indexed bitmap): none has a hardware palette, so realizing maps no entry.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "ddi/engine.h"
#include "gdi/dc.h"
#include "gdi/objects.h"
#include "winsim/errors.h"

namespace winsim::gdi {
namespace {

constexpr WORD kPaletteVersion = 0x300;

std::shared_ptr<GdiObject> FindPalette(HPALETTE handle) {
  auto object = FindObject(handle, OBJ_PAL);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace

std::vector<PALETTEENTRY> DefaultPaletteEntries() {
  // The colours the system reserves in every palette: the first ten and the last ten.
  static const PALETTEENTRY kStatic[20] = {
      {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
      {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
      {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
      {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
  };
  return std::vector<PALETTEENTRY>(std::begin(kStatic), std::end(kStatic));
}

}  // namespace winsim::gdi

using namespace winsim::gdi;

WINSIM_API HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal) {
  if (!plpal || plpal->palVersion != kPaletteVersion || plpal->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_PAL;
  object->palette.assign(plpal->palPalEntry, plpal->palPalEntry + plpal->palNumEntries);
  return static_cast<HPALETTE>(InsertObject(std::move(object)));
}

WINSIM_API HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL) {
  auto dc = FindDc(hdc);
  if (!dc || !FindPalette(hPal)) return nullptr;
  return static_cast<HPALETTE>(std::exchange(dc->state.palette, static_cast<HGDIOBJ>(hPal)));
}

WINSIM_API UINT WINAPI RealizePalette(HDC hdc) {
  if (!FindDc(hdc)) return GDI_ERROR;
  return 0;  // no device here has a system palette to map entries into
}

WINSIM_API UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries) {
  auto object = FindPalette(hpal);
  if (!object) return 0;
  const auto& entries = object->palette;
  if (!pPalEntries) return static_cast<UINT>(entries.size());
  if (iStart >= entries.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT n = std::min<UINT>(cEntries, static_cast<UINT>(entries.size()) - iStart);
  std::copy_n(entries.begin() + iStart, n, pPalEntries);
  return n;
}

WINSIM_API UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color) {
  auto object = FindPalette(h);
  if (!object) return CLR_INVALID;
  UINT best = 0;
  LONG best_distance = std::numeric_limits<LONG>::max();
  for (UINT i = 0; i < object->palette.size(); ++i) {
    const PALETTEENTRY& e = object->palette[i];
    const LONG dr = e.peRed - GetRValue(color), dg = e.peGreen - GetGValue(color), db = e.peBlue - GetBValue(color);
    const LONG distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

WINSIM_API COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  const COLORREF rgb = color & 0xFFFFFF;
  // The colour the DC's pixels turn it into: itself on a true-colour surface, the nearest of a
  // monochrome or indexed bitmap's colours otherwise.
  SURFOBJ* so = dc->device().Surface();
  auto palette = so ? winsim::ddi::SurfacePalette(so) : nullptr;
  return palette ? palette->ToRgb(palette->FromRgb(rgb)) : rgb;
}
