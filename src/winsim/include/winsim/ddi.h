// The graphics driver interface: the structures GDI and a rendering library exchange, with the
// Windows x64 layout, the DDI function indexes, and the engine services (Eng…, and the services of
// the engine objects) a rendering library calls back.
#pragma once

#include "winsim/gdi.h"
#include "winsim/types.h"

// Engine and driver handles. The D… handles belong to the driver; GDI only carries them.
#define WINSIM_DDI_HANDLE(name) \
  struct name##__ {             \
    int unused;                 \
  };                            \
  using name = name##__*
// Each handle type points to its own dummy structure, so passing a DHSURF where an HSURF is
// expected fails to compile. The structures are not meant to be dereferenced.
WINSIM_DDI_HANDLE(HSURF);
WINSIM_DDI_HANDLE(DHSURF);
WINSIM_DDI_HANDLE(DHPDEV);
WINSIM_DDI_HANDLE(HDEV);
#undef WINSIM_DDI_HANDLE
using HGLYPH = ULONG;
using FLONG = ULONG;
using FIX = LONG;
using FWORD = SHORT;
using FLOATL = float;
// Offsets inside the font structures are 32-bit on every platform.
using PTRDIFF = LONG;
using ROP4 = ULONG;
using MIX = ULONG;
using PFN = LONG_PTR(APIENTRY*)();
using HDRVOBJ = HANDLE;
using PUSHORT = USHORT*;
using PULONG = ULONG*;
using PCHAR = CHAR*;

// All 32 bits set, the same value as DDI_ERROR, so 0 stays usable as a glyph handle.
#define HGLYPH_INVALID (static_cast<HGLYPH>(-1))
#define DDI_ERROR 0xFFFFFFFFUL

// FIX is a signed 28.4 fixed-point number: 16 units make one pixel, so 24 means 1.5. Shift right
// by 4 for whole pixels, adding 8 first to round.
struct POINTFIX {
  FIX x;
  FIX y;
};
struct RECTFX {
  FIX xLeft;
  FIX yTop;
  FIX xRight;
  FIX yBottom;
};
// 64-bit coordinates in 28.36 format: the high 32 bits read as a FIX, and the low 32 bits carry
// extra precision for adding up advances.
struct POINTQF {
  LARGE_INTEGER x;
  LARGE_INTEGER y;
};
struct POINTFL {
  FLOATL x;
  FLOATL y;
};
// The same four bytes as float or integer. In LINEATTRS the choice follows LA_GEOMETRIC: e for
// geometric lines, l for cosmetic ones. Reading the wrong member reinterprets the bits instead of
// converting the number.
union FLOAT_LONG {
  FLOATL e;
  LONG l;
};
// A point maps to x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy. With eM11 = 2
// and eDx = 5, the others giving no shear, x = 10 becomes 25.
struct XFORML {
  FLOATL eM11;
  FLOATL eM12;
  FLOATL eM21;
  FLOATL eM22;
  FLOATL eDx;
  FLOATL eDy;
};

// One table entry: an INDEX_Drv value and the function behind it. PFN erases the signature, so the
// pointer must be cast to the matching PFN_Drv type before it is called.
struct DRVFN {
  ULONG iFunc;
  PFN pfn;
};
// Filled by DrvEnableDriver. c is the number of entries at pdrvfn; since entries carry their
// index, the table need not be sorted or complete. The driver keeps ownership, so the table must
// last as long as it is loaded.
struct DRVENABLEDATA {
  ULONG iDriverVersion;
  ULONG c;
  DRVFN* pdrvfn;
};

// Chromaticities are integers scaled by 10000, so 0.64 is stored as 6400.
struct CIECHROMA {
  LONG x;
  LONG y;
  LONG Y;
};
struct COLORINFO {
  CIECHROMA Red;
  CIECHROMA Green;
  CIECHROMA Blue;
  CIECHROMA Cyan;
  CIECHROMA Magenta;
  CIECHROMA Yellow;
  CIECHROMA AlignmentWhite;
  LONG RedGamma;
  LONG GreenGamma;
  LONG BlueGamma;
  LONG MagentaInCyanDye;
  LONG YellowInCyanDye;
  LONG CyanInMagentaDye;
  LONG YellowInMagentaDye;
  LONG CyanInYellowDye;
  LONG MagentaInYellowDye;
};

// Written by the driver in DrvEnablePDEV through pdevcaps, whose size is passed as cjCaps. From
// these values GDI learns the resolution, the colour depth and the halftone setup of the device.
struct GDIINFO {
  ULONG ulVersion;
  ULONG ulTechnology;
  ULONG ulHorzSize;
  ULONG ulVertSize;
  ULONG ulHorzRes;
  ULONG ulVertRes;
  ULONG cBitsPixel;
  ULONG cPlanes;
  ULONG ulNumColors;
  ULONG flRaster;
  ULONG ulLogPixelsX;
  ULONG ulLogPixelsY;
  ULONG flTextCaps;
  ULONG ulDACRed;
  ULONG ulDACGreen;
  ULONG ulDACBlue;
  ULONG ulAspectX;
  ULONG ulAspectY;
  ULONG ulAspectXY;
  // The step fields weigh a move of one pixel along x or y when a cosmetic style is laid out;
  // denStyleStep is the number of such steps in one style unit. They compensate for unequal
  // resolutions.
  LONG xStyleStep;
  LONG yStyleStep;
  LONG denStyleStep;
  // In device pixels, from the corner of the sheet to the printable area. szlPhysSize below is the
  // whole sheet, so it can exceed ulHorzRes by ulVertRes.
  POINTL ptlPhysOffset;
  SIZEL szlPhysSize;
  ULONG ulNumPalReg;
  COLORINFO ciDevice;
  ULONG ulDevicePelsDPI;
  ULONG ulPrimaryOrder;
  ULONG ulHTPatternSize;
  ULONG ulHTOutputFormat;
  ULONG flHTFlags;
  ULONG ulVRefresh;
  ULONG ulBltAlignment;
  ULONG ulPanningHorzRes;
  ULONG ulPanningVertRes;
  ULONG xPanningAlignment;
  ULONG yPanningAlignment;
  ULONG cxHTPat;
  ULONG cyHTPat;
  // The three pointers describe a caller-supplied halftone pattern of cxHTPat by cyHTPat cells,
  // one array per primary.
  LPBYTE pHTPatA;
  LPBYTE pHTPatB;
  LPBYTE pHTPatC;
  ULONG flShadeBlend;
  ULONG ulPhysicalPixelCharacteristics;
  ULONG ulPhysicalPixelGamma;
};

// The second block filled in DrvEnablePDEV. The handle in hpalDefault comes from EngCreatePalette,
// and the driver deletes it again when the device is disabled.
struct DEVINFO {
  FLONG flGraphicsCaps;
  LOGFONTW lfDefaultFont;
  LOGFONTW lfAnsiVarFont;
  LOGFONTW lfAnsiFixFont;
  ULONG cFonts;
  ULONG iDitherFormat;
  USHORT cxDither;
  USHORT cyDither;
  HPALETTE hpalDefault;
  FLONG flGraphicsCaps2;
};

