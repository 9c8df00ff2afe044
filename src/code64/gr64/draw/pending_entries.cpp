// Entries of the DDI table whose own drawing comes with the text, font and colour rooms.
// Meanwhile a raster page is drawn by the engine into the band, so the page still shows
// everything; in vector mode the text entry declines, and GDI's engine draws the call through
// the block transfers this library does draw, so that no call answered TRUE is missing from the
// page. Each keeps the common start of the drawing entries.
#include <cstring>

#include "entry/gr_entries.h"
#include "pdev/pdev.h"

namespace zema::gr {
namespace {

// 1 draws through the engine (raster), 0 accepts and draws nothing (drawing switched off), -1
// fails or declines (vector mode: GDI's engine draws the call instead).
int Route(SURFOBJ* so) {
  Pdev* pdev = PdevFromSurface(so);
  if (!PdevCheck(pdev)) return -1;
  if (pdev->hidden_func18) return 0;
  if (pdev->flags & kPdevWriteError) return -1;
  return pdev->raster_mode ? 1 : -1;
}

}  // namespace

BOOL APIENTRY DrvTextOut(SURFOBJ* so, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                         BRUSHOBJ* fore, BRUSHOBJ* opaque_brush, POINTL* origin, MIX mix) {
  const int route = Route(so);
  if (route <= 0) return route == 0;
  return EngTextOut(so, string, font, clip, extra, opaque, fore, opaque_brush, origin, mix);
}

ULONG APIENTRY DrvGetGlyphMode(DHPDEV, FONTOBJ*) { return FO_GLYPHBITS; }

PVOID APIENTRY DrvQueryFont(DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*) { return nullptr; }

LONG APIENTRY DrvQueryFontData(DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG) {
  return -1;  // FD_ERROR
}

PVOID APIENTRY DrvQueryFontTree(DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*) { return nullptr; }

BOOL APIENTRY DrvQueryAdvanceWidths(DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG) { return FALSE; }

HANDLE APIENTRY DrvIcmCreateColorTransform(DHPDEV, LPVOID, PVOID, ULONG, PVOID, ULONG, PVOID, ULONG, DWORD) {
  return nullptr;
}

BOOL APIENTRY DrvIcmDeleteColorTransform(DHPDEV, HANDLE) { return TRUE; }

}  // namespace zema::gr
