// Logical palettes: the colours a picture of 256 colours or fewer asks a palette display for.
// A palette is a GDI object (DeleteObject frees it, refused while a DC has it selected); every
// DC starts with the stock default palette of the 20 static colours. The screen and the memory
// DCs here are true colour: realizing maps no entry (0), and the nearest colour of a DC is what
// its pixels can hold. A DC of the screen comes from CreateDCW with the driver "DISPLAY" and no
// device.
#pragma once

#include "winsim/gdi.h"

#define DEFAULT_PALETTE 15

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
static_assert(sizeof(PALETTEENTRY) == 4 && sizeof(LOGPALETTE) == 8 && offsetof(LOGPALETTE, palPalEntry) == 4);

WINSIM_BEGIN_C
WINSIM_API HPALETTE WINAPI CreatePalette(const LOGPALETTE* plpal);
WINSIM_API HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hPal, BOOL bForceBkgd);
WINSIM_API UINT WINAPI RealizePalette(HDC hdc);
// With no array: the palette's entry count; else the entries copied from `iStart` on.
WINSIM_API UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStart, UINT cEntries, PALETTEENTRY* pPalEntries);
WINSIM_API UINT WINAPI GetNearestPaletteIndex(HPALETTE h, COLORREF color);
WINSIM_API COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF color);
WINSIM_END_C
