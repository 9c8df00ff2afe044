// Bitmaps, memory DCs and the bitmap device both they and window DCs draw through.
#include "gdi/bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ddi/engine.h"
#include "gdi/dib.h"
#include "winsim/errors.h"
#include "winsim/window.h"

namespace winsim::gdi {
namespace {

// The 1x1 monochrome bitmap a new memory DC starts with; it can never be deleted.
HGDIOBJ DefaultBitmap() {
  // Built once, on first use, and shared by all memory DCs. The stock mark is what lets
  // SelectBitmap accept it while other DCs hold it.
  static HGDIOBJ handle = [] {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_BITMAP;
    object->stock = true;
    object->bitmap = BitmapSurface::Create(1, 1, BMF_1BPP);
    return InsertObject(std::move(object));
  }();
  return handle;
}

HBITMAP NewBitmap(LONG width, LONG height, ULONG format) {
  auto surface = BitmapSurface::Create(width, height, format);
  if (!surface) return nullptr;
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_BITMAP;
  object->bitmap = std::move(surface);
  return static_cast<HBITMAP>(InsertObject(std::move(object)));
}

BitmapDevice* MemoryDevice(DeviceContext& dc) {
  // The cast gives null for any other kind of device, and the screen test leaves out window DCs,
  // which draw through the same class.
  auto* device = dynamic_cast<BitmapDevice*>(&dc.device());
  return device && !device->screen() ? device : nullptr;
}

}  // namespace

std::shared_ptr<BitmapSurface> BitmapSurface::Create(LONG width, LONG height, ULONG format, bool cleared) {
  // Top-down rows put row 0 at pvScan0, which CreateBitmap relies on when it copies the caller's
  // rows in order.
  const FLONG flags = cleared ? BMF_TOPDOWN : BMF_TOPDOWN | BMF_NOZEROINIT;
  // With no bits passed in, the engine allocates the pixels and chooses the row length itself;
  // code that walks rows must step by lDelta.
  HSURF handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{width, height}, 0, format, flags, nullptr));
  if (!handle) return nullptr;
  std::shared_ptr<BitmapSurface> surface(new BitmapSurface);
  surface->handle_ = handle;
  surface->so_ = EngLockSurface(handle);
  return surface;
}

BitmapSurface::~BitmapSurface() {
  if (handle_) EngDeleteSurface(handle_);
}

std::shared_ptr<BitmapSurface> FindBitmap(HGDIOBJ handle) {
  auto object = FindObject(handle, OBJ_BITMAP);
  return object ? object->bitmap : nullptr;
}

BOOL BitmapDevice::Draw(Operation op) {
  // The origin is the negated offset, because a surface position is the drawing position minus the
  // origin. With an offset of (8, 30) the origin is (-8, -30), and drawing at (0, 0) lands on
  // pixel (8, 30).
  Frame frame{bitmap_->so(), POINTL{-offset_.x, -offset_.y}, RECTL{0, 0, area_.cx, area_.cy}, this};
  return op(frame);
}

int BitmapDevice::DeviceCaps(int index) {
  // A memory DC answers for the screen it is compatible with, except for its depth.
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return width;
    case VERTRES: return height;
    // Multiplying before dividing keeps the precision in whole numbers: 1920 pixels give 1920 *
    // 254 / 960 = 508.
    case HORZSIZE: return width * 254 / 960;  // millimetres at 96 dots per inch
    case VERTSIZE: return height * 254 / 960;
    case BITSPIXEL: return static_cast<int>(winsim::ddi::BitsPerPixel(bitmap_->so()->iBitmapFormat));
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
  }
}

void BitmapDevice::Select(std::shared_ptr<BitmapSurface> bitmap) {
  // The size must be read before the move below, which leaves the parameter null.
  area_ = SIZEL{bitmap->width(), bitmap->height()};
  offset_ = POINTL{0, 0};
  bitmap_ = std::move(bitmap);
}

HGDIOBJ SelectBitmap(DeviceContext& dc, HGDIOBJ handle, const GdiObject& object) {
  BitmapDevice* device = MemoryDevice(dc);
  // Selecting the bitmap this DC already holds is allowed, and so is a stock bitmap held
  // elsewhere. Any other bitmap that is selected somewhere is refused, so two DCs never come to
  // share it through this call.
  if (!device || !object.bitmap || (handle != dc.state.bitmap && !object.stock && ObjectSelected(handle))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  device->Select(object.bitmap);
  // The device and the recorded handle change together: the device draws into the pixels, while
  // the state answers which handle is selected. The caller gets the previous handle to put back
  // later.
  return std::exchange(dc.state.bitmap, handle);
}

HDC CreateSurfaceDc(std::shared_ptr<BitmapSurface> pixels, POINTL offset, SIZEL area) {
  if (!pixels) return nullptr;
  // The final true marks the device as a window's, so MemoryDevice passes it over and SelectBitmap
  // refuses to replace its pixels.
  return InsertDc(std::make_shared<DeviceContext>(std::make_unique<BitmapDevice>(std::move(pixels), offset, area, true)));
}

}  // namespace winsim::gdi

using namespace winsim::gdi;

WINSIM_API HDC WINAPI CreateCompatibleDC(HDC hdc) {
  // A null DC is accepted. A given one is only checked for being valid; nothing is taken from it,
  // and the new DC starts the same way in either case.
  if (hdc && !FindDc(hdc)) return nullptr;
  auto initial = FindBitmap(DefaultBitmap());
  auto dc = std::make_shared<DeviceContext>(
      std::make_unique<BitmapDevice>(initial, POINTL{0, 0}, SIZEL{initial->width(), initial->height()}, false));
  dc->state.bitmap = DefaultBitmap();
  return InsertDc(std::move(dc));
}

