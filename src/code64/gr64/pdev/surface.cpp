// The instance's surface: a band bitmap that GDI renders into in raster mode, or a device
// surface with drawing hooks in vector mode; and the banding calls that send each band.
#include <algorithm>
#include <cstring>

#include "dlist/records.h"
#include "draw/blit.h"
#include "draw/state_send.h"
#include "entry/gr_entries.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

constexpr FLONG kRasterHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT;
constexpr FLONG kVectorHooksSmall =
    kRasterHooks | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH | HOOK_COPYBITS;
constexpr FLONG kVectorHooks = kVectorHooksSmall | HOOK_STRETCHBLTROP;
constexpr std::uint32_t kBandBytes = 307200;

void FillWhite(SURFOBJ* so) {
  if (so && so->pvBits) std::memset(so->pvBits, 0xFF, so->cjBits);
}

// Rows `rows` of the band white again; the others were found white when it was sent.
void FillWhiteRows(SURFOBJ* so, const RowSpan& rows) {
  if (!so || !so->pvBits || rows.first >= rows.last) return;
  if (so->lDelta < 0 || rows.first < 0 || rows.last > so->sizlBitmap.cy) return FillWhite(so);
  auto* bits = static_cast<std::uint8_t*>(so->pvScan0);
  std::memset(bits + static_cast<std::size_t>(rows.first) * so->lDelta, 0xFF,
              static_cast<std::size_t>(rows.last - rows.first) * so->lDelta);
}

}  // namespace

LONG BandHeight(std::uint32_t page_width, std::int32_t page_height) {
  const std::uint32_t row_bytes = (page_width + 31) / 32 * 4;
  if (row_bytes == 0) return 0;
  const std::int64_t rows = (std::int64_t{kBandBytes} / row_bytes / 32 + 1) * 32;
  return static_cast<LONG>(std::min<std::int64_t>(rows, page_height));
}

HSURF APIENTRY DrvEnableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (!PdevCheck(pdev)) return nullptr;
  const ULONG format = PdevIsOneBit(pdev) ? BMF_1BPP : BMF_24BPP;
  HSURF surface = nullptr;
  if (pdev->raster_mode) {
    if (pdev->page_width == 0 || pdev->page_height <= 0) return nullptr;
    SIZEL size{static_cast<LONG>(pdev->page_width), BandHeight(pdev->page_width, pdev->page_height)};
    if (pdev->whole_page_bitmap) size = {pdev->printable_size[0], pdev->printable_size[1]};
    const LONG stride = static_cast<LONG>((std::int64_t{size.cx} * (format == BMF_1BPP ? 1 : 24) + 31) / 32 * 4);
    surface = reinterpret_cast<HSURF>(EngCreateBitmap(size, stride, format, BMF_TOPDOWN, nullptr));
    if (!surface) return nullptr;
    if (!pdev->whole_page_bitmap) EngMarkBandingSurface(surface);
  } else {
    const SIZEL size{pdev->printable_size[0], pdev->printable_size[1]};
    surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, format);
    if (!surface) return nullptr;
  }
  const FLONG hooks = pdev->raster_mode ? kRasterHooks : pdev->hidden_func5 ? kVectorHooksSmall : kVectorHooks;
  if (!EngAssociateSurface(surface, pdev->engine_device, hooks)) {
    EngDeleteSurface(surface);
    return nullptr;
  }
  pdev->surface = surface;
  return surface;
}

void APIENTRY DrvDisableSurface(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<Pdev*>(dhpdev);
  if (!PdevCheck(pdev)) return;
  if (pdev->surface) EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
}

BOOL APIENTRY DrvStartBanding(SURFOBJ* so, POINTL* origin) {
  Pdev* pdev = PdevFromSurface(so);
  if (!PdevCheck(pdev) || !origin) return FALSE;
  // With EMF spooling GDI may band a page it never started: the first band starts it.
  if (pdev->emf_spool && pdev->start_page_called == 0 && !DrvStartPage(so)) return FALSE;
  pdev->start_page_called = 0;
  pdev->band[0] = pdev->band[1] = pdev->band[2] = 0;
  *origin = {0, 0};
  if (GrSendClip(pdev, nullptr) < 0 || !GrSendRop(pdev, 0xCC)) return FALSE;
  FillWhite(so);
  return TRUE;
}

BOOL APIENTRY DrvNextBand(SURFOBJ* so, POINTL* origin) {
  Pdev* pdev = PdevFromSurface(so);
  if (!PdevCheck(pdev) || !origin) return FALSE;
  ++pdev->band[2];
  const LONG x = pdev->band[0], y = pdev->band[1];
  const LONG width = so->sizlBitmap.cx, height = so->sizlBitmap.cy;
  const bool last = pdev->page_height < y + height;
  *origin = last ? POINTL{-1, -1} : POINTL{x, y + height};
  RECTL target{x, y, x + width, y + height};
  RECTL source{0, 0, width, height};
  // The band ends whatever its sending gave: a write error is kept in the flags.
  RowSpan drawn{0, height};
  GrBitmapBlit(pdev, nullptr, so, nullptr, nullptr, &target, &source, nullptr, nullptr, 0xCCCC, 0, &drawn);
  FillWhiteRows(so, drawn);
  pdev->band[0] = origin->x;
  pdev->band[1] = origin->y;
  return last ? DrvSendPage(so) : TRUE;
}

}  // namespace zema::gr