// A surface as drawing functions see it. The dhsurf and dhpdev values are the driver's own and
// come back unchanged; hsurf and hdev belong to the engine. Code gets one as an argument or from
// EngLockSurface.
struct SURFOBJ {
  DHSURF dhsurf;
  HSURF hsurf;
  DHPDEV dhpdev;
  HDEV hdev;
  SIZEL sizlBitmap;
  // Size of the pixel memory in bytes: the absolute value of lDelta times the height for an
  // uncompressed bitmap.
  ULONG cjBits;
  PVOID pvBits;
  // Address of the top scan line, which differs from pvBits in a bottom-up bitmap, where the top
  // line lies last in memory.
  PVOID pvScan0;
  // Bytes from one scan line to the next lower one, negative for bottom-up bitmaps, so row y is at
  // pvScan0 + y * lDelta in both cases. A 24-bit bitmap 101 pixels wide needs 303 bytes, rounded
  // up to 304; row 2 is then 608 bytes on, or 608 back.
  LONG lDelta;
  ULONG iUniq;
  ULONG iBitmapFormat;
  // One of the STYPE_ values. A device-managed surface (STYPE_DEVICE) has no pixels to address, so
  // test this before using pvScan0.
  USHORT iType;
  USHORT fjBitmap;
};

// The clip region of one call. rclBounds encloses it, and iDComplexity tells whether that
// suffices: nothing to clip for DC_TRIVIAL, the rectangle itself for DC_RECT, and enumeration for
// DC_COMPLEX.
struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};
// Variable length: arcl is declared with one element, but a batch holds c of them. A buffer for n
// rectangles needs 4 + 16 * n bytes, so 8 take 132 while sizeof gives 20.
struct ENUMRECTS {
  ULONG c;
  RECTL arcl[1];
};

// The public head of a path; its points are reached through PATHOBJ_vEnumStart and PATHOBJ_bEnum.
// PO_BEZIERS in fl warns that curves occur.
struct PATHOBJ {
  FLONG fl;
  ULONG cCurves;
};
// One run of points from PATHOBJ_bEnum. With PD_BEZIERS the points come in threes (two controls
// and an end), starting from the current position; otherwise each point ends a line. The points
// belong to the engine.
struct PATHDATA {
  FLONG flags;
  ULONG count;
  POINTFIX* pptfx;
};

// A solid brush gives its colour index in iSolidColor. The value 0xFFFFFFFF there means a pattern,
// whose driver form is obtained through BRUSHOBJ_pvGetRbrush.
struct BRUSHOBJ {
  ULONG iSolidColor;
  PVOID pvRbrush;
  FLONG flColorType;
};

// Maps source colours to target colours. XO_TRIVIAL in flXlate means that they are equal, and
// XO_TABLE that pulXlate[index] gives the answer for an index below cEntries. In other cases call
// XLATEOBJ_iXlate for a colour.
struct XLATEOBJ {
  ULONG iUniq;
  FLONG flXlate;
  USHORT iSrcType;
  USHORT iDstType;
  ULONG cEntries;
  ULONG* pulXlate;
};

// Opaque: the matrix is read through XFORMOBJ_iGetXform or applied through XFORMOBJ_bApplyXform.
struct XFORMOBJ {
  ULONG ulReserved;
};
struct PALOBJ {
  ULONG ulReserved;
};

// How a path is stroked. Joins, end caps and the miter limit matter for geometric lines; cosmetic
// lines use the style array and elStyleState.
struct LINEATTRS {
  FLONG fl;
  ULONG iJoin;
  ULONG iEndCap;
  FLOAT_LONG elWidth;
  FLOATL eMiterLimit;
  ULONG cstyle;
  // Lengths of dashes and gaps in turn, cstyle entries, null for a solid line. With LA_STARTGAP
  // the first entry is a gap.
  FLOAT_LONG* pstyle;
  // Position in the style at which the stroke begins, so that dashes can continue from one call to
  // the next.
  FLOAT_LONG elStyleState;
};

// One realized font. iUniq identifies the realization and can key a cache of downloaded glyphs,
// while iFace names the face for a device font.
struct FONTOBJ {
  ULONG iUniq;
  ULONG iFace;
  ULONG cxMax;
  FLONG flFontType;
  ULONG_PTR iTTUniq;
  ULONG_PTR iFile;
  SIZE sizLogResPpi;
  ULONG ulStyleSize;
  // Free for the driver that consumes the font; pvProducer is the counterpart for the driver that
  // supplies it. Mixing them up overwrites another owner's pointer.
  PVOID pvConsumer;
  PVOID pvProducer;
};

// A glyph image of variable length, its rows padded to whole bytes. At one bit per pixel, a 10 by
// 12 glyph takes 2 bytes a row and 24 in aj, so 40 with the 16-byte head. ptlOrigin leads from the
// glyph origin to the top left pixel.
struct GLYPHBITS {
  POINTL ptlOrigin;
  SIZEL sizlBitmap;
  BYTE aj[1];
};
// Nothing here records which member is set; it follows from the mode of the request, FO_GLYPHBITS
// or FO_PATHOBJ.
union GLYPHDEF {
  GLYPHBITS* pgb;
  PATHOBJ* ppo;
};
struct GLYPHPOS {
  HGLYPH hg;
  GLYPHDEF* pgdf;
  POINTL ptl;
};
// Measures of one glyph along the baseline, in FIX units. The ink runs from fxA to fxAB and fxD is
// the advance, so the space on the right is fxD - fxAB. With 16, 144 and 160 there is one pixel
// free on both sides.
struct GLYPHDATA {
  GLYPHDEF gdf;
  HGLYPH hg;
  FIX fxD;
  FIX fxA;
  FIX fxAB;
  FIX fxInkTop;
  FIX fxInkBottom;
  RECTL rclInk;
  POINTQF ptqD;
};

struct STROBJ {
  ULONG cGlyphs;
  FLONG flAccel;
  // Nonzero when the glyphs advance by the same amount. The positions after the first one must
  // then be computed from this increment instead of being read from ptl.
  ULONG ulCharInc;
  RECTL rclBkGround;
  // Null when the positions are not available in one piece; they are then fetched through
  // STROBJ_vEnumStart and STROBJ_bEnum.
  GLYPHPOS* pgp;
  LPWSTR pwszOrg;
};

// Covers cGlyphs consecutive characters from wcLow. The handle of character c is phg[c - wcLow]:
// with wcLow at A, C uses phg[2]. A null phg means that the handle equals the character code.
struct WCRUN {
  WCHAR wcLow;
  USHORT cGlyphs;
  HGLYPH* phg;
};
// Ends in cRuns runs, of which one is declared. Three runs take 16 + 3 * 16 = 64 bytes, before any
// handle arrays; cjThis holds the full size.
struct FD_GLYPHSET {
  ULONG cjThis;
  FLONG flAccel;
  ULONG cGlyphsSupported;
  ULONG cRuns;
  WCRUN awcrun[1];
};
// fwdKern is in design units and is negative when the pair moves closer. An array of these ends
// with an entry set to zero.
struct FD_KERNINGPAIR {
  WCHAR wcFirst;
  WCHAR wcSecond;
  FWORD fwdKern;
};

struct PANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
};