WINSIM_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  if (cx < 0 || cy < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // An empty size gives the one-pixel monochrome bitmap; a memory DC's bitmaps take the format
  // of the one selected into it, everything else the screen's.
  if (cx == 0 || cy == 0) return NewBitmap(1, 1, BMF_1BPP);
  // A fresh memory DC still holds the default monochrome bitmap, so asking it for a compatible
  // bitmap gives one bit per pixel. Callers who want colour pass a window's DC.
  BitmapDevice* memory = MemoryDevice(*dc);
  return NewBitmap(cx, cy, memory ? memory->Surface()->iBitmapFormat : kScreenFormat);
}

WINSIM_API HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits) {
  // The range is tested before the cast, since narrowing to a WORD would turn 65568 into a
  // valid-looking 32.
  const ULONG format = nBitCount <= 32 ? FormatOf(static_cast<WORD>(nBitCount)) : 0;
  if (nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || !format) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HBITMAP handle = NewBitmap(nWidth, nHeight, format);
  if (handle && lpBits) {
    // The caller's rows are WORD-aligned, the engine's DWORD-aligned.
    SURFOBJ* so = FindBitmap(handle)->so();
    // Three pixels at 24 bits are 72 bits: the caller's rows are (72 + 15) / 16 * 2 = 10 bytes
    // apart, but only (72 + 7) / 8 = 9 bytes hold pixels. Copying just those leaves the padding on
    // both sides alone.
    const size_t row = (static_cast<size_t>(nWidth) * nBitCount + 15) / 16 * 2;
    const size_t used = (static_cast<size_t>(nWidth) * nBitCount + 7) / 8;
    for (LONG y = 0; y < nHeight; ++y)
      std::memcpy(static_cast<BYTE*>(so->pvScan0) + y * so->lDelta, static_cast<const BYTE*>(lpBits) + y * row, used);
  }
  return handle;
}

WINSIM_API int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv) {
  auto object = FindObject(h);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Answers the size of the object's structure, copying at most `c` bytes of it when asked to.
  auto answer = [&](const auto& value) {
    const int size = static_cast<int>(sizeof value);
    // A null buffer asks for the size alone, whatever `c` says. With a buffer, a small `c` gives a
    // cut-off structure and the count actually copied.
    if (!pv) return size;
    if (c <= 0) return 0;
    const int n = std::min(c, size);
    std::memcpy(pv, &value, static_cast<size_t>(n));
    return n;
  };
  switch (object->type) {
    case OBJ_FONT: return answer(object->font);
    case OBJ_PEN: {
      LOGPEN pen{object->pen.style, POINT{object->pen.width, 0}, object->pen.color};
      return answer(pen);
    }
    case OBJ_BRUSH: {
      LOGBRUSH brush{object->brush.style, object->brush.color, object->brush.hatch};
      return answer(brush);
    }
    // A palette answers with its number of entries as a WORD, not with the entries.
    case OBJ_PAL: return answer(static_cast<WORD>(object->palette.size()));
    case OBJ_BITMAP: {
      SURFOBJ* so = object->bitmap->so();
      const WORD bits = static_cast<WORD>(winsim::ddi::BitsPerPixel(so->iBitmapFormat));
      // The row length reported is the WORD-aligned one that CreateBitmap expects, not the
      // engine's lDelta: 10 monochrome pixels give (10 + 15) / 16 * 2 = 2 bytes. The bits pointer
      // stays null.
      BITMAP bitmap{0, so->sizlBitmap.cx, so->sizlBitmap.cy, static_cast<LONG>((so->sizlBitmap.cx * bits + 15) / 16 * 2), 1,
                    bits, nullptr};
      return answer(bitmap);
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return 0;
  }
}

WINSIM_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
  auto dc = FindDc(hdc);
  auto* device = dc ? dynamic_cast<BitmapDevice*>(&dc->device()) : nullptr;
  if (!device) return CLR_INVALID;
  RECT clip;
  const POINT at{x, y};
  // A point outside the clip box is refused even where the bitmap has a pixel, so a window DC does
  // not read beyond its visible part.
  if (GetClipBox(hdc, &clip) == ERROR || !PtInRect(&clip, at)) return CLR_INVALID;
  // Drawing coordinates to the bitmap's, the way the device's frames shift them.
  COLORREF color = CLR_INVALID;
  device->Draw([&](Frame& f) -> BOOL {
    const LONG sx = x - f.origin.x, sy = y - f.origin.y;
    // The bounds are checked again in surface coordinates, because ReadPixel is given a raw
    // position. Returning early leaves the colour at CLR_INVALID, which is then the answer.
    if (sx < 0 || sy < 0 || sx >= f.so->sizlBitmap.cx || sy >= f.so->sizlBitmap.cy) return FALSE;
    color = winsim::ddi::SurfacePalette(f.so)->ToRgb(winsim::ddi::ReadPixel(f.so, sx, sy));
    return TRUE;
  });
  return color;
}

WINSIM_API COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  const HBRUSH brush = CreateSolidBrush(color);
  const HGDIOBJ old = SelectObject(hdc, brush);
  const BOOL ok = PatBlt(hdc, x, y, 1, 1, PATCOPY);
  // The old brush goes back before the new one is deleted, so the DC is not left with a deleted
  // brush selected.
  SelectObject(hdc, old);
  DeleteObject(brush);
  // Success answers the colour asked for, not the one stored, so on a surface of fewer colours
  // GetPixel may answer another.
  return ok ? color : CLR_INVALID;
}
