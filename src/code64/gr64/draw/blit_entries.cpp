// The bitmap and rectangle entry points of the device surface: in raster mode the engine draws
// into the band; in vector mode they become state, bitmap and rectangle records.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "dlist/records.h"
#include "draw/blit.h"
#include "draw/blit_cut.h"
#include "draw/path_record.h"
#include "draw/state_send.h"
#include "entry/gr_entries.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

// The start every drawing entry shares: draw on, answer TRUE without drawing, or fail.
enum class Start { Draw, Done, Fail };

Start DrawStart(Pdev* pdev) {
  if (!PdevCheck(pdev)) return Start::Fail;
  if (pdev->hidden_func18) return Start::Done;  // drawing switched off: accept and draw nothing
  if (pdev->flags & kPdevWriteError) return Start::Fail;
  return Start::Draw;
}

BOOL Answer(Start start) { return start == Start::Done ? TRUE : FALSE; }

std::uint8_t BkModeOf(ROP4 rop4) { return ((rop4 >> 8) & 0xFF) == 0xAA ? 1 : 2; }

std::uint8_t RopByteOf(ROP4 rop4, SURFOBJ* mask) {
  return rop4 == 0xCCAA && !mask ? 0xCC : static_cast<std::uint8_t>(rop4);
}

bool IsPlainBitmap(SURFOBJ* so) { return so && so->iType == STYPE_BITMAP; }

// Colours of a bitmap drawing call: the brush's (which is sent first), or white without one.
bool BitmapColors(Pdev* pdev, BRUSHOBJ* brush, POINTL* origin, std::uint8_t bk_mode, ColorState* colors) {
  *colors = ColorState{bk_mode, 0xFFFFFF, 0xFFFFFF, 0, 0, 4, 0};
  BrushState* state = brush ? GrBrushToState(pdev, brush, origin) : nullptr;
  if (!state) return true;
  if (!GrSendBrush(pdev, state)) return false;
  colors->fore = state->fore;
  colors->back = state->back;
  colors->host_icm = state->host_icm;
  return true;
}

// The raster operation that combines a source with the destination as `rop3` combines the
// pattern with it: each pattern bit takes the place of the source bit.
std::uint8_t PatternAsSource(std::uint8_t rop3) {
  std::uint8_t out = 0;
  for (int index = 0; index < 8; ++index) {
    const int s = (index >> 1) & 1, d = index & 1;
    if (rop3 >> ((s << 2) | d) & 1) out = static_cast<std::uint8_t>(out | 1 << index);
  }
  return out;
}

// A brush the instance cannot realize (hatches and pattern bitmaps, until brushes are built):
// the engine paints the pattern into a work bitmap of the surface's format, a strip of about
// 1 MiB at a time, and each strip goes out as a bitmap record under the raster operation with
// the bitmap in place of the pattern.
BOOL FillThroughEngine(Pdev* pdev, SURFOBJ* surface, CLIPOBJ* clip, const RECTL& target, BRUSHOBJ* brush,
                       POINTL* brush_origin, std::uint8_t rop3) {
  RECTL area{std::max({std::min(target.left, target.right), LONG{0}}),
             std::max({std::min(target.top, target.bottom), LONG{0}}),
             std::min<LONG>(std::max(target.left, target.right), surface->sizlBitmap.cx),
             std::min<LONG>(std::max(target.top, target.bottom), surface->sizlBitmap.cy)};
  if (clip && clip->iDComplexity != DC_TRIVIAL) {
    area.left = std::max(area.left, clip->rclBounds.left);
    area.top = std::max(area.top, clip->rclBounds.top);
    area.right = std::min(area.right, clip->rclBounds.right);
    area.bottom = std::min(area.bottom, clip->rclBounds.bottom);
  }
  if (area.left >= area.right || area.top >= area.bottom) return TRUE;
  const std::uint8_t source_rop = PatternAsSource(rop3);
  if (!GrSendBkMode(pdev, 2) || !GrSendRop(pdev, source_rop) || GrSendClip(pdev, clip) < 0) return FALSE;
  const ULONG format = surface->iBitmapFormat == BMF_1BPP ? BMF_1BPP : BMF_24BPP;
  const LONG width = area.right - area.left;
  const LONG strip = std::max<LONG>(1, static_cast<LONG>(0x100000 / std::max<std::uint32_t>(1, GrBitmapRowBytes(format, width))));
  for (LONG top = area.top; top < area.bottom; top += strip) {
    const LONG rows = std::min(strip, area.bottom - top);
    HSURF handle = nullptr;
    SURFOBJ* work = GrCreateWorkBitmap(pdev, &handle, width, rows, format);
    if (!work) return FALSE;
    RECTL all{0, 0, width, rows};
    const POINTL at = brush_origin ? *brush_origin : POINTL{0, 0};
    auto shifted = [](LONG v, LONG by) {
      return static_cast<LONG>(std::clamp<std::int64_t>(std::int64_t{v} - by, INT32_MIN, INT32_MAX));
    };
    POINTL origin{shifted(at.x, area.left), shifted(at.y, top)};
    RECTL dest{area.left, top, area.right, top + rows};
    const BOOL ok = EngBitBlt(work, nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, brush, &origin, 0xF0F0) &&
                    GrBitmapBlit(pdev, nullptr, work, nullptr, nullptr, &dest, &all, nullptr, nullptr, 0xCCCC,
                                 source_rop == 0xCC ? 0 : 0x80);
    GrDeleteWorkBitmap(work, handle);
    if (!ok) return FALSE;
  }
  return TRUE;
}

