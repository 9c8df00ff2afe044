// The path entry points of the device surface: in vector mode each stroked, filled or stroked and
// filled path becomes its line, brush, colour and clip state records and a path record; a very
// large path (with the large-path switch on) goes to the engine, and so does everything in raster
// mode, where the engine draws into the band.
#include "draw/line_state.h"
#include "draw/path_record.h"
#include "draw/state_send.h"
#include "entry/gr_entries.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

constexpr BOOL kDdiError = static_cast<BOOL>(DDI_ERROR);

// The common start: -1 fails (DDI_ERROR for an invalid instance), 0 answers without drawing, 1
// draws; `answer` holds what a caller that does not draw returns.
int PathStart(Pdev* pdev, BOOL* answer) {
  if (!PdevCheck(pdev)) {
    *answer = kDdiError;
    return -1;
  }
  if (pdev->hidden_func18) {
    *answer = TRUE;
    return 0;
  }
  if (pdev->flags & kPdevWriteError) {
    *answer = FALSE;
    return -1;
  }
  return 1;
}

// The brush sent as the drawing's brush; false with ERROR_NOT_ENOUGH_MEMORY.
BrushState* SendBrush(Pdev* pdev, BRUSHOBJ* brush, POINTL* origin) {
  BrushState* state = GrBrushToState(pdev, brush, origin);
  if (!state || !GrSendBrush(pdev, state)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return state;
}

// Background mode, raster operation of the mix's foreground and clip; false when one failed.
bool SendMixAndClip(Pdev* pdev, MIX mix, std::uint8_t bk_mode, CLIPOBJ* clip) {
  return GrSendBkMode(pdev, bk_mode) && GrSendRop(pdev, GrRop2ToRop3(mix & 0xFF)) && GrSendClip(pdev, clip) >= 0;
}

BOOL PutPath(Pdev* pdev, PATHOBJ* path, std::uint8_t kind) { return DListPutPath(pdev, path, kind) ? TRUE : FALSE; }

std::uint8_t FillKind(FLONG options, std::uint8_t alternate) {
  return static_cast<std::uint8_t>(options & FP_WINDINGMODE ? alternate + 1 : alternate);
}

}  // namespace

BOOL APIENTRY DrvStrokePath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                            POINTL* brush_origin, LINEATTRS* line, MIX mix) {
  Pdev* pdev = PdevFromSurface(so);
  BOOL answer = FALSE;
  if (PathStart(pdev, &answer) <= 0) return answer;
  if (pdev->raster_mode) return EngStrokePath(so, path, clip, xform, brush, brush_origin, line, mix);
  if (!brush || GrIsPattern(brush) || !path) return FALSE;
  LineState state;
  bool geometric = false;
  if (!GrLineAttrsToState(pdev, line, brush->iSolidColor, xform, &state, &geometric) || !GrSendLineAttrs(pdev, state))
    return FALSE;
  BrushState* pen = SendBrush(pdev, brush, brush_origin);
  if (!pen) return kDdiError;
  if (!SendMixAndClip(pdev, mix, GrBkModeOfMix(mix), clip)) return FALSE;
  const ColorState colors{GrBkModeOfMix(mix), 0xFFFFFF, brush->iSolidColor, 0, 0, 1, pen->host_icm};
  if (!GrSendColors(pdev, colors)) return FALSE;
  if (GrPathIsSmall(pdev, path) || !geometric) return PutPath(pdev, path, kPathStroke);
  return EngStrokePath(so, path, clip, xform, brush, brush_origin, line, mix);
}

BOOL APIENTRY DrvFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brush_origin, MIX mix,
                          FLONG options) {
  Pdev* pdev = PdevFromSurface(so);
  BOOL answer = FALSE;
  if (PathStart(pdev, &answer) <= 0) return answer;
  if (pdev->raster_mode) return EngFillPath(so, path, clip, brush, brush_origin, mix, options);
  if (!path) return FALSE;
  BrushState* fill = SendBrush(pdev, brush, brush_origin);
  if (!fill) return kDdiError;
  const ColorState colors{GrBkModeOfMix(mix), fill->back, fill->fore, 0, 0, 0, fill->host_icm};
  if (!GrSendColors(pdev, colors)) return FALSE;
  // A pattern bitmap paints its background too, whatever the mix says.
  if (!SendMixAndClip(pdev, mix, fill->kind == 3 ? 2 : GrBkModeOfMix(mix), clip)) return FALSE;
  if (GrPathIsSmall(pdev, path)) return PutPath(pdev, path, FillKind(options, kPathFillAlternate));
  return EngFillPath(so, path, clip, brush, brush_origin, mix, options);
}

BOOL APIENTRY DrvStrokeAndFillPath(SURFOBJ* so, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* stroke,
                                   LINEATTRS* line, BRUSHOBJ* fill, POINTL* brush_origin, MIX mix, FLONG options) {
  Pdev* pdev = PdevFromSurface(so);
  BOOL answer = FALSE;
  if (PathStart(pdev, &answer) <= 0) return answer;
  if (pdev->raster_mode)
    return EngStrokeAndFillPath(so, path, clip, xform, stroke, line, fill, brush_origin, mix, options);
  if (!path || !stroke) return FALSE;
  auto fill_then_stroke = [&] {
    return DrvFillPath(so, path, clip, fill, brush_origin, mix, options) == TRUE &&
                   DrvStrokePath(so, path, clip, xform, stroke, brush_origin, line, mix) == TRUE
               ? TRUE
               : FALSE;
  };
  if (GrIsPattern(fill) || GrIsPattern(stroke)) return fill_then_stroke();
  LineState state;
  bool geometric = false;
  if (!GrLineAttrsToState(pdev, line, stroke->iSolidColor, xform, &state, &geometric)) return FALSE;
  const bool small = GrPathIsSmall(pdev, path);
  if (!small && !geometric) return fill_then_stroke();
  if (!GrSendLineAttrs(pdev, state)) return FALSE;
  BrushState* brush = SendBrush(pdev, fill, brush_origin);
  if (!brush) return kDdiError;
  if (!SendMixAndClip(pdev, mix, brush->kind == 3 ? 2 : GrBkModeOfMix(mix), clip)) return FALSE;
  const ColorState colors{GrBkModeOfMix(mix), brush->back, brush->fore, stroke->iSolidColor, 1, 3, brush->host_icm};
  if (!GrSendColors(pdev, colors)) return FALSE;
  if (small) return PutPath(pdev, path, FillKind(options, kPathStrokeFillAlternate));
  return EngStrokeAndFillPath(so, path, clip, xform, stroke, line, fill, brush_origin, mix, options);
}

}  // namespace zema::gr
