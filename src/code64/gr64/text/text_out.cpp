// DrvTextOut: the clip, the opaque rectangle, the foreground state and the font metrics of a
// text call, then one of the three text methods, then the underline and strike-out rectangles.
#include <cstring>

#include "dlist/records.h"
#include "draw/state_send.h"
#include "entry/gr_entries.h"
#include "pdev/pdev.h"
#include "text/text_call.h"
#include "text/text_math.h"

namespace zema::gr {
namespace {

// A product of a transform term and a font value in whole pixels: scaled by 10, then rounded.
std::int32_t Scaled(float term, std::int32_t value) {
  // The sum is 64-bit because MathScaleFloat may return INT32_MAX, to which 5 could not be added
  // in 32 bits.
  const std::int64_t p = MathScaleFloat(term, value * 10);
  return static_cast<std::int32_t>((p + 5) / 10);
}

bool SendOpaque(Pdev* pdev, RECTL* rect, BRUSHOBJ* brush, BRUSHOBJ* fore, POINTL* origin, MIX mix) {
  // A missing brush or an empty rectangle counts as success, with nothing sent.
  if (!brush || !rect || rect->right == rect->left || rect->bottom == rect->top) return true;
  BrushState* state = GrBrushToState(pdev, brush, origin);
  ColorState colors{GrBkModeOfMix(mix), 0xFFFFFF, 0, 0, 0, 2, 0};
  if (!GrIsPattern(brush)) {
    colors.fore = brush->iSolidColor;
  } else if (state) {
    colors.fore = state->fore;
    colors.back = state->back;
    colors.two_colors = 1;
  } else {
    // A pattern brush without a state does not fail the call here; the rectangle goes out with
    // white as its foreground. SendForeground, by contrast, fails without a state.
    colors.fore = 0xFFFFFF;
    colors.two_colors = 1;
  }
  colors.host_icm = fore && (fore->flColorType & BR_HOST_ICM) ? 1 : 0;
  if (!GrSendColors(pdev, colors) || !GrSendBkMode(pdev, colors.bk_mode) ||
      !GrSendRop(pdev, GrRop2ToRop3(mix & 0xFF)))
    return false;
  return DListPutRectFill(&pdev->channel, *rect, *rect, 1) != nullptr;
}

bool SendForeground(Pdev* pdev, BRUSHOBJ* fore, POINTL* origin, MIX mix) {
  BrushState* state = GrBrushToState(pdev, fore, origin);
  // The text cannot be drawn without its brush, so a missing state ends the call. The test also
  // protects the pattern branch below, which reads the state.
  if (!state || !GrSendBrush(pdev, state)) return false;
  ColorState colors{GrBkModeOfMix(mix), 0xFFFFFF, fore->iSolidColor, 0, 0, 2, 0};
  if (GrIsPattern(fore)) {
    colors.fore = state->fore;
    colors.back = state->back;
    colors.two_colors = 1;
  }
  colors.host_icm = (fore->flColorType & BR_HOST_ICM) ? 1 : 0;
  return GrSendColors(pdev, colors) && GrSendBkMode(pdev, colors.bk_mode) &&
         GrSendRop(pdev, GrRop2ToRop3(mix & 0xFF));
}

}  // namespace

BOOL APIENTRY DrvTextOut(SURFOBJ* so, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                         BRUSHOBJ* fore, BRUSHOBJ* opaque_brush, POINTL* origin, MIX mix) {
  Pdev* pdev = so ? PdevFromSurface(so) : nullptr;
  const IFIMETRICS* ifi = font ? FONTOBJ_pifi(font) : nullptr;
  if (!so || !string || !font || !PdevIsValid(pdev) || !ifi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Reports success without drawing, so GDI sees the text as handled.
  if (pdev->hidden_func18) return TRUE;
  if (pdev->flags & kPdevWriteError) return FALSE;
  // In raster mode GDI draws the text itself and none of the records below are written. A null
  // origin is replaced by a zero point.
  if (pdev->raster_mode) {
    POINTL zero{0, 0};
    return EngTextOut(so, string, font, clip, extra, opaque, fore, opaque_brush, origin ? origin : &zero, mix);
  }
  // Only a negative result is a failure; zero and positive results continue.
  if (GrSendClip(pdev, clip) < 0) return FALSE;
  if (!SendOpaque(pdev, opaque, opaque_brush, fore, origin, mix)) return FALSE;
  // This must follow the opaque rectangle, which sets colours, background mode and raster
  // operation for itself. The glyphs and the underline rectangles need the text's own values.
  if (!SendForeground(pdev, fore, origin, mix)) return FALSE;

  TextCall call{};
  call.pdev = pdev;
  call.string = string;
  call.font = font;
  call.clip = clip;
  call.ifi = ifi;
  call.xform_object = FONTOBJ_pxoGetXform(font);
  if (!call.xform_object) return FALSE;
  XFORMOBJ_iGetXform(call.xform_object, &call.xform);
  const XFORML& m = call.xform;
  const std::int32_t em = ifi->fwdUnitsPerEm;
  // Em sizes are lengths of transformed vectors, so they hold at any rotation. With 2048 units,
  // eM11 0.03 and eM12 0.04, the parts are 61 and 82 pixels and the width is 103, as MathHypot
  // rounds up.
  call.em_width = MathHypot(Scaled(m.eM11, em), Scaled(m.eM12, em));
  call.em_height = MathHypot(Scaled(m.eM21, em), Scaled(m.eM22, em));
  call.ascent = MathHypot(Scaled(m.eM21, ifi->fwdWinAscender), Scaled(m.eM22, ifi->fwdWinAscender));
  call.descent = MathHypot(Scaled(m.eM21, ifi->fwdWinDescender), Scaled(m.eM22, ifi->fwdWinDescender));

  bool sent;
  std::u16string device;
  // The order sets the priority: a device font pair wins over the other methods, and download is
  // used when no other condition holds.
  if (TextFindDeviceSubstitute(call, &device))
    sent = TextOutDeviceFont(call, device);
  else if (pdev->hidden2_func25 == 1)
    sent = TextOutSubstitute(call);
  else if (pdev->print_method == 5 || pdev->print_method7 || pdev->api_use)
    sent = TextOutOutlines(call);
  else
    sent = TextOutDownload(call);
  if (!sent) return FALSE;

  // The array has no count; it ends at the first rectangle with no width or no height. A null
  // pointer means there are none.
  for (RECTL* r = extra; r && r->right != r->left && r->bottom != r->top; ++r)
    if (!DListPutRectFill(&pdev->channel, *r, *r, 1)) return FALSE;
  return TRUE;
}

}  // namespace zema::gr
