// Creating, finding and deleting GDI's logical objects, and the stock objects.
#include "gdi/objects.h"

#include <algorithm>
#include <cstring>

#include "ddi/object_table.h"
#include "gdi/dc.h"
#include "gdi/dib.h"
#include "winsim/errors.h"

namespace winsim::gdi {
namespace {

// Allocated on first use and never destroyed, so handles still resolve while other statics are
// being torn down at exit.
ddi::ObjectTable<GdiObject>& Objects() {
  static auto* table = new ddi::ObjectTable<GdiObject>(0x50000);
  return *table;
}

// The fill callback runs before the object enters the table, so no lookup can see a half-built
// stock object. The stock flag is what makes DeleteObject report success and leave it in place.
HGDIOBJ MakeStock(DWORD type, auto fill) {
  auto object = std::make_shared<GdiObject>();
  object->type = type;
  object->stock = true;
  fill(*object);
  return InsertObject(std::move(object));
}

// The first call builds every stock object and later calls only index the vector, so a given index
// keeps the same handle for the life of the process. An index out of range, or one whose slot is
// not filled below, gives null.
HGDIOBJ Stock(int index) {
  static const std::vector<HGDIOBJ> stock = [] {
    std::vector<HGDIOBJ> s(DEFAULT_GUI_FONT + 1, nullptr);
    const COLORREF grays[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
    for (int i = WHITE_BRUSH; i <= BLACK_BRUSH; ++i)
      s[i] = MakeStock(OBJ_BRUSH, [&](GdiObject& o) { o.brush.color = grays[i]; });
    s[NULL_BRUSH] = MakeStock(OBJ_BRUSH, [](GdiObject& o) { o.brush.style = BS_NULL; });
    s[WHITE_PEN] = MakeStock(OBJ_PEN, [](GdiObject& o) { o.pen.color = RGB(255, 255, 255); });
    // Nothing to fill: the LogicalPen defaults are already a solid, cosmetic pen of colour 0.
    s[BLACK_PEN] = MakeStock(OBJ_PEN, [](GdiObject&) {});
    s[NULL_PEN] = MakeStock(OBJ_PEN, [](GdiObject& o) { o.pen.style = PS_NULL; });
    for (int i : {SYSTEM_FONT, DEVICE_DEFAULT_FONT, DEFAULT_GUI_FONT})
      s[i] = MakeStock(OBJ_FONT, [](GdiObject& o) {
        o.font.lfHeight = -13;
        o.font.lfWeight = FW_NORMAL;
        // The size includes the terminator: 12 UTF-16 units, 24 bytes, within the 32 units of
        // lfFaceName.
        std::memcpy(o.font.lfFaceName, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
      });
    s[DEFAULT_PALETTE] = MakeStock(OBJ_PAL, [](GdiObject& o) { o.palette = DefaultPaletteEntries(); });
    return s;
  }();
  return index >= 0 && static_cast<size_t>(index) < stock.size() ? stock[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

// Type 0 accepts an object of whatever type; otherwise a handle of the wrong type gives null just
// as an unknown one does. The last error is left to the caller. The returned reference keeps the
// object alive even if its handle is deleted meanwhile.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle, DWORD type) {
  auto object = Objects().Find(reinterpret_cast<UINT_PTR>(handle));
  return object && (type == 0 || object->type == type) ? object : nullptr;
}

HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object) { return reinterpret_cast<HGDIOBJ>(Objects().Insert(std::move(object))); }

// Each call inserts a new brush that DeleteObject will not remove, so a caller should keep the
// handle instead of asking again for the same colour.
HBRUSH MakeStockBrush(COLORREF color) {
  return static_cast<HBRUSH>(MakeStock(OBJ_BRUSH, [color](GdiObject& o) { o.brush.color = color; }));
}

}  // namespace winsim::gdi

using namespace winsim::gdi;

WINSIM_API HGDIOBJ WINAPI GetStockObject(int i) { return Stock(i); }

WINSIM_API HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle) {
  const UINT style = iPenStyle & PS_STYLE_MASK;
  const bool geometric = (iPenStyle & PS_TYPE_MASK) == PS_GEOMETRIC;
  // A cosmetic pen must have width 1, PS_ALTERNATE must be cosmetic, and a style array of 1 to 16
  // entries must come with PS_USERSTYLE and with no other style.
  if (!plbrush || style > PS_ALTERNATE || (!geometric && cWidth != 1) || (style == PS_USERSTYLE) != (cStyle > 0) ||
      cStyle > 16 || (cStyle && !pstyle) || (style == PS_ALTERNATE && geometric)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_PEN;
  object->pen = LogicalPen{style, geometric, static_cast<LONG>(cWidth), iPenStyle & PS_ENDCAP_MASK, iPenStyle & PS_JOIN_MASK,
                           plbrush->lbColor, std::vector<DWORD>(pstyle, pstyle + cStyle)};
  return static_cast<HPEN>(InsertObject(std::move(object)));
}

WINSIM_API HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
  if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_PEN;
  // A pen wider than one pixel is geometric and draws solid, as GDI draws it.
  const LONG width = std::max(cWidth, 0);
  object->pen.geometric = width > 1;
  // PS_NULL is kept at every width, or a wide null pen would start to draw. A PS_DASH pen of width
  // 5 becomes PS_SOLID, while one of width 1 stays dashed and cosmetic.
  object->pen.style = width > 1 && iStyle != PS_NULL && iStyle != PS_INSIDEFRAME ? PS_SOLID : static_cast<UINT>(iStyle);
  object->pen.width = width;
  object->pen.color = color;
  return static_cast<HPEN>(InsertObject(std::move(object)));
}

WINSIM_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
  if (!plbrush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_BRUSH;
  object->brush.color = plbrush->lbColor;
  switch (plbrush->lbStyle) {
    case BS_SOLID:
    case BS_NULL: object->brush.style = plbrush->lbStyle; break;
    case BS_HATCHED:
      if (plbrush->lbHatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      object->brush.style = BS_HATCHED;
      object->brush.hatch = static_cast<ULONG>(plbrush->lbHatch);
      break;
    // For this style lbHatch carries the address of the packed DIB. The object begun above is
    // dropped without ever getting a handle, and the called function makes its own and sets the
    // error on failure.
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(plbrush->lbHatch), DIB_RGB_COLORS);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
  return static_cast<HBRUSH>(InsertObject(std::move(object)));
}

WINSIM_API HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

WINSIM_API HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
  // A negative hatch turns into a huge unsigned value here, so the single upper-bound check in
  // CreateBrushIndirect rejects it too.
  LOGBRUSH lb{BS_HATCHED, color, static_cast<ULONG_PTR>(iHatch)};
  return CreateBrushIndirect(&lb);
}

WINSIM_API HBRUSH WINAPI CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage) {
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_BRUSH;
  object->brush.style = BS_DIBPATTERNPT;
  // The size and pixels are read straight into the new brush, which is inserted only if the read
  // succeeds.
  if (!ReadPackedDib(lpPackedDIB, iUsage, object->brush.width, object->brush.height, object->brush.pixels)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return static_cast<HBRUSH>(InsertObject(std::move(object)));
}

WINSIM_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf) {
  if (!lplf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_FONT;
  object->font = *lplf;
  // Forces a terminator, so a name filling all 32 units is cut to 31.
  object->font.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(InsertObject(std::move(object)));
}

WINSIM_API HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2) {
  auto object = std::make_shared<GdiObject>();
  object->type = OBJ_REGION;
  // The corners may come in either order: (10, 20, 0, 5) gives the rectangle (0, 5, 10, 20).
  object->region = winsim::ddi::Region(RECTL{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
  return static_cast<HRGN>(InsertObject(std::move(object)));
}

WINSIM_API int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode) {
  auto dst = FindObject(hrgnDst, OBJ_REGION), a = FindObject(hrgnSrc1, OBJ_REGION);
  // RGN_COPY ignores the second source, which may then be null; reusing the first lets the shared
  // check below pass.
  auto b = iMode == RGN_COPY ? a : FindObject(hrgnSrc2, OBJ_REGION);
  if (!dst || !a || !b || iMode < RGN_AND || iMode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // The destination must already exist and its old area is replaced. It may also be one of the
  // sources, since the result is complete before it is assigned.
  dst->region = iMode == RGN_COPY ? a->region : winsim::ddi::Region::Combine(a->region, b->region, iMode);
  const size_t n = dst->region.rects().size();
  return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

WINSIM_API BOOL WINAPI DeleteObject(HGDIOBJ ho) {
  auto object = FindObject(ho);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (object->stock) return TRUE;  // stock objects stay
  if (ObjectSelected(ho)) return FALSE;  // an object selected into a DC is not deleted
  // Only the table's reference goes; code still holding the object from FindObject can finish with
  // it.
  return winsim::gdi::Objects().Remove(reinterpret_cast<UINT_PTR>(ho)) ? TRUE : FALSE;
}

WINSIM_API DWORD WINAPI GetObjectType(HGDIOBJ h) {
  auto object = FindObject(h);
  if (object) return object->type;
  // A handle the object table does not know may still be a DC, so the error is set only after both
  // lookups fail.
  if (IsDc(h)) return OBJ_DC;
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}