// With the large-path switch on, a fill through a clip region whose outline is too large for
// the display list goes out as the region's spans over the target instead, with no clip active.
// False when the fill is left to the clip and rectangle records.
bool FillAsClipSpans(Pdev* pdev, CLIPOBJ* clip, const RECTL& target) {
  if (!pdev->hidden2_func11 || !clip || clip->iDComplexity != DC_COMPLEX) return false;
  PATHOBJ* outline = CLIPOBJ_ppoGetPath(clip);
  const bool large = outline && !GrPathIsSmall(pdev, outline);
  if (outline) EngDeletePath(outline);
  if (!large || GrSendClip(pdev, nullptr) < 0) return false;
  return GrPutClipSpans(pdev, clip, target);
}

BOOL Fill(Pdev* pdev, SURFOBJ* surface, CLIPOBJ* clip, RECTL* target, BRUSHOBJ* brush, POINTL* brush_origin,
          ROP4 rop4) {
  const std::uint8_t low = static_cast<std::uint8_t>(rop4);
  BrushState* state = nullptr;
  if (low == 0x00 || low == 0xFF || (low == 0x55 && !brush)) {
    state = &pdev->solid_brush;
    *state = BrushState{};
    state->fore = low == 0x00 ? 0 : 0xFFFFFF;
    state->back = 0xFFFFFF;
  } else {
    state = GrBrushToState(pdev, brush, brush_origin);
    if (!state && brush) return FillThroughEngine(pdev, surface, clip, *target, brush, brush_origin, low);
  }
  if (!GrSendBrush(pdev, state)) return FALSE;
  const std::uint32_t mix = GrRop4ToMix(rop4);
  const std::uint8_t bk_mode = ((mix >> 8) & 0xFF) == 11 ? 1 : 2;
  const ColorState colors{bk_mode, state->back, state->fore, 0, 0, 0, state->host_icm};
  if (!GrSendColors(pdev, colors) || !GrSendBkMode(pdev, bk_mode) || !GrSendRop(pdev, GrRop2ToRop3(mix & 0xFF)))
    return FALSE;
  if (FillAsClipSpans(pdev, clip, *target)) return TRUE;
  if (GrSendClip(pdev, clip) < 0) return FALSE;
  return DListPutRectFill(&pdev->channel, *target, *target, 1) ? TRUE : FALSE;
}

}  // namespace

BOOL APIENTRY DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                        RECTL* target_rect, POINTL* source_point, POINTL* mask_point, BRUSHOBJ* brush,
                        POINTL* brush_origin, ROP4 rop4) {
  Pdev* pdev = PdevFromSurface(target);
  if (const Start start = DrawStart(pdev); start != Start::Draw) return Answer(start);
  if (pdev->raster_mode)
    return EngBitBlt(target, source, mask, clip, xlate, target_rect, source_point, mask_point, brush, brush_origin, rop4);
  if (rop4 == 0xAAAA) return TRUE;
  if (!target_rect) return FALSE;
  const std::uint8_t low = static_cast<std::uint8_t>(rop4);
  if (source && low != 0x00 && low != 0xFF) {
    ColorState colors;
    if (!BitmapColors(pdev, brush, brush_origin, BkModeOf(rop4), &colors) || !GrSendBkMode(pdev, BkModeOf(rop4)) ||
        !GrSendRop(pdev, RopByteOf(rop4, mask)) || !GrSendColors(pdev, colors))
      return FALSE;
    if (GrSendClip(pdev, clip) < 0) return FALSE;
    RECTL target_cut = *target_rect, source_rect;
    if (!GrCutCopy(source, &target_cut, source_point, &source_rect)) return TRUE;
    return GrBitmapBlit(pdev, xlate, source, nullptr, brush_origin, &target_cut, &source_rect, mask, mask_point, rop4,
                        rop4 == 0xCCCC ? 0 : 0x80);
  }
  return Fill(pdev, target, clip, target_rect, brush, brush_origin, rop4);
}

