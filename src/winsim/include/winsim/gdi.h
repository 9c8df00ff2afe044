// GDI as a program sees it: device contexts, pens, brushes, fonts, regions, device-independent
// bitmaps and the document calls, with the Windows x64 layouts of the structures they take.
#pragma once

#include "winsim/devmode.h"
#include "winsim/types.h"

struct HPALETTE__ {
  int unused;
};
using HPALETTE = HPALETTE__*;
struct HRGN__ {
  int unused;
};
using HRGN = HRGN__*;

// Each argument is cut to a byte before it is shifted, so a value over 255 wraps instead of
// spilling into the next colour. Red ends up lowest: RGB(255, 128, 0) is 0x000080FF.
#define RGB(r, g, b) \
  (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE((static_cast<WORD>(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
// RGB leaves the top byte zero, so no colour it builds can equal this value. Compare with it
// before splitting a result, because the three Get macros would each turn it into a plausible 255.
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1)))

#define LF_FACESIZE 32
struct LOGFONTW {
  // Negative asks for a character height, positive for a cell height that includes internal
  // leading, and zero for a default. Ten points at 600 dots per inch is -(10 * 600 / 72), about
  // -83.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
};
// Five 4-byte LONGs and eight BYTEs make 28, and 32 two-byte characters add 64. The check fails on
// a host where LONG follows an 8-byte long or WCHAR a 4-byte wchar_t.
static_assert(sizeof(LOGFONTW) == 92 && offsetof(LOGFONTW, lfFaceName) == 28);

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define OEM_CHARSET 255
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

struct LOGPEN {
  UINT lopnStyle;
  // Only x carries the pen width; y is there for the layout and is ignored.
  POINT lopnWidth;
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  // What this holds depends on lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for
  // BS_PATTERN, a pointer to a packed bitmap for BS_DIBPATTERNPT. That is why it is pointer-sized.
  ULONG_PTR lbHatch;
};
static_assert(sizeof(LOGPEN) == 16 && sizeof(LOGBRUSH) == 16 && offsetof(LOGBRUSH, lbHatch) == 8);

#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// An extended pen style packs four fields, each with its own mask: PS_GEOMETRIC | PS_JOIN_MITER |
// PS_ENDCAP_FLAT | PS_DASH is 0x00012201. Solid, round and cosmetic are zero, so mask the field
// and compare; testing a bit cannot find them.
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_DIBPATTERNPT 6
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// Brushes, pens and fonts share one run of indexes, so the number alone decides which kind of
// object GetStockObject returns.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// A memory DC has a type of its own, so a test for "is this a DC" has to accept this value as well
// as OBJ_DC.
#define OBJ_MEMDC 10

// Background modes, fill modes, mix modes.
#define TRANSPARENT 1
#define OPAQUE 2
// With two nested squares drawn in the same direction, ALTERNATE leaves the inner one as a hole
// and WINDING fills it.
#define ALTERNATE 1
#define WINDING 2
// Each code less one is a truth table whose bit number is pen * 2 + destination. R2_COPYPEN gives
// 12, binary 1100: set exactly where the pen bit is 1.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16

// Raster operations (ROP3 in the high word of the DWORD form).
#define SRCCOPY 0x00CC0020UL
// The low byte of the high word is a truth table with bit number pattern * 4 + source * 2 +
// destination. Here 0xEE is set wherever source or destination is 1, which is an OR of the two.
#define SRCPAINT 0x00EE0086UL
#define SRCAND 0x008800C6UL
#define SRCINVERT 0x00660046UL
#define SRCERASE 0x00440328UL
#define NOTSRCCOPY 0x00330008UL
#define NOTSRCERASE 0x001100A6UL
#define MERGECOPY 0x00C000CAUL
#define MERGEPAINT 0x00BB0226UL
// 0xF0 is set exactly where the pattern bit is 1, so no source is needed. PATPAINT, despite its
// name, does depend on the source.
#define PATCOPY 0x00F00021UL
#define PATPAINT 0x00FB0A09UL
#define PATINVERT 0x005A0049UL
#define DSTINVERT 0x00550009UL
#define BLACKNESS 0x00000042UL
#define WHITENESS 0x00FF0062UL

// Stretch modes.
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

// Region results and combine modes.
#define ERROR 0
// An empty region is a successful result and not zero, so a nonzero answer does not mean that
// anything is left to draw.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
// The one mode here where the order of the sources matters: the first region less the second.
// RGN_COPY uses just the first.
#define RGN_DIFF 4
#define RGN_COPY 5

// Text alignment and ExtTextOut options.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the TA_RIGHT bit, as TA_BASELINE contains TA_BOTTOM. Mask with 6 or 24 and compare; a
// test of the single bit takes centred text for right-aligned.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010

// GetDeviceCaps indexes.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
// Drawing starts at the printable area, not the paper's edge. With an offset of 100 at 600 dots
// per inch, a mark one inch from the edge goes at x = 500.
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

// Blue comes first, the reverse of a COLORREF, so copying one to the other as 32 bits swaps red
// and blue.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // Positive means the rows are stored bottom up, negative top down. Take the absolute value
  // before computing sizes.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // May be zero for BI_RGB, so compute it from rows padded to 4 bytes: 10 pixels of 24 bits are
  // 240 bits, and (240 + 31) / 32 * 4 gives 32 bytes.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  // Stands for a table of variable length, so sizeof(BITMAPINFO) is too small for most palettes:
  // 256 colours need 40 + 1024 bytes. With BI_BITFIELDS three DWORD colour masks begin here
  // instead.
  RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(BITMAPINFO) == 44);