// Metrics and names of a face in one block. The dp fields are byte offsets from the start of this
// structure, so the family name is at the block's address plus dpwszFamilyName. Copy cjThis bytes,
// not sizeof, or the strings are lost.
struct IFIMETRICS {
  ULONG cjThis;
  ULONG cjIfiExtra;
  PTRDIFF dpwszFamilyName;
  PTRDIFF dpwszStyleName;
  PTRDIFF dpwszFaceName;
  PTRDIFF dpwszUniqueName;
  // Offset of a FONTSIM block, 0 when the face offers no simulations.
  PTRDIFF dpFontSim;
  LONG lEmbedId;
  LONG lItalicAngle;
  LONG lCharBias;
  PTRDIFF dpCharSets;
  BYTE jWinCharSet;
  BYTE jWinPitchAndFamily;
  USHORT usWinWeight;
  ULONG flInfo;
  USHORT fsSelection;
  USHORT fsType;
  // Scale of the fwd measures. With 2048 units per em and an em of 100 pixels, a height of 1024
  // becomes 50 pixels.
  FWORD fwdUnitsPerEm;
  FWORD fwdLowestPPEm;
  FWORD fwdWinAscender;
  // Positive below the baseline, unlike fwdTypoDescender and fwdMacDescender, which are negative
  // there. Line height from the Win pair is therefore a sum.
  FWORD fwdWinDescender;
  FWORD fwdMacAscender;
  FWORD fwdMacDescender;
  FWORD fwdMacLineGap;
  FWORD fwdTypoAscender;
  FWORD fwdTypoDescender;
  FWORD fwdTypoLineGap;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  FWORD fwdCapHeight;
  FWORD fwdXHeight;
  FWORD fwdSubscriptXSize;
  FWORD fwdSubscriptYSize;
  FWORD fwdSubscriptXOffset;
  FWORD fwdSubscriptYOffset;
  FWORD fwdSuperscriptXSize;
  FWORD fwdSuperscriptYSize;
  FWORD fwdSuperscriptXOffset;
  FWORD fwdSuperscriptYOffset;
  FWORD fwdUnderscoreSize;
  FWORD fwdUnderscorePosition;
  FWORD fwdStrikeoutSize;
  FWORD fwdStrikeoutPosition;
  BYTE chFirstChar;
  BYTE chLastChar;
  BYTE chDefaultChar;
  BYTE chBreakChar;
  WCHAR wcFirstChar;
  WCHAR wcLastChar;
  WCHAR wcDefaultChar;
  WCHAR wcBreakChar;
  POINTL ptlBaseline;
  POINTL ptlAspect;
  POINTL ptlCaret;
  RECTL rclFontBox;
  BYTE achVendId[4];
  ULONG cKerningPairs;
  ULONG ulPanoseCulture;
  PANOSE panose;
  // Gives the structure pointer alignment: panose ends at 182, this field starts at 184 and the
  // size becomes 192.
  PVOID Align;
};

// The simulations a font offers (bold, italic, both), each a FONTDIFF at its offset from the
// FONTSIM block.
struct FONTDIFF {
  BYTE jReserved1;
  BYTE jReserved2;
  BYTE jReserved3;
  BYTE bWeight;
  USHORT usWinWeight;
  USHORT fsSelection;
  FWORD fwdAveCharWidth;
  FWORD fwdMaxCharInc;
  POINTL ptlCaret;
};
// An offset of 0 means that the simulation is not offered. If the FONTDIFF blocks follow directly,
// dpBold is 12, and dpItalic is 32 because a FONTDIFF takes 20 bytes.
struct FONTSIM {
  PTRDIFF dpBold;
  PTRDIFF dpItalic;
  PTRDIFF dpBoldItalic;
};

struct POINTE {
  FLOATL x;
  FLOATL y;
};
// The linear part of the font's transform, without translation; glyph positions come separately,
// from GLYPHPOS.
struct FD_XFORM {
  FLOATL eXX;
  FLOATL eXY;
  FLOATL eYX;
  FLOATL eYY;
};
// Device-space measures of a realized font, as opposed to the design units of IFIMETRICS.
struct FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  // The common advance of a fixed-pitch font in pixels, 0 when the advances differ.
  LONG lD;
  FIX fxMaxAscender;
  FIX fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  // Upper bound in bytes for one glyph image, so that one buffer of this size can serve for the
  // whole font.
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
};

struct COLORADJUSTMENT {
  WORD caSize;
  WORD caFlags;
  WORD caIlluminantIndex;
  WORD caRedGamma;
  WORD caGreenGamma;
  WORD caBlueGamma;
  WORD caReferenceBlack;
  WORD caReferenceWhite;
  SHORT caContrast;
  SHORT caBrightness;
  SHORT caColorfulness;
  SHORT caRedGreenTint;
};

// SourceConstantAlpha weighs the source against the target: with 128, source 200 and target 100
// give (200 * 128 + 100 * 127) / 255, about 150. AlphaFormat tells whether the pixels carry their
// own alpha as well, in which case their colours are already multiplied by it.
struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
struct BLENDOBJ {
  BLENDFUNCTION BlendFunction;
};
// Colours have 16 bits per channel with the 8-bit value in the high byte, so full red is 0xFF00,
// not 0x00FF.
struct TRIVERTEX {
  LONG x;
  LONG y;
  USHORT Red;
  USHORT Green;
  USHORT Blue;
  USHORT Alpha;
};

// The layouts a rendering library relies on.
static_assert(sizeof(DRVFN) == 16 && sizeof(DRVENABLEDATA) == 16 && offsetof(DRVENABLEDATA, pdrvfn) == 8);
// Seven chromaticities of 12 bytes and nine LONGs of 4 make 120, with no padding.
static_assert(sizeof(COLORINFO) == 120);
// ciDevice spans 108 to 228. The 13 ULONGs after it end at 280, which is already aligned for
// pHTPatA.
static_assert(sizeof(GDIINFO) == 320 && offsetof(GDIINFO, ptlPhysOffset) == 88 && offsetof(GDIINFO, ulNumPalReg) == 104 &&
              offsetof(GDIINFO, ciDevice) == 108 && offsetof(GDIINFO, ulDevicePelsDPI) == 228 &&
              offsetof(GDIINFO, pHTPatA) == 280 && offsetof(GDIINFO, flShadeBlend) == 304);
static_assert(sizeof(DEVINFO) == 312 && offsetof(DEVINFO, lfAnsiVarFont) == 96 && offsetof(DEVINFO, cFonts) == 280 &&
              offsetof(DEVINFO, cxDither) == 288 && offsetof(DEVINFO, hpalDefault) == 296 &&
              offsetof(DEVINFO, flGraphicsCaps2) == 304);
static_assert(sizeof(SURFOBJ) == 80 && offsetof(SURFOBJ, sizlBitmap) == 32 && offsetof(SURFOBJ, cjBits) == 40 &&
              offsetof(SURFOBJ, pvBits) == 48 && offsetof(SURFOBJ, pvScan0) == 56 && offsetof(SURFOBJ, lDelta) == 64 &&
              offsetof(SURFOBJ, iBitmapFormat) == 72 && offsetof(SURFOBJ, iType) == 76 && offsetof(SURFOBJ, fjBitmap) == 78);
