// GDI's logical objects (pens, brushes, fonts, regions) behind HGDIOBJ handles, with the stock
// objects every process has.
#pragma once

#include <memory>
#include <vector>

#include "ddi/brush.h"
#include "ddi/region.h"
#include "winsim/gdi.h"
#include "winsim/palette.h"

namespace winsim::gdi {

class BitmapSurface;

struct LogicalPen {
  UINT style = PS_SOLID;  // PS_SOLID … PS_ALTERNATE
  bool geometric = false;
  LONG width = 0;  // 0 and 1 draw one pixel wide
  UINT end_cap = PS_ENDCAP_ROUND;
  UINT join = PS_JOIN_ROUND;
  COLORREF color = 0;
  std::vector<DWORD> user_style;
};

struct GdiObject {
  DWORD type = 0;  // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_REGION, OBJ_BITMAP, OBJ_PAL
  bool stock = false;
  LogicalPen pen;
  ddi::LogicalBrush brush;
  LOGFONTW font{};
  ddi::Region region;
  std::shared_ptr<BitmapSurface> bitmap;
  std::vector<PALETTEENTRY> palette;
};

WINSIM_API std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle, DWORD type = 0);
WINSIM_API HGDIOBJ InsertObject(std::shared_ptr<GdiObject> object);
// The stock default palette's entries: the 20 static colours of the system palette.
std::vector<PALETTEENTRY> DefaultPaletteEntries();
// A brush of one colour that DeleteObject leaves alone, as the system colour brushes are.
WINSIM_API HBRUSH MakeStockBrush(COLORREF color);

}  // namespace winsim::gdi
