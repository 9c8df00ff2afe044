// Surfaces: engine bitmaps with their bits, device surfaces of a driver, and pixel access in
// every bitmap format the engine draws on.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "ddi/engine.h"
#include "ddi/object_table.h"
#include "winsim/errors.h"

namespace winsim::ddi {
namespace {

// Keeps every surface in one table that maps handles to shared objects, and reads and writes
// pixels in the packed formats. The creating functions fill in a SURFOBJ, insert its Surface and
// store the resulting handle back into it; deletion takes it out of the table. Callers work on the
// SURFOBJ that EngLockSurface hands out, and the pixel functions find a row as pvScan0 plus y
// times lDelta, which serves both row directions. These pixel functions do no clipping:
// coordinates must already lie inside the bitmap.
ObjectTable<Surface>& Surfaces() {
  // Allocated once and never destroyed, so handles still resolve while static objects are torn
  // down at exit.
  static auto* table = new ObjectTable<Surface>(0x20000);
  return *table;
}

// One counter serves bitmaps and device surfaces alike, so their iUniq values do not collide until
// it wraps.
std::atomic<ULONG>& NextUniq() {
  static std::atomic<ULONG> value{1};
  return value;
}

// The BMF values from 1 to 32 bits per pixel are consecutive, so a range test leaves out the
// run-length, JPEG and PNG formats numbered above them.
bool DrawableFormat(ULONG format) { return format >= BMF_1BPP && format <= BMF_32BPP; }

}  // namespace

ULONG BitsPerPixel(ULONG format) {
  switch (format) {
    case BMF_1BPP: return 1;
    case BMF_4BPP: return 4;
    case BMF_8BPP: return 8;
    case BMF_16BPP: return 16;
    case BMF_24BPP: return 24;
    case BMF_32BPP: return 32;
    default: return 0;
  }
}

ULONG PixelMask(ULONG format) {
  const ULONG bits = BitsPerPixel(format);
  // Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own. An unknown
  // format has 0 bits and gives mask 0.
  return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

// Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, 16 bytes. The product is taken in 64 bits so that a wide row does not overflow.
LONG AlignedStride(ULONG format, LONG width) {
  return static_cast<LONG>(((static_cast<LONGLONG>(width) * BitsPerPixel(format) + 31) / 32) * 4);
}

ULONG ReadPixel(const SURFOBJ* so, LONG x, LONG y) {
  // lDelta is negative for bottom-up bitmaps, so the offset must stay signed.
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta;
  switch (so->iBitmapFormat) {
    // The leftmost pixel is the highest bit: x = 10 is in byte 1, shifted down by 7 - 2 = 5.
    case BMF_1BPP: return row[x >> 3] >> (7 - (x & 7)) & 1;
    // Two pixels share a byte, the even one in the high half.
    case BMF_4BPP: return x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case BMF_8BPP: return row[x];
    case BMF_16BPP: return row[2 * x] | row[2 * x + 1] << 8;
    case BMF_24BPP: return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
    case BMF_32BPP: {
      ULONG v;
      // Copied rather than read through a ULONG pointer, since a row may start at any address: the
      // caller chooses the bits and the row width.
      std::memcpy(&v, row + 4 * x, 4);
      return v;
    }
    default: return 0;
  }
}

void WritePixel(SURFOBJ* so, LONG x, LONG y, ULONG value) {
  BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta;
  switch (so->iBitmapFormat) {
    case BMF_1BPP: {
      const BYTE bit = static_cast<BYTE>(0x80 >> (x & 7));
      // Only bit 0 of the value counts, and the other seven pixels in the byte are kept.
      row[x >> 3] = value & 1 ? row[x >> 3] | bit : row[x >> 3] & ~bit;
      break;
    }
    case BMF_4BPP:
      row[x >> 1] = x & 1 ? (row[x >> 1] & 0xF0) | (value & 0x0F) : (row[x >> 1] & 0x0F) | (value & 0x0F) << 4;
      break;
    case BMF_8BPP: row[x] = static_cast<BYTE>(value); break;
    case BMF_16BPP:
      row[2 * x] = static_cast<BYTE>(value);
      row[2 * x + 1] = static_cast<BYTE>(value >> 8);
      break;
    case BMF_24BPP:
      row[3 * x] = static_cast<BYTE>(value);
      row[3 * x + 1] = static_cast<BYTE>(value >> 8);
      row[3 * x + 2] = static_cast<BYTE>(value >> 16);
      break;
    case BMF_32BPP: std::memcpy(row + 4 * x, &value, 4); break;
    default: break;
  }
}

// Reads a run from one row, choosing the format once instead of for each pixel. The run must lie
// wholly inside the row.
void ReadPixels(const SURFOBJ* so, LONG x0, LONG y, ULONG* out, size_t count) {
  if (count == 0) return;
  const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta;
  const LONG_PTR x = x0;
  switch (so->iBitmapFormat) {
    case BMF_8BPP:
      for (size_t i = 0; i < count; ++i) out[i] = row[x + static_cast<LONG_PTR>(i)];
      return;
    case BMF_16BPP: {
      const BYTE* p = row + 2 * x;
      for (size_t i = 0; i < count; ++i, p += 2) out[i] = p[0] | p[1] << 8;
      return;
    }
    case BMF_24BPP: {
      const BYTE* p = row + 3 * x;
      for (size_t i = 0; i < count; ++i, p += 3) out[i] = p[0] | p[1] << 8 | p[2] << 16;
      return;
    }
    // A pixel is exactly one ULONG here, so the run is copied as it stands.
    case BMF_32BPP: std::memcpy(out, row + 4 * x, count * 4); return;
    // The formats below 8 bits come here, as a run may start in the middle of a byte. An unknown
    // format yields zeros from ReadPixel.
    default:
      for (size_t i = 0; i < count; ++i) out[i] = ReadPixel(so, x0 + static_cast<LONG>(i), y);
      return;
  }
}

void WritePixels(SURFOBJ* so, LONG x0, LONG y, const ULONG* values, size_t count) {
  if (count == 0) return;
  BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta;
  const LONG_PTR x = x0;
  switch (so->iBitmapFormat) {
    case BMF_8BPP:
      for (size_t i = 0; i < count; ++i) row[x + static_cast<LONG_PTR>(i)] = static_cast<BYTE>(values[i]);
      return;
    case BMF_16BPP: {
      BYTE* p = row + 2 * x;
      for (size_t i = 0; i < count; ++i, p += 2) {
        p[0] = static_cast<BYTE>(values[i]);
        p[1] = static_cast<BYTE>(values[i] >> 8);
      }
      return;
    }
    case BMF_24BPP: {
      BYTE* p = row + 3 * x;
      for (size_t i = 0; i < count; ++i, p += 3) {
        p[0] = static_cast<BYTE>(values[i]);
        p[1] = static_cast<BYTE>(values[i] >> 8);
        p[2] = static_cast<BYTE>(values[i] >> 16);
      }
      return;
    }
    case BMF_32BPP: std::memcpy(row + 4 * x, values, count * 4); return;
    // Pixels that share bytes are merged one at a time, which keeps the neighbours just outside
    // the run.
    default:
      for (size_t i = 0; i < count; ++i) WritePixel(so, x0 + static_cast<LONG>(i), y, values[i]);
      return;
  }
}

// Fills from x0 up to but not including x1; an empty or reversed span does nothing.
void FillPixels(SURFOBJ* so, LONG x0, LONG x1, LONG y, ULONG value) {
  if (x0 >= x1) return;
  const ULONG bits = BitsPerPixel(so->iBitmapFormat);
  if (bits < 8) {
    for (LONG x = x0; x < x1; ++x) WritePixel(so, x, y, value);
    return;
  }
  // Whole-byte pixels: the first is written as one pixel, and the filled part is copied onto
  // the rest, doubling each time, so the row takes a few copies however long the span.
  const size_t bytes = bits / 8, total = static_cast<size_t>(x1 - x0) * bytes;
  WritePixel(so, x0, y, value);
  BYTE* start = static_cast<BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta + static_cast<LONG_PTR>(x0) * bytes;
  // The copy never overlaps its source and the last one is cut to what remains: 5 pixels of 3
  // bytes take copies of 3, 6 and 3 bytes after the first pixel, 15 in all.
  for (size_t filled = bytes; filled < total; filled *= 2) std::memcpy(start + filled, start, std::min(filled, total - filled));
}

// The plain pointer holds no reference, so it must not be used after the surface is deleted.
Surface* SurfaceFromHandle(HSURF handle) { return Surfaces().Find(reinterpret_cast<UINT_PTR>(handle)).get(); }

Surface* SurfaceFromObj(SURFOBJ* so) {
  if (!so) return nullptr;
  // The cast relies on the SURFOBJ being at the start of Surface. The result is handed out only if
  // the live mark shows that the SURFOBJ belongs to one.
  auto* surface = reinterpret_cast<Surface*>(so);
  return IsLive(so, kSurfaceTag) ? surface : nullptr;
}

// A SURFOBJ that is not one of the engine's, or has no palette set, gets the default for its
// format. The pointer must not be null, as the fallback reads the format from it.
std::shared_ptr<Palette> SurfacePalette(SURFOBJ* so) {
  Surface* surface = SurfaceFromObj(so);
  if (surface && surface->palette) return surface->palette;
  return Palette::DefaultFor(so->iBitmapFormat);
}

// An unknown handle is ignored. A null palette puts the surface back on the default of its format.
void SetSurfacePalette(HSURF handle, std::shared_ptr<Palette> palette) {
  if (Surface* surface = SurfaceFromHandle(handle)) surface->palette = std::move(palette);
}

}  // namespace winsim::ddi

using namespace winsim::ddi;

WINSIM_API HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  if (!DrawableFormat(iFormat) || sizl.cx <= 0 || sizl.cy <= 0 || sizl.cx > 0x10000 || sizl.cy > 0x10000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const LONG minimum = AlignedStride(iFormat, sizl.cx);
  // The caller's row width when it gives one, whoever allocates the bits.
  LONG stride = lWidth ? lWidth : minimum;
  // Only the size of the width matters; the row direction comes from BMF_TOPDOWN alone.
  if (stride < 0) stride = -stride;
  // A given width must hold the pixels but need not be a multiple of four: 10 pixels at 1 bit need
  // (10 + 7) / 8 = 2 bytes, although the default would be 4.
  if (stride < (static_cast<LONGLONG>(sizl.cx) * BitsPerPixel(iFormat) + 7) / 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const ULONGLONG size = static_cast<ULONGLONG>(stride) * static_cast<ULONGLONG>(sizl.cy);
  // The limits on each side are not enough: 65536 by 65536 at 32 bits takes 2^34 bytes, more than
  // cjBits can state.
  if (size > std::numeric_limits<ULONG>::max()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto surface = std::make_shared<Surface>();
  BYTE* bits = static_cast<BYTE*>(pvBits);
  if (!bits) {
    if (fl & BMF_NOZEROINIT) {
      // The caller draws every pixel before it reads one, so the pixels are left as they come,
      // as the system leaves them. The bytes past each row's last whole pixel byte are cleared
      // still: no drawing reaches them, yet a row copied whole (into a print stream) carries them.
      surface->owned = std::make_unique_for_overwrite<BYTE[]>(static_cast<size_t>(size));
      // Rounded down, so a last byte only partly used is cleared too: 10 pixels at 1 bit give 1,
      // and bytes 1 to 3 of a 4-byte row are zeroed.
      const size_t drawn = static_cast<size_t>(sizl.cx) * BitsPerPixel(iFormat) / 8;
      if (drawn < static_cast<size_t>(stride))
        for (LONG row = 0; row < sizl.cy; ++row)
          std::memset(surface->owned.get() + static_cast<size_t>(row) * stride + drawn, 0, stride - drawn);
    } else {
      surface->owned = std::make_unique<BYTE[]>(static_cast<size_t>(size));  // zeroed
    }
    // owned is set only when the bits are allocated here; bits passed in stay the caller's to
    // free, after the surface is gone.
    bits = surface->owned.get();
  }
  SURFOBJ& so = surface->so;
  so.sizlBitmap = sizl;
  so.cjBits = static_cast<ULONG>(size);
  so.pvBits = bits;
  so.iBitmapFormat = iFormat;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = static_cast<USHORT>(fl & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE | BMF_USERMEM));
  // Bottom-up bitmaps start at their last row and step backwards.
  if (fl & BMF_TOPDOWN) {
    so.pvScan0 = bits;
    so.lDelta = stride;
  } else {
    // With 3 rows of 8 bytes, row 0 is at bits + 16 and row 2 at bits + 0.
    so.pvScan0 = bits + static_cast<size_t>(size) - stride;
    so.lDelta = -stride;
  }
  so.iUniq = NextUniq()++;
  auto handle = Surfaces().Insert(surface);
  // The handle exists only once the table has taken the surface, so it is filled in last.
  so.hsurf = reinterpret_cast<HSURF>(handle);
  return reinterpret_cast<HBITMAP>(handle);
}

// Makes a surface without engine bits, which the driver knows by dhsurf. Nothing is allocated for
// pixels, so no upper limit on the size is needed.
WINSIM_API HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  if (!DrawableFormat(iFormatCompat) || sizl.cx <= 0 || sizl.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_shared<Surface>();
  surface->so.dhsurf = dhsurf;
  surface->so.sizlBitmap = sizl;
  surface->so.iBitmapFormat = iFormatCompat;
  surface->so.iType = STYPE_DEVICE;
  surface->so.iUniq = NextUniq()++;
  auto handle = Surfaces().Insert(surface);
  surface->so.hsurf = reinterpret_cast<HSURF>(handle);
  return reinterpret_cast<HSURF>(handle);
}

// An hdev for which no device is found is still recorded with its hooks, and the call succeeds.
WINSIM_API BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  Surface* surface = SurfaceFromHandle(hsurf);
  if (!surface || !hdev) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  surface->so.hdev = hdev;
  surface->hooks = flHooks;
  // The surface takes the PDEV and the default palette of the device behind the hdev.
  if (auto device = FindDevice(hdev)) {
    surface->so.dhpdev = device->dhpdev;
    // Replaces a palette set earlier; a device without one leaves it alone.
    if (device->palette) surface->palette = device->palette;
  }
  return TRUE;
}

WINSIM_API BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf) {
  Surface* surface = SurfaceFromHandle(hsurf);
  // Banding applies to engine bitmaps only, so a device surface is refused.
  if (!surface || surface->so.iType != STYPE_BITMAP) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  surface->banding = true;
  return TRUE;
}