static_assert(sizeof(CLIPOBJ) == 24 && offsetof(CLIPOBJ, rclBounds) == 4 && offsetof(CLIPOBJ, iDComplexity) == 20 &&
              offsetof(CLIPOBJ, fjOptions) == 23);
// ENUMRECTS is measured with its single declared rectangle: 4 + 16.
static_assert(sizeof(ENUMRECTS) == 20 && sizeof(PATHOBJ) == 8 && sizeof(PATHDATA) == 16 && offsetof(PATHDATA, pptfx) == 8);
static_assert(sizeof(BRUSHOBJ) == 24 && offsetof(BRUSHOBJ, pvRbrush) == 8 && offsetof(BRUSHOBJ, flColorType) == 16);
static_assert(sizeof(XLATEOBJ) == 24 && offsetof(XLATEOBJ, iSrcType) == 8 && offsetof(XLATEOBJ, cEntries) == 12 &&
              offsetof(XLATEOBJ, pulXlate) == 16);
static_assert(sizeof(LINEATTRS) == 40 && offsetof(LINEATTRS, elWidth) == 12 && offsetof(LINEATTRS, pstyle) == 24 &&
              offsetof(LINEATTRS, elStyleState) == 32);
static_assert(sizeof(FONTOBJ) == 64 && offsetof(FONTOBJ, iTTUniq) == 16 && offsetof(FONTOBJ, sizLogResPpi) == 32 &&
              offsetof(FONTOBJ, pvConsumer) == 48 && offsetof(FONTOBJ, pvProducer) == 56);
static_assert(sizeof(STROBJ) == 48 && offsetof(STROBJ, rclBkGround) == 12 && offsetof(STROBJ, pgp) == 32 &&
              offsetof(STROBJ, pwszOrg) == 40);
static_assert(sizeof(GLYPHPOS) == 24 && offsetof(GLYPHPOS, pgdf) == 8 && offsetof(GLYPHPOS, ptl) == 16);
// The last three bytes are padding after aj[0], so size a glyph from the offset of aj, not from
// sizeof.
static_assert(sizeof(GLYPHBITS) == 20 && offsetof(GLYPHBITS, aj) == 16);
static_assert(sizeof(GLYPHDATA) == 64 && offsetof(GLYPHDATA, hg) == 8 && offsetof(GLYPHDATA, fxD) == 12 &&
              offsetof(GLYPHDATA, rclInk) == 32 && offsetof(GLYPHDATA, ptqD) == 48);
static_assert(sizeof(WCRUN) == 16 && sizeof(FD_GLYPHSET) == 32 && offsetof(FD_GLYPHSET, awcrun) == 16);
static_assert(sizeof(FD_KERNINGPAIR) == 6 && sizeof(PANOSE) == 10);
static_assert(sizeof(IFIMETRICS) == 192 && offsetof(IFIMETRICS, dpFontSim) == 24 && offsetof(IFIMETRICS, dpCharSets) == 40 &&
              offsetof(IFIMETRICS, jWinCharSet) == 44 && offsetof(IFIMETRICS, flInfo) == 48 &&
              offsetof(IFIMETRICS, fwdUnitsPerEm) == 56 && offsetof(IFIMETRICS, chFirstChar) == 108 &&
              offsetof(IFIMETRICS, wcFirstChar) == 112 && offsetof(IFIMETRICS, ptlBaseline) == 120 &&
              offsetof(IFIMETRICS, rclFontBox) == 144 && offsetof(IFIMETRICS, achVendId) == 160 &&
              offsetof(IFIMETRICS, cKerningPairs) == 164 && offsetof(IFIMETRICS, panose) == 172 &&
              offsetof(IFIMETRICS, Align) == 184);
// These structures hold no pointers, so their sizes follow from 2-byte and 4-byte fields alone.
static_assert(sizeof(FONTDIFF) == 20 && sizeof(FONTSIM) == 12 && sizeof(FD_DEVICEMETRICS) == 124 &&
              offsetof(FD_DEVICEMETRICS, cxMax) == 64 && offsetof(FD_DEVICEMETRICS, lMinD) == 116);
static_assert(sizeof(COLORADJUSTMENT) == 24 && sizeof(POINTFIX) == 8 && sizeof(RECTFX) == 16 && sizeof(POINTQF) == 16);
static_assert(sizeof(XFORML) == 24 && sizeof(TRIVERTEX) == 16);

// Engine versions and driver versions.
#define DDI_DRIVER_VERSION_NT4 0x00020000
// Versions a driver reports in iDriverVersion. They rise with the interface, so they can be
// compared by size.
#define DDI_DRIVER_VERSION_SP3 0x00020003
#define DDI_DRIVER_VERSION_NT5 0x00030000
#define DDI_DRIVER_VERSION_NT5_01 0x00030100
#define DDI_DRIVER_VERSION_NT5_01_SP1 0x00030101
#define ENGINE_VERSION 0x00030100  // what GDI passes to DrvEnableDriver
#define GDI_DRIVER_VERSION 0x4000
#define DRVQUERY_USERMODE 1

// DDI function indexes.
#define INDEX_DrvEnablePDEV 0L
// These numbers are the binary contract with a driver's DRVFN table and must not be renumbered.
// The list has gaps at 9, 21, 36, 39 and 63, so a lookup has to cope with an index that has no
// function.
#define INDEX_DrvCompletePDEV 1L
#define INDEX_DrvDisablePDEV 2L
#define INDEX_DrvEnableSurface 3L
#define INDEX_DrvDisableSurface 4L
#define INDEX_DrvAssertMode 5L
#define INDEX_DrvOffset 6L
#define INDEX_DrvResetPDEV 7L
#define INDEX_DrvDisableDriver 8L
#define INDEX_DrvCreateDeviceBitmap 10L
#define INDEX_DrvDeleteDeviceBitmap 11L
#define INDEX_DrvRealizeBrush 12L
#define INDEX_DrvDitherColor 13L
#define INDEX_DrvStrokePath 14L
#define INDEX_DrvFillPath 15L
#define INDEX_DrvStrokeAndFillPath 16L
#define INDEX_DrvPaint 17L
#define INDEX_DrvBitBlt 18L
#define INDEX_DrvCopyBits 19L
#define INDEX_DrvStretchBlt 20L
#define INDEX_DrvSetPalette 22L
#define INDEX_DrvTextOut 23L
#define INDEX_DrvEscape 24L
#define INDEX_DrvDrawEscape 25L
#define INDEX_DrvQueryFont 26L
#define INDEX_DrvQueryFontTree 27L
#define INDEX_DrvQueryFontData 28L
#define INDEX_DrvSetPointerShape 29L
#define INDEX_DrvMovePointer 30L
#define INDEX_DrvLineTo 31L
#define INDEX_DrvSendPage 32L
#define INDEX_DrvStartPage 33L
#define INDEX_DrvEndDoc 34L
#define INDEX_DrvStartDoc 35L
#define INDEX_DrvGetGlyphMode 37L
#define INDEX_DrvSynchronize 38L
#define INDEX_DrvSaveScreenBits 40L
#define INDEX_DrvGetModes 41L
#define INDEX_DrvFree 42L
#define INDEX_DrvDestroyFont 43L
#define INDEX_DrvQueryFontCaps 44L
#define INDEX_DrvLoadFontFile 45L
#define INDEX_DrvUnloadFontFile 46L
#define INDEX_DrvFontManagement 47L
#define INDEX_DrvQueryTrueTypeTable 48L
#define INDEX_DrvQueryTrueTypeOutline 49L
#define INDEX_DrvGetTrueTypeFile 50L
#define INDEX_DrvQueryFontFile 51L
#define INDEX_DrvMovePanning 52L
#define INDEX_DrvQueryAdvanceWidths 53L
#define INDEX_DrvSetPixelFormat 54L
#define INDEX_DrvDescribePixelFormat 55L
#define INDEX_DrvSwapBuffers 56L
#define INDEX_DrvStartBanding 57L
#define INDEX_DrvNextBand 58L
#define INDEX_DrvGetDirectDrawInfo 59L
#define INDEX_DrvEnableDirectDraw 60L
#define INDEX_DrvDisableDirectDraw 61L
#define INDEX_DrvQuerySpoolType 62L
#define INDEX_DrvIcmCreateColorTransform 64L
#define INDEX_DrvIcmDeleteColorTransform 65L
#define INDEX_DrvIcmCheckBitmapBits 66L
#define INDEX_DrvIcmSetDeviceGammaRamp 67L
#define INDEX_DrvGradientFill 68L
#define INDEX_DrvStretchBltROP 69L
#define INDEX_DrvPlgBlt 70L
#define INDEX_DrvAlphaBlend 71L
#define INDEX_DrvSynthesizeFont 72L
#define INDEX_DrvGetSynthesizedFontFiles 73L
#define INDEX_DrvTransparentBlt 74L
#define INDEX_DrvQueryPerBandInfo 75L
#define INDEX_DrvQueryDeviceSupport 76L
// The highest index, not a count: an array indexed by these values needs INDEX_LAST + 1 = 90
// entries.
#define INDEX_LAST 89L

