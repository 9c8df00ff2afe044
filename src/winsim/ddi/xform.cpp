// Transform object services.
#include <cmath>

#include "ddi/xform.h"
#include "winsim/errors.h"

namespace winsim::ddi {
namespace {

// The cast reads nothing, so it may come before the check; the pointer is handed out only when
// IsLive accepts the address and tag.
XformObject* XformFromObj(XFORMOBJ* xo) {
  auto* object = reinterpret_cast<XformObject*>(xo);
  return IsLive(xo, kXformTag) ? object : nullptr;
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

}  // namespace
}  // namespace winsim::ddi

using namespace winsim::ddi;

WINSIM_API ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform) {
  XformObject* object = XformFromObj(pxo);
  // A null transform object is the identity.
  const XFORML m = object ? object->m : XFORML{1, 0, 0, 1, 0, 0};
  if (pxo && !object) return DDI_ERROR;
  if (pxform) *pxform = m;
  // Tested from the most general kind down, so the answer names the strongest one present: a scale
  // of 2 with an offset of 5 is GX_SCALE, not GX_OFFSET.
  if (m.eM12 != 0 || m.eM21 != 0) return GX_GENERAL;
  if (m.eM11 != 1 || m.eM22 != 1) return GX_SCALE;
  if (m.eDx != 0 || m.eDy != 0) return GX_OFFSET;
  return GX_IDENTITY;
}

WINSIM_API BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut) {
  XFORML m{1, 0, 0, 1, 0, 0};
  if (pxo) {
    XformObject* object = XformFromObj(pxo);
    if (!object) return FALSE;
    m = object->m;
  }
  if (!pvIn || !pvOut || iMode > XF_INV_FXTOL) return FALSE;
  const bool inverse = iMode == XF_INV_LTOL || iMode == XF_INV_FXTOL;
  const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
  if (inverse && det == 0) return FALSE;
  const auto* in = static_cast<const POINTL*>(pvIn);
  auto* out = static_cast<POINTL*>(pvOut);
  // Both coordinates are read before the point is written, so pvIn and pvOut may be the same
  // array.
  for (ULONG i = 0; i < cPoints; ++i) {
    double x = in[i].x, y = in[i].y;
    if (iMode == XF_INV_FXTOL) {
      x /= 16;
      y /= 16;
    }
    double rx, ry;
    if (!inverse) {
      rx = x * m.eM11 + y * m.eM21 + m.eDx;
      ry = x * m.eM12 + y * m.eM22 + m.eDy;
    } else {
      // The inverse undoes the offset first, then the matrix. With eM11 2, eM22 4 and eDx 10, det
      // is 8 and (30, 8) becomes (20, 8), then (10, 2).
      x -= m.eDx;
      y -= m.eDy;
      rx = (x * m.eM22 - y * m.eM21) / det;
      ry = (y * m.eM11 - x * m.eM12) / det;
    }
    if (iMode == XF_LTOFX) {
      rx *= 16;
      ry *= 16;
    }
    out[i] = POINTL{Round(rx), Round(ry)};
  }
  return TRUE;
}