// Drops the table's reference. A SURFOBJ from EngLockSurface does not keep the surface alive, so
// finish with it before this call. An unknown or already removed handle fails.
WINSIM_API BOOL APIENTRY EngDeleteSurface(HSURF hsurf) {
  if (!Surfaces().Remove(reinterpret_cast<UINT_PTR>(hsurf))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// Locking counts nothing and only looks the handle up, which is why unlocking has nothing to undo.
WINSIM_API SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf) {
  Surface* surface = SurfaceFromHandle(hsurf);
  return surface ? &surface->so : nullptr;
}

WINSIM_API void APIENTRY EngUnlockSurface(SURFOBJ*) {}

// iColor is a pixel value in the surface's own format, written without translation. A surface
// without bits is refused.
WINSIM_API BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
  if (!pso || !pso->pvScan0 || !prcl) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The rectangle is cut to the surface: columns -5 to 3 fill 0, 1 and 2. One that lies wholly
  // outside writes nothing and still succeeds.
  const LONG right = std::min(prcl->right, pso->sizlBitmap.cx), bottom = std::min(prcl->bottom, pso->sizlBitmap.cy);
  for (LONG y = std::max(prcl->top, 0); y < bottom; ++y)
    for (LONG x = std::max(prcl->left, 0); x < right; ++x) WritePixel(pso, x, y, iColor);
  return TRUE;
}