// Surface hooks.
#define HOOK_BITBLT 0x00000001
// Bits for flHooks of EngAssociateSurface. A set bit sends that kind of drawing to the driver's
// function; without it the engine draws itself, which needs pixels it can reach. A hooked function
// must also be present in the driver's table.
#define HOOK_STRETCHBLT 0x00000002
#define HOOK_PLGBLT 0x00000004
#define HOOK_TEXTOUT 0x00000008
#define HOOK_PAINT 0x00000010
#define HOOK_STROKEPATH 0x00000020
#define HOOK_FILLPATH 0x00000040
#define HOOK_STROKEANDFILLPATH 0x00000080
#define HOOK_LINETO 0x00000100
#define HOOK_COPYBITS 0x00000400
#define HOOK_MOVEPANNING 0x00000800
#define HOOK_SYNCHRONIZE 0x00001000
#define HOOK_STRETCHBLTROP 0x00002000
#define HOOK_SYNCHRONIZEACCESS 0x00004000
#define HOOK_TRANSPARENTBLT 0x00008000
#define HOOK_ALPHABLEND 0x00010000
#define HOOK_GRADIENTFILL 0x00020000

// Bitmap formats, bitmap flags and surface types.
#define BMF_1BPP 1L
// Format codes for iBitmapFormat, not depths: BMF_24BPP is 5. Convert through a switch before
// computing row sizes.
#define BMF_4BPP 2L
#define BMF_8BPP 3L
#define BMF_16BPP 4L
#define BMF_24BPP 5L
#define BMF_32BPP 6L
// From here on the data is compressed, so the lDelta rule for finding a row does not apply.
#define BMF_4RLE 7L
#define BMF_8RLE 8L
#define BMF_JPEG 9L
#define BMF_PNG 10L
// A separate set from here: bits for fjBitmap and for the fl argument of EngCreateBitmap.
// BMF_TOPDOWN has the value of BMF_1BPP, so the two sets must not be mixed.
#define BMF_TOPDOWN 0x0001
#define BMF_NOZEROINIT 0x0002
#define BMF_DONTCACHE 0x0004
#define BMF_USERMEM 0x0008
#define BMF_KMSECTION 0x0010
#define BMF_NOTSYSMEM 0x0020
#define BMF_WINDOW_BLT 0x0040
#define BMF_UMPDMEM 0x0080
// Values of SURFOBJ::iType, to be compared for equality; 2 is not defined.
#define STYPE_BITMAP 0
#define STYPE_DEVICE 1
#define STYPE_DEVBITMAP 3

// GDIINFO and DEVINFO bits.
#define GCAPS_BEZIERS 0x00000001
// Bits for flGraphicsCaps. By setting one the driver promises to cope with that kind of drawing;
// work it does not claim may reach it broken down into simpler calls.
#define GCAPS_GEOMETRICWIDE 0x00000002
#define GCAPS_ALTERNATEFILL 0x00000004
#define GCAPS_WINDINGFILL 0x00000008
#define GCAPS_HALFTONE 0x00000010
#define GCAPS_COLOR_DITHER 0x00000020
#define GCAPS_HORIZSTRIKE 0x00000040
#define GCAPS_VERTSTRIKE 0x00000080
#define GCAPS_OPAQUERECT 0x00000100
#define GCAPS_VECTORFONT 0x00000200
#define GCAPS_MONO_DITHER 0x00000400
#define GCAPS_ASYNCCHANGE 0x00000800
#define GCAPS_ASYNCMOVE 0x00001000
#define GCAPS_DONTJOURNAL 0x00002000
#define GCAPS_DIRECTDRAW 0x00004000
#define GCAPS_ARBRUSHOPAQUE 0x00008000
#define GCAPS_PANNING 0x00010000
#define GCAPS_HIGHRESTEXT 0x00040000
#define GCAPS_PALMANAGED 0x00080000
#define GCAPS_DITHERONREALIZE 0x00200000
#define GCAPS_NO64BITMEMACCESS 0x00400000
#define GCAPS_FORCEDITHER 0x00800000
#define GCAPS_GRAY16 0x01000000
#define GCAPS_ICM 0x02000000
#define GCAPS_CMYKCOLOR 0x04000000
#define GCAPS_LAYERED 0x08000000
#define GCAPS_ARBRUSHTEXT 0x10000000
#define GCAPS_SCREENPRECISION 0x20000000
#define GCAPS_FONT_RASTERIZER 0x40000000
#define GCAPS_NUP 0x80000000
// Belongs to flGraphicsCaps2. Its value equals GCAPS_BEZIERS, so putting it in the first field
// would claim curves instead.
#define GCAPS2_JPEGSRC 0x00000001
#define GCAPS2_PNGSRC 0x00000008
// A bit for GDIINFO::flTextCaps; the RC_ bits that follow go to flRaster.
#define TC_RA_ABLE 0x00002000
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_BIGFONT 0x0400
#define RC_STRETCHBLT 0x0800
#define RC_FLOODFILL 0x1000
#define RC_STRETCHDIB 0x2000
// Values for ulHTOutputFormat. The numbering differs from the BMF_ codes: 8 bits per pixel is 4
// here and 3 there.
#define HT_FORMAT_1BPP 0
#define HT_FORMAT_4BPP 2
#define HT_FORMAT_4BPP_IRGB 3
#define HT_FORMAT_8BPP 4
#define HT_FORMAT_16BPP 5
#define HT_FORMAT_24BPP 6
#define HT_FORMAT_32BPP 7
#define HT_PATSIZE_4x4_M 1
#define HT_PATSIZE_8x8_M 5
#define HT_PATSIZE_DEFAULT 17
#define PRIMARY_ORDER_ABC 0
#define PRIMARY_ORDER_CBA 5

