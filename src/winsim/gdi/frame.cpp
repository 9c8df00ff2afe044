// Engine objects for a frame.
#include "gdi/frame.h"

namespace winsim::gdi {

// The DC's clip is cut to the frame's bounds before the shift to surface coordinates. With origin
// (0, 100), bounds of y 100 to 200 and a clip of y 90 to 150, the cut leaves 100 to 150 and the
// shift makes it 0 to 50. An absent clip leaves the whole frame visible, while a present but empty
// one hides everything.
std::unique_ptr<ddi::ClipObject> FrameClip(const Frame& f, const std::optional<ddi::Region>& clip) {
  ddi::Region visible(f.bounds);
  if (clip) visible = ddi::Region::Combine(*clip, visible, RGN_AND);
  return ddi::MakeClip(visible.Offset(-f.origin.x, -f.origin.y), RECTL{0, 0, f.so->sizlBitmap.cx, f.so->sizlBitmap.cy});
}

void MakeLineAttributes(const LogicalPen& pen, PenAttributes& out) {
  LINEATTRS& la = out.la;
  la = LINEATTRS{};
  la.eMiterLimit = 10;
  // Dash lengths of the cosmetic styles, in pixels.
  std::vector<LONG> dashes;
  switch (pen.style) {
    case PS_DASH: dashes = {18, 6}; break;
    case PS_DOT: dashes = {3, 3}; break;
    case PS_DASHDOT: dashes = {9, 6, 3, 6}; break;
    case PS_DASHDOTDOT: dashes = {9, 3, 3, 3, 3, 3}; break;
    case PS_ALTERNATE: la.fl |= LA_ALTERNATE; break;
    case PS_USERSTYLE:
      for (DWORD d : pen.user_style) dashes.push_back(static_cast<LONG>(d));
      break;
    default: break;
  }
  out.style.clear();
  for (LONG d : dashes) {
    FLOAT_LONG v;
    // FLOAT_LONG is a union, so the member written here must agree with the LA_GEOMETRIC flag set
    // below.
    if (pen.geometric)
      v.e = static_cast<FLOATL>(d);
    else
      v.l = d;
    out.style.push_back(v);
  }
  if (!out.style.empty()) {
    la.fl |= LA_STYLED;
    la.cstyle = static_cast<ULONG>(out.style.size());
    // Taken once the array is complete, as push_back could move it. Changing out.style later, or
    // copying the struct, leaves la pointing at the old array.
    la.pstyle = out.style.data();
  }
  if (pen.geometric) {
    la.fl |= LA_GEOMETRIC;
    la.elWidth.e = static_cast<FLOATL>(pen.width);
    la.iJoin = pen.join == PS_JOIN_BEVEL ? JOIN_BEVEL : pen.join == PS_JOIN_MITER ? JOIN_MITER : JOIN_ROUND;
    la.iEndCap = pen.end_cap == PS_ENDCAP_SQUARE ? ENDCAP_SQUARE : pen.end_cap == PS_ENDCAP_FLAT ? ENDCAP_BUTT : ENDCAP_ROUND;
  } else {
    la.elWidth.l = 1;
  }
}

}  // namespace winsim::gdi