#define BI_RGB 0
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Points are row vectors: x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy.
// Swapping eM12 and eM21 reverses a rotation.
struct XFORM {
  float eM11;
  float eM12;
  float eM21;
  float eM22;
  float eDx;
  float eDy;
};
static_assert(sizeof(XFORM) == 24);

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};
static_assert(sizeof(BITMAP) == 32 && offsetof(BITMAP, bmPlanes) == 16 && offsetof(BITMAP, bmBits) == 24);

struct DOCINFOW {
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput;
  LPCWSTR lpszDatatype;
  DWORD fwType;
};
// Four bytes of padding follow cbSize to align the first pointer, and four more follow fwType.
static_assert(sizeof(DOCINFOW) == 40 && offsetof(DOCINFOW, lpszDocName) == 8 && offsetof(DOCINFOW, fwType) == 32);
#define SP_ERROR (-1)

struct TEXTMETRICW {
  // Ascent plus descent, with internal leading included and external leading not. Lines are
  // therefore spaced by tmHeight + tmExternalLeading.
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  // The lowest bit works backwards from its usual name: set means variable pitch, clear means
  // fixed.
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
static_assert(sizeof(TEXTMETRICW) == 60);

// What EnumFontFamiliesW hands its callback: the logical font with the full and style names,
// and the text metrics with the em square.
#define LF_FULLFACESIZE 64
struct ENUMLOGFONTW {
  // Has to stay first: the callback receives a LOGFONTW pointer and casts it to this struct to
  // reach the names behind it.
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
};
static_assert(sizeof(ENUMLOGFONTW) == 284);
struct NEWTEXTMETRICW {
  TEXTMETRICW tm;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
};
static_assert(sizeof(NEWTEXTMETRICW) == 76 && offsetof(NEWTEXTMETRICW, ntmFlags) == 60);
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
#define NTM_REGULAR 0x00000040
#define NTM_BOLD 0x00000020
#define NTM_ITALIC 0x00000001
using FONTENUMPROCW = int (*)(const LOGFONTW* lpelf, const TEXTMETRICW* lpntm, DWORD FontType, LPARAM lParam);

// The widths of a TrueType character: the space before its ink, the ink and the space after it.
struct ABC {
  // Negative when the ink reaches back over the previous character. The advance is A + B + C; cast
  // abcB to int first, or a negative sum becomes a huge unsigned number.
  int abcA;
  UINT abcB;
  int abcC;
};
static_assert(sizeof(ABC) == 12);

// Escapes a program may pass through ExtEscape.
#define QUERYESCSUPPORT 8
#define PASSTHROUGH 19

WINSIM_BEGIN_C
// Device contexts.
WINSIM_API HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);
WINSIM_API HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const DEVMODEW* pdm);
WINSIM_API HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm);
WINSIM_API BOOL WINAPI DeleteDC(HDC hdc);
// Memory DCs and the bitmaps they draw into. A DC of the screen (or NULL) makes bitmaps of the
// screen's format (32 bits per pixel); a memory DC makes bitmaps of its selected bitmap's format.
WINSIM_API HDC WINAPI CreateCompatibleDC(HDC hdc);
// A new memory DC holds a one-pixel monochrome bitmap, so passing that DC here yields a monochrome
// bitmap. Pass the screen's DC to get colour.
WINSIM_API HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy);
WINSIM_API HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
WINSIM_API int WINAPI GetObjectW(HANDLE h, int c, LPVOID pv);
WINSIM_API int WINAPI GetDeviceCaps(HDC hdc, int index);
WINSIM_API int WINAPI SaveDC(HDC hdc);
// A positive number is a level returned by SaveDC, a negative one counts back from the latest, so
// -1 undoes the last save. Levels saved after the restored one are dropped.
WINSIM_API BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC);

