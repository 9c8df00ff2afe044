// The bitmap and rectangle entry points of the device surface: in raster mode the engine draws
// into the band; in vector mode they become state, bitmap and rectangle records.
#include "dlist/records.h"
#include "draw/blit.h"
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

BOOL Fill(Pdev* pdev, CLIPOBJ* clip, RECTL* target, BRUSHOBJ* brush, POINTL* brush_origin, ROP4 rop4) {
  const std::uint8_t low = static_cast<std::uint8_t>(rop4);
  BrushState* state = nullptr;
  if (low == 0x00 || low == 0xFF || (low == 0x55 && !brush)) {
    state = &pdev->solid_brush;
    *state = BrushState{};
    state->fore = low == 0x00 ? 0 : 0xFFFFFF;
    state->back = 0xFFFFFF;
  } else {
    state = GrBrushToState(pdev, brush, brush_origin);
  }
  if (!GrSendBrush(pdev, state)) return FALSE;
  const std::uint32_t mix = GrRop4ToMix(rop4);
  const std::uint8_t bk_mode = ((mix >> 8) & 0xFF) == 11 ? 1 : 2;
  const ColorState colors{bk_mode, state->back, state->fore, 0, 0, 0, state->host_icm};
  if (!GrSendColors(pdev, colors) || !GrSendBkMode(pdev, bk_mode) || !GrSendRop(pdev, GrRop2ToRop3(mix & 0xFF)))
    return FALSE;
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
    const POINTL from = source_point ? *source_point : POINTL{0, 0};
    RECTL source_rect{from.x, from.y, from.x + (target_rect->right - target_rect->left),
                      from.y + (target_rect->bottom - target_rect->top)};
    return GrBitmapBlit(pdev, xlate, source, nullptr, brush_origin, target_rect, &source_rect, mask, mask_point, rop4,
                        rop4 == 0xCCCC ? 0 : 0x80);
  }
  return Fill(pdev, clip, target_rect, brush, brush_origin, rop4);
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
  const POINTL from = source_point ? *source_point : POINTL{0, 0};
  RECTL source_rect{from.x, from.y, from.x + (target_rect->right - target_rect->left),
                    from.y + (target_rect->bottom - target_rect->top)};
  return GrBitmapBlit(pdev, xlate, source, nullptr, nullptr, target_rect, &source_rect, nullptr, nullptr, 0xCCCC, 0);
}

ULONG APIENTRY DrvDitherColor(DHPDEV dhpdev, ULONG, ULONG, ULONG*) {
  if (!PdevCheck(reinterpret_cast<Pdev*>(dhpdev))) return 0;
  return 2;  // DCR_HALFTONE: every colour is halftoned
}

BOOL APIENTRY DrvQueryDeviceSupport(SURFOBJ*, XLATEOBJ*, XFORMOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return TRUE; }

BOOL APIENTRY DrvDrawNothing() { return TRUE; }

}  // namespace zema::gr