// Clip objects.
#define DC_TRIVIAL 0
// Values of CLIPOBJ::iDComplexity. As 2 is not defined, test for the named values.
#define DC_RECT 1
#define DC_COMPLEX 3
#define FC_RECT 1
#define FC_RECT4 2
#define FC_COMPLEX 3
// Values of iMode: whether the region is at hand as rectangles or as a path for
// CLIPOBJ_ppoGetPath.
#define TC_RECTANGLES 4
#define TC_PATHOBJ 2
#define OC_BANK_CLIP 1
#define CT_RECTANGLES 0L
// Enumeration order for CLIPOBJ_cEnumStart. Bit 0 means leftwards and bit 1 upwards, so CD_LEFTUP
// is 1 | 2 = 3. When source and target overlap, the order must keep unread pixels from being
// overwritten; otherwise CD_ANY will do.
#define CD_RIGHTDOWN 0x00000000
#define CD_LEFTDOWN 0x00000001
#define CD_LEFTWARDS 0x00000001
#define CD_RIGHTUP 0x00000002
#define CD_UPWARDS 0x00000002
#define CD_LEFTUP 0x00000003
#define CD_ANY 0x00000004

// Path objects.
#define PO_BEZIERS 0x00000001
#define PO_ELLIPSE 0x00000002
#define PO_ALL_INTEGERS 0x00000004
#define PO_ENUM_AS_INTEGERS 0x00000008
// Bits for PATHDATA::flags. A subpath may span several runs: PD_BEGINSUBPATH stands on its first,
// PD_ENDSUBPATH on its last, and PD_CLOSEFIGURE asks for a line back to the start.
#define PD_BEGINSUBPATH 0x00000001
#define PD_ENDSUBPATH 0x00000002
#define PD_RESETSTYLE 0x00000004
#define PD_CLOSEFIGURE 0x00000008
#define PD_BEZIERS 0x00000010
// The five bits together, 0x1F; useful for masking out anything else.
#define PD_ALL (PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_RESETSTYLE | PD_CLOSEFIGURE | PD_BEZIERS)
// Fill rules for flOptions. Where two outlines of the same direction overlap, the alternate rule
// leaves a hole and the winding rule fills.
#define FP_ALTERNATEMODE 1L
#define FP_WINDINGMODE 2L

// Line attributes.
#define LA_GEOMETRIC 0x00000001
// Bits for LINEATTRS::fl. LA_GEOMETRIC also settles which member of the FLOAT_LONG fields is
// valid.
#define LA_ALTERNATE 0x00000002
#define LA_STARTGAP 0x00000004
#define LA_STYLED 0x00000008
#define JOIN_ROUND 0L
#define JOIN_BEVEL 1L
#define JOIN_MITER 2L
#define ENDCAP_ROUND 0L
#define ENDCAP_SQUARE 1L
#define ENDCAP_BUTT 2L

// Brush objects.
#define BR_DEVICE_ICM 0x01
#define BR_HOST_ICM 0x02
#define BR_CMYKCOLOR 0x04
#define BR_ORIGCOLOR 0x08
// A flag in the iHatch argument of DrvRealizeBrush: when it is set, the low 24 bits are an RGB
// colour to dither, not a hatch number.
#define RB_DITHERCOLOR 0x80000000L

// Translation objects and palettes.
#define XO_TRIVIAL 0x00000001
// Bits for XLATEOBJ::flXlate, up to XO_HOST_ICM.
#define XO_TABLE 0x00000002
#define XO_TO_MONO 0x00000004
#define XO_FROM_CMYK 0x00000008
#define XO_DEVICE_ICM 0x00000010
#define XO_HOST_ICM 0x00000020
// Values for the iPal argument of XLATEOBJ_cGetPalette, not bits: XO_DESTDCPALETTE is 3, which is
// not a combination of 1 and 2.
#define XO_SRCPALETTE 1
#define XO_DESTPALETTE 2
#define XO_DESTDCPALETTE 3
#define XO_SRCBITFIELDS 4
#define XO_DESTBITFIELDS 5
#define PAL_INDEXED 0x00000001
#define PAL_BITFIELDS 0x00000002
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008
#define PAL_CMYK 0x00000010

// Transform objects.
#define GX_IDENTITY 0L
// Results of XFORMOBJ_iGetXform, from simple to general. For GX_OFFSET and below the scale is 1,
// so a driver can skip the multiplication.
#define GX_OFFSET 1L
#define GX_SCALE 2L
#define GX_GENERAL 3L
// Modes of XFORMOBJ_bApplyXform. L stands for whole-number points and FX for FIX points, so the
// mode decides how pvIn and pvOut are read: XF_LTOFX takes POINTL and gives POINTFIX.
#define XF_LTOL 0L
#define XF_INV_LTOL 1L
#define XF_LTOFX 2L
#define XF_INV_FXTOL 3L