// Documents and pages.
WINSIM_API int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi);
WINSIM_API int WINAPI EndDoc(HDC hdc);
WINSIM_API int WINAPI AbortDoc(HDC hdc);
// Pages nest inside a document: StartDocW, then StartPage and EndPage for each page, then EndDoc.
WINSIM_API int WINAPI StartPage(HDC hdc);
WINSIM_API int WINAPI EndPage(HDC hdc);
WINSIM_API int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);

// Objects.
WINSIM_API HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
WINSIM_API HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle);
WINSIM_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
WINSIM_API HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color);
WINSIM_API HBRUSH WINAPI CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage);
WINSIM_API HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush);
WINSIM_API HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf);
WINSIM_API HGDIOBJ WINAPI GetStockObject(int i);
// Returns the object it displaces. Keep that and select it back before deleting your own, since an
// object should not be deleted while a DC uses it.
WINSIM_API HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
WINSIM_API BOOL WINAPI DeleteObject(HGDIOBJ ho);
WINSIM_API DWORD WINAPI GetObjectType(HGDIOBJ h);

// Attributes.
WINSIM_API COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
WINSIM_API COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
WINSIM_API int WINAPI SetBkMode(HDC hdc, int mode);
WINSIM_API int WINAPI SetROP2(HDC hdc, int rop2);
WINSIM_API int WINAPI SetPolyFillMode(HDC hdc, int mode);
WINSIM_API int WINAPI SetStretchBltMode(HDC hdc, int mode);
WINSIM_API UINT WINAPI SetTextAlign(HDC hdc, UINT align);
WINSIM_API COLORREF WINAPI GetTextColor(HDC hdc);
WINSIM_API COLORREF WINAPI GetBkColor(HDC hdc);
WINSIM_API int WINAPI GetBkMode(HDC hdc);
WINSIM_API HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type);

// Regions and clipping.
WINSIM_API HRGN WINAPI CreateRectRgn(int x1, int y1, int x2, int y2);
// The destination must already be a valid region, for instance an empty one from CreateRectRgn;
// its old contents are replaced.
WINSIM_API int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode);
// The DC takes a copy, so the caller still owns and deletes the region. A null region removes the
// clipping.
WINSIM_API int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn);
WINSIM_API int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// Takes the rectangle out of the DC's clip region; answers the region's type (ERROR for no DC).
WINSIM_API int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
WINSIM_API int WINAPI GetClipBox(HDC hdc, RECT* lprect);

// Drawing.
WINSIM_API BOOL WINAPI MoveToEx(HDC hdc, int x, int y, POINT* lppt);
WINSIM_API BOOL WINAPI LineTo(HDC hdc, int x, int y);
WINSIM_API BOOL WINAPI Polyline(HDC hdc, const POINT* apt, int cpt);
// Takes one starting point and three more per curve, so two joined curves need 7 points.
WINSIM_API BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt);
WINSIM_API BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt);
WINSIM_API BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
WINSIM_API BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom);
WINSIM_API BOOL WINAPI PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
WINSIM_API COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
WINSIM_API COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);
WINSIM_API BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                                  int wSrc, int hSrc, DWORD rop);
WINSIM_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
WINSIM_API int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                                    int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                                    DWORD rop);
WINSIM_API int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc,
                                        UINT StartScan, UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi,
                                        UINT ColorUse);
WINSIM_API BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c);
WINSIM_API BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                                   const INT* lpDx);
WINSIM_API BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl);
WINSIM_API BOOL WINAPI GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm);
// One call of `lpProc` for each font family of the machine (no name), or for each face of the
// named family; the answer is the last callback's, or 1 when there was none to call.
WINSIM_API int WINAPI EnumFontFamiliesW(HDC hdc, LPCWSTR lpLogfont, FONTENUMPROCW lpProc, LPARAM lParam);
// ABC widths of the characters `wFirst` to `wLast` in the DC's font, in logical units.
WINSIM_API BOOL WINAPI GetCharABCWidthsW(HDC hdc, UINT wFirst, UINT wLast, ABC* lpABC);
WINSIM_END_C