BOOL APIENTRY DrvStretchBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                            COLORADJUSTMENT* adjustment, POINTL* halftone_origin, RECTL* target_rect,
                            RECTL* source_rect, POINTL* mask_point, ULONG mode) {
  Pdev* pdev = PdevFromSurface(target);
  if (const Start start = DrawStart(pdev); start != Start::Draw) return Answer(start);
  const bool mono_halftone = pdev->color_process == 1 && pdev->color == 1;
  if (pdev->raster_mode)
    return EngStretchBlt(target, source, mask, clip, xlate, adjustment, halftone_origin, target_rect, source_rect,
                         mask_point, mono_halftone ? HALFTONE : mode);
  if (!IsPlainBitmap(source)) return FALSE;
  if (pdev->hidden_func30 && mono_halftone) {
    static const COLORADJUSTMENT kDefaultAdjustment = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
    COLORADJUSTMENT fallback = kDefaultAdjustment;
    return EngStretchBlt(target, source, mask, clip, xlate, adjustment ? adjustment : &fallback, halftone_origin,
                         target_rect, source_rect, mask_point, HALFTONE);
  }
  if (GrSendClip(pdev, clip) < 0 || !GrSendRop(pdev, 0xCC)) return FALSE;
  return GrBitmapBlit(pdev, xlate, source, adjustment, halftone_origin, target_rect, source_rect, mask, mask_point,
                      mask ? 0xCCAA : 0xCCCC, 0);
}

BOOL APIENTRY DrvStretchBltROP(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                               COLORADJUSTMENT* adjustment, POINTL* halftone_origin, RECTL* target_rect,
                               RECTL* source_rect, POINTL* mask_point, ULONG, BRUSHOBJ* brush, DWORD rop4) {
  Pdev* pdev = PdevFromSurface(target);
  if (const Start start = DrawStart(pdev); start != Start::Draw) return Answer(start);
  if (!IsPlainBitmap(source)) return FALSE;
  ColorState colors;
  if (!GrSendBkMode(pdev, BkModeOf(rop4)) || !BitmapColors(pdev, brush, halftone_origin, BkModeOf(rop4), &colors) ||
      !GrSendColors(pdev, colors) || !GrSendRop(pdev, RopByteOf(rop4, mask)))
    return FALSE;
  if (GrSendClip(pdev, clip) < 0) return FALSE;
  return GrBitmapBlit(pdev, xlate, source, adjustment, halftone_origin, target_rect, source_rect, mask, mask_point, rop4,
                      0);
}

BOOL APIENTRY DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* target_rect,
                          POINTL* source_point) {
  if (!IsPlainBitmap(source)) return EngEraseSurface(target, target_rect, 0xFFFFFFFF);
  if (!target || target->iType != STYPE_DEVICE) return FALSE;
  Pdev* pdev = PdevFromSurface(target);
  if (const Start start = DrawStart(pdev); start != Start::Draw) return Answer(start);
  if (!target_rect || !GrSendRop(pdev, 0xCC) || GrSendClip(pdev, clip) < 0) return FALSE;
  RECTL target_cut = *target_rect, source_rect;
  if (!GrCutCopy(source, &target_cut, source_point, &source_rect)) return TRUE;
  return GrBitmapBlit(pdev, xlate, source, nullptr, nullptr, &target_cut, &source_rect, nullptr, nullptr, 0xCCCC, 0);
}

ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG, ULONG, ULONG*) {
  if (!PdevCheck(reinterpret_cast<Pdev*>(dhpdev))) return 0;
  return 2;  // DCR_HALFTONE: every colour is halftoned
}

BOOL APIENTRY DrvQueryDeviceSupport(SURFOBJ*, XLATEOBJ*, XFORMOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return TRUE; }

BOOL APIENTRY DrvDrawNothing() { return TRUE; }

}  // namespace zema::gr