// Font objects and string objects.
#define FO_TYPE_RASTER 0x00000001
// Bits for FONTOBJ::flFontType. Test them singly, since the kind of font, its simulations and its
// antialiasing are combined in one value.
#define FO_TYPE_DEVICE 0x00000002
#define FO_TYPE_TRUETYPE 0x00000004
#define FO_TYPE_OPENTYPE 0x00000008
#define FO_SIM_BOLD 0x00002000
#define FO_SIM_ITALIC 0x00004000
#define FO_EM_HEIGHT 0x00008000
#define FO_GRAY16 0x00010000
#define FO_NOGRAY16 0x00020000
#define FO_NOHINTS 0x00040000
#define FO_NO_CHOICE 0x00080000
#define FO_CFF 0x00100000
#define FO_POSTSCRIPT 0x00200000
#define FO_MULTIPLEMASTER 0x00400000
#define FO_VERT_FACE 0x00800000
#define FO_DBCS_FONT 0x01000000
// Modes of FONTOBJ_cGetGlyphs. They decide whether the results are handles, GLYPHDEFs holding
// bitmaps or GLYPHDEFs holding paths.
#define FO_HGLYPHS 0L
#define FO_GLYPHBITS 1L
#define FO_PATHOBJ 2L
#define FO_DEVICE_FONT 1L
#define FO_OUTLINE_TEXT 2L
#define QFD_GLYPHANDBITMAP 1L
#define QFD_GLYPHANDOUTLINE 2L
#define QFD_MAXEXTENTS 3L
#define QFD_TT_GLYPHANDBITMAP 4L
#define QFD_GLYPHANDOUTLINE_IN_DEVICE 5L
#define QFT_LIGATURES 1L
#define QFT_KERNPAIRS 2L
#define QFT_GLYPHSET 3L
#define QAW_GETWIDTHS 0
#define QAW_GETEASYWIDTHS 1
#define GS_UNICODE_HANDLES 0x00000001
#define GS_8BIT_HANDLES 0x00000002
#define GS_16BIT_HANDLES 0x00000004
// Bits for STROBJ::flAccel. They permit shortcuts; SO_GLYPHINDEX_TEXTOUT in addition means that
// pwszOrg holds glyph indexes, not characters.
#define SO_FLAG_DEFAULT_PLACEMENT 0x00000001
#define SO_HORIZONTAL 0x00000002
#define SO_VERTICAL 0x00000004
#define SO_REVERSED 0x00000008
#define SO_ZERO_BEARINGS 0x00000010
#define SO_CHAR_INC_EQUAL_BM_BASE 0x00000020
#define SO_MAXEXT_EQUAL_BM_SIDE 0x00000040
#define SO_DO_NOT_SUBSTITUTE_DEVICE_FONT 0x00000080
#define SO_GLYPHINDEX_TEXTOUT 0x00000100
#define SO_ESC_NOT_ORIENT 0x00000200
#define SO_DXDY 0x00000400
#define SO_CHARACTER_EXTRA 0x00000800
#define SO_BREAK_EXTRA 0x00001000
// Bits for IFIMETRICS::flInfo, describing what the face can deliver.
#define FM_INFO_TECH_TRUETYPE 0x00000001
#define FM_INFO_TECH_BITMAP 0x00000002
#define FM_INFO_TECH_STROKE 0x00000004
#define FM_INFO_TECH_OUTLINE_NOT_TRUETYPE 0x00000008
#define FM_INFO_ARB_XFORMS 0x00000010
#define FM_INFO_1BPP 0x00000020
#define FM_INFO_4BPP 0x00000040
#define FM_INFO_8BPP 0x00000080
#define FM_INFO_16BPP 0x00000100
#define FM_INFO_24BPP 0x00000200
#define FM_INFO_32BPP 0x00000400
#define FM_INFO_INTEGER_WIDTH 0x00000800
#define FM_INFO_CONSTANT_WIDTH 0x00001000
#define FM_INFO_NOT_CONTIGUOUS 0x00002000
#define FM_INFO_RETURNS_OUTLINES 0x00008000
#define FM_INFO_RETURNS_BITMAPS 0x00020000
#define FM_INFO_RIGHT_HANDED 0x00040000
#define FM_INFO_INTEGRAL_SCALING 0x00080000
#define FM_INFO_90DEGREE_ROTATIONS 0x00100000
#define FM_INFO_OPTICALLY_FIXED_PITCH 0x00200000
#define FM_INFO_NONNEGATIVE_AC 0x00800000
#define FM_INFO_FAMILY_EQUIV 0x20000000
// Bits for fsSelection, in IFIMETRICS and in FONTDIFF alike.
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_UNDERSCORE 0x0002
#define FM_SEL_NEGATIVE 0x0004
#define FM_SEL_OUTLINED 0x0008
#define FM_SEL_STRIKEOUT 0x0010
#define FM_SEL_BOLD 0x0020
#define FM_SEL_REGULAR 0x0040

// Mix modes: the low byte is the foreground ROP2, the next byte the background ROP2.
#define MIX_COPYPEN R2_COPYPEN

// Escapes GDI itself sends to a printer driver.
#define ESC_QUERYESCSUPPORT QUERYESCSUPPORT

// The driver's entry points as GDI calls them.
using PFN_DrvEnableDriver = BOOL(APIENTRY*)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
using PFN_DrvDisableDriver = void(APIENTRY*)();
using PFN_DrvQueryDriverInfo = BOOL(APIENTRY*)(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
using PFN_DrvEnablePDEV = DHPDEV(APIENTRY*)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                            ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                            LPWSTR pwszDeviceName, HANDLE hDriver);
using PFN_DrvCompletePDEV = void(APIENTRY*)(DHPDEV dhpdev, HDEV hdev);
using PFN_DrvDisablePDEV = void(APIENTRY*)(DHPDEV dhpdev);
using PFN_DrvResetPDEV = BOOL(APIENTRY*)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
using PFN_DrvEnableSurface = HSURF(APIENTRY*)(DHPDEV dhpdev);
using PFN_DrvDisableSurface = void(APIENTRY*)(DHPDEV dhpdev);
using PFN_DrvStartDoc = BOOL(APIENTRY*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvEndDoc = BOOL(APIENTRY*)(SURFOBJ* pso, FLONG fl);
#define ED_ABORTDOC 0x00000001  // DrvEndDoc: the job is being ended before its completion
using PFN_DrvStartPage = BOOL(APIENTRY*)(SURFOBJ* pso);
using PFN_DrvSendPage = BOOL(APIENTRY*)(SURFOBJ* pso);
using PFN_DrvStartBanding = BOOL(APIENTRY*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvNextBand = BOOL(APIENTRY*)(SURFOBJ* pso, POINTL* pptl);
using PFN_DrvBitBlt = BOOL(APIENTRY*)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                      RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                                      ROP4 rop4);
using PFN_DrvCopyBits = BOOL(APIENTRY*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                        POINTL* pptlSrc);
using PFN_DrvStretchBlt = BOOL(APIENTRY*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                          XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                          RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
using PFN_DrvStretchBltROP = BOOL(APIENTRY*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                             XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                             RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
using PFN_DrvTextOut = BOOL(APIENTRY*)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                       RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                       MIX mix);
using PFN_DrvStrokePath = BOOL(APIENTRY*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                          POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
using PFN_DrvFillPath = BOOL(APIENTRY*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                        MIX mix, FLONG flOptions);
using PFN_DrvStrokeAndFillPath = BOOL(APIENTRY*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                                 BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                                 POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
using PFN_DrvPaint = BOOL(APIENTRY*)(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
using PFN_DrvRealizeBrush = BOOL(APIENTRY*)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                            XLATEOBJ* pxlo, ULONG iHatch);
using PFN_DrvDitherColor = ULONG(APIENTRY*)(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG* pul);
using PFN_DrvEscape = ULONG(APIENTRY*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
using PFN_DrvGetGlyphMode = ULONG(APIENTRY*)(DHPDEV dhpdev, FONTOBJ* pfo);

WINSIM_BEGIN_C
// Surfaces.
WINSIM_API HBITMAP APIENTRY EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// Creates a surface without pixels, for a driver that keeps its own. The dhsurf value returns in
// SURFOBJ::dhsurf on each drawing call.
WINSIM_API HSURF APIENTRY EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
// Ties the surface to the device and sets its hooks. It has to be called before DrvEnableSurface
// returns the handle, or drawing does not reach the driver's functions.
WINSIM_API BOOL APIENTRY EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
// Marks the surface as one that holds a band of the page, so that the page is replayed through
// DrvStartBanding and DrvNextBand.
WINSIM_API BOOL APIENTRY EngMarkBandingSurface(HSURF hsurf);
WINSIM_API BOOL APIENTRY EngDeleteSurface(HSURF hsurf);
// Gives access to the SURFOBJ behind a handle, or null on failure. Each successful lock needs one
// EngUnlockSurface, after which the pointer must not be used.
WINSIM_API SURFOBJ* APIENTRY EngLockSurface(HSURF hsurf);
WINSIM_API void APIENTRY EngUnlockSurface(SURFOBJ* pso);
// Fills the rectangle with iColor, a colour index in the surface's own format and not an RGB
// value.
WINSIM_API BOOL APIENTRY EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);

// Palettes.
WINSIM_API HPALETTE APIENTRY EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                              FLONG flBlue);
WINSIM_API BOOL APIENTRY EngDeletePalette(HPALETTE hpal);

// Drawing.
WINSIM_API BOOL APIENTRY EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                   RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                                   ROP4 rop4);
// A hooked driver function can hand its call on to the Eng function of the same name. The target
// must then be a surface whose pixels the engine can reach, or the call would lead back to the
// driver.
WINSIM_API BOOL APIENTRY EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                     POINTL* pptlSrc);
WINSIM_API BOOL APIENTRY EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                       XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                       RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
WINSIM_API BOOL APIENTRY EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                          XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                          RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
WINSIM_API BOOL APIENTRY EngPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix);
WINSIM_API BOOL APIENTRY EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                       POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
WINSIM_API BOOL APIENTRY EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                     MIX mix, FLONG flOptions);
WINSIM_API BOOL APIENTRY EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                              BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                              POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
WINSIM_API BOOL APIENTRY EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                    RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix);

// Engine objects.
WINSIM_API ULONG APIENTRY CLIPOBJ_cEnumStart(CLIPOBJ* pco, BOOL bAll, ULONG iType, ULONG iDirection, ULONG cLimit);
// Call CLIPOBJ_cEnumStart first. The cj argument is the buffer size in bytes and pul points to an
// ENUMRECTS. TRUE means that more follow, so the rectangles of the batch must be drawn even when
// the result is FALSE; c can be 0.
WINSIM_API BOOL APIENTRY CLIPOBJ_bEnum(CLIPOBJ* pco, ULONG cj, ULONG* pul);
// Returns a new path that the caller releases with EngDeletePath.
WINSIM_API PATHOBJ* APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ* pco);
WINSIM_API void APIENTRY EngDeletePath(PATHOBJ* ppo);
WINSIM_API void APIENTRY PATHOBJ_vEnumStart(PATHOBJ* ppo);
// Follows PATHOBJ_vEnumStart, which rewinds. TRUE means that more runs remain, so the final run
// comes with FALSE and still has to be handled.
WINSIM_API BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ* ppo, PATHDATA* ppd);
WINSIM_API void APIENTRY PATHOBJ_vGetBounds(PATHOBJ* ppo, RECTFX* prectfx);
// Called from within DrvRealizeBrush to get cj bytes for the driver's form of the brush. The
// engine owns this memory and frees it with the brush.
WINSIM_API PVOID APIENTRY BRUSHOBJ_pvAllocRbrush(BRUSHOBJ* pbo, ULONG cj);
// Returns the realized brush. If there is none yet it causes a call of DrvRealizeBrush, so null
// means that the realization failed.
WINSIM_API PVOID APIENTRY BRUSHOBJ_pvGetRbrush(BRUSHOBJ* pbo);
WINSIM_API ULONG APIENTRY BRUSHOBJ_ulGetBrushColor(BRUSHOBJ* pbo);
WINSIM_API ULONG APIENTRY XLATEOBJ_iXlate(XLATEOBJ* pxlo, ULONG iColor);
// With XO_SRCPALETTE or XO_DESTPALETTE it copies up to cPal entries to pPal and returns their
// number.
WINSIM_API ULONG APIENTRY XLATEOBJ_cGetPalette(XLATEOBJ* pxlo, ULONG iPal, ULONG cPal, ULONG* pPal);
WINSIM_API ULONG APIENTRY XFORMOBJ_iGetXform(XFORMOBJ* pxo, XFORML* pxform);
WINSIM_API BOOL APIENTRY XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);
// Fills ppvGlyph with one pointer for each handle in phg. The data belongs to the font object, and
// a later call can replace it, so copy what must last.
WINSIM_API ULONG APIENTRY FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
WINSIM_API IFIMETRICS* APIENTRY FONTOBJ_pifi(FONTOBJ* pfo);
WINSIM_API XFORMOBJ* APIENTRY FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// The result belongs to the engine; it is the map for finding the characters behind glyph handles.
WINSIM_API FD_GLYPHSET* APIENTRY FONTOBJ_pfdg(FONTOBJ* pfo);
WINSIM_API void APIENTRY STROBJ_vEnumStart(STROBJ* pstro);
// After STROBJ_vEnumStart it returns the glyphs in batches, *pc at a time. As with paths, FALSE
// can accompany a last batch that still needs drawing.
WINSIM_API BOOL APIENTRY STROBJ_bEnum(STROBJ* pstro, ULONG* pc, GLYPHPOS** ppgpos);

// Services.
#define FL_ZERO_MEMORY 0x00000001
// FL_ZERO_MEMORY requests cleared memory. Without it the contents of an EngAllocMem block are
// undefined.
#define FL_NONPAGED_MEMORY 0x00000002
// Returns null on failure. Release the block with EngFreeMem; the EngAllocUserMem blocks have
// their own EngFreeUserMem, and the pairs must not be crossed.
WINSIM_API PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag);
WINSIM_API void APIENTRY EngFreeMem(PVOID Mem);
WINSIM_API PVOID APIENTRY EngAllocUserMem(SIZE_T cj, ULONG tag);
WINSIM_API void APIENTRY EngFreeUserMem(PVOID pv);

// Eight USHORTs in this order. The order differs from SYSTEMTIME, where the weekday comes third,
// so the two cannot be cast to each other.
struct ENG_TIME_FIELDS {
  USHORT usYear;
  USHORT usMonth;
  USHORT usDay;
  USHORT usHour;
  USHORT usMinute;
  USHORT usSecond;
  USHORT usMilliseconds;
  USHORT usWeekday;
};
static_assert(sizeof(ENG_TIME_FIELDS) == 16);
WINSIM_API void APIENTRY EngQueryLocalTime(ENG_TIME_FIELDS* ptf);
WINSIM_API void APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage);
// Both sizes are in bytes, also for the wide string: three ASCII characters need 6 bytes. No
// terminator is added beyond what the input contains.
WINSIM_API void APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                                ULONG* BytesInUnicodeString, PCHAR MultiByteString,
                                                ULONG BytesInMultiByteString);
// The reverse direction, also measured in bytes: pass the number of wide characters times two.
// Output that does not fit in MaxBytesInMultiByteString is cut off.
WINSIM_API void APIENTRY EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                                ULONG* BytesInMultiByteString, PWSTR UnicodeString,
                                                ULONG BytesInUnicodeString);
// Returns a pointer into the loaded module and the size through pulSize. The data is not a
// separate block, so it ends with EngFreeModule and must not be freed.
WINSIM_API PVOID APIENTRY EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);
WINSIM_API HANDLE APIENTRY EngLoadModule(LPWSTR pwsz);
WINSIM_API void APIENTRY EngFreeModule(HANDLE h);
WINSIM_API ULONG APIENTRY EngGetLastError();
WINSIM_API void APIENTRY EngSetLastError(ULONG iError);
WINSIM_END_C
