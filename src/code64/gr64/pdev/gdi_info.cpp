// What the device tells GDI it can do: GDIINFO and DEVINFO, from the instance's settings.
#include <algorithm>
#include <cstring>
#include <limits>

#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"

namespace zema::gr {
namespace {

constexpr ULONG kManyColors = 0xFFFFFF;
constexpr ULONG kPrimaryOrderCba = 4;  // cyan, magenta, yellow in the order C, B, A

struct ColorFormat {
  ULONG bits, planes, colors, palette_registers;
};

// One-bit output needs colour process 1; in raster mode it also needs `color` 1, as any other
// non-zero process there gets 24 bits in one plane. Outside raster mode only process 2 does. The
// remaining cases use three planes of 8 bits.
ColorFormat FormatOf(const Pdev* pdev) {
  if (pdev->raster_mode) {
    if (pdev->color_process == 1 && pdev->color == 1) return {1, 1, 2, 2};
    if (pdev->color_process != 0) return {24, 1, kManyColors, kManyColors};
    return {8, 3, kManyColors, kManyColors};
  }
  if (pdev->color_process == 1) return pdev->color == 2 ? ColorFormat{1, 1, 8, 20} : ColorFormat{1, 1, 2, 2};
  if (pdev->color_process == 2) return {24, 1, kManyColors, kManyColors};
  return {8, 3, kManyColors, kManyColors};
}

// COLORINFO numbers carry four implied decimals, so 6380 stands for 0.6380 and the gamma 12500 for
// 1.25.
constexpr COLORINFO kColorInfo = {
    {6380, 3350, 0}, {2345, 6075, 0}, {1410, 932, 0}, {2000, 2450, 0}, {5210, 2100, 0}, {4750, 5100, 0},
    {3127, 3290, 0}, 12500, 12500, 12500, 585, 120, 0, 0, 0, 10000};

// {charset, ANSI code page}.
constexpr ULONG kCharsetCodePages[][2] = {{0, 1252},   {128, 932},  {129, 949},  {130, 1361}, {134, 936},
                                          {136, 950},  {177, 1255}, {178, 1256}, {161, 1253}, {162, 1254},
                                          {186, 1257}, {238, 1250}, {204, 1251}, {222, 874}};

// A printable length of 0.1 mm as GDIINFO takes it: millimetres (print area 2) or negative
// micrometres, worked out wide so that no length overflows; a length GDIINFO cannot hold is 0.
ULONG PrintableSizeField(std::int32_t tenth_mm, bool millimetres) {
  // A length of 2970 (297 mm) becomes 297 in millimetres or -297000 in micrometres; the sign tells
  // GDI which unit it is.
  const std::int64_t value = millimetres ? std::int64_t{tenth_mm} / 10 : std::int64_t{tenth_mm} * -100;
  if (value < std::numeric_limits<LONG>::min() || value > std::numeric_limits<LONG>::max()) return 0;
  return static_cast<ULONG>(static_cast<LONG>(value));
}

// Indexed by the halftone pattern size 0 to 15; size 7, for example, gives an 8 by 8 dither cell.
constexpr USHORT kDitherSizes[16] = {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 16, 16};

void DefaultFont(const Pdev* pdev, LOGFONTW* font) {
  std::memset(font, 0, sizeof *font);
  // In these cases the font stays all zero, and PdevFillDevInfo then sets only its character set.
  if (pdev->raster_mode || pdev->language != 0 || !pdev->hidden_func4) return;
  // This is 10.5 points at 72 points to the inch: 600 dpi gives 6300 / 72 = 87 and a width of 43.
  font->lfHeight = (pdev->resolution * 10 + pdev->resolution / 2) / 72;
  font->lfWidth = font->lfHeight / 2;
  font->lfWeight = 400;
  font->lfCharSet = 128;
  font->lfOutPrecision = 1;
  font->lfClipPrecision = 2;
  font->lfQuality = 0;
  font->lfPitchAndFamily = 0x11;
  const std::u16string_view face = pdev->hidden2_func25 ? u"明朝" : u"ＭＳ 明朝";
  // copy() adds no terminator; the memset above supplies it.
  face.copy(font->lfFaceName, face.size());
}

}  // namespace

ULONG HalftonePatternSize(ULONG x_resolution, ULONG y_resolution, bool smaller) {
  // The coarser axis decides. At 600 by 1200 dpi the size is 7, or 5 when `smaller` is set. The
  // lowest result is 1, below 180 dpi with `smaller`.
  const ULONG r = std::min(x_resolution, y_resolution);
  ULONG size = r >= 2400 ? 15 : r >= 1800 ? 13 : r >= 1200 ? 11 : r >= 900 ? 9 : r >= 400 ? 7 : r < 180 ? 3 : 5;
  return smaller ? size - 2 : size;
}

bool CharsetFromCodePage(ULONG value, ULONG pair[2], int direction) {
  for (const auto& row : kCharsetCodePages) {
    // Direction 1 looks up a charset and direction 2 a code page: 932 with direction 2 fills the
    // pair with 128 and 932. Without a match `pair` is left untouched.
    if ((direction == 1 && row[0] == value) || (direction == 2 && row[1] == value)) {
      pair[0] = row[0];
      pair[1] = row[1];
      return true;
    }
  }
  return false;
}

ULONG SysGetAnsiCodePage() {
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  return ansi;
}

bool PdevHasDescribablePage(const Pdev* pdev) {
  if (!pdev || pdev->resolution == 0) return false;
  for (int i = 0; i < 2; ++i) {
    if (pdev->printable_size[i] <= 0 || pdev->printable_size_tenth_mm[i] <= 0) return false;
    // Micrometres are the larger of the two forms, so a length that passes here also fits LONG in
    // millimetres.
    if (PrintableSizeField(pdev->printable_size_tenth_mm[i], false) == 0) return false;
    // PdevFillGdiInfo casts this unsigned size to LONG, where a bigger value would turn negative.
    if (pdev->physical_size[i] > static_cast<std::uint32_t>(std::numeric_limits<LONG>::max())) return false;
  }
  return true;
}

void PdevFillGdiInfo(Pdev* pdev, ULONG size, GDIINFO* caller) {
  GDIINFO info{};
  info.ulVersion = 0x500;
  info.ulTechnology = DT_RASPRINTER;
  info.ulHorzSize = PrintableSizeField(pdev->printable_size_tenth_mm[0], pdev->print_area == 2);
  info.ulVertSize = PrintableSizeField(pdev->printable_size_tenth_mm[1], pdev->print_area == 2);
  info.ulHorzRes = static_cast<ULONG>(pdev->printable_size[0]);
  info.ulVertRes = static_cast<ULONG>(pdev->printable_size[1]);
  // Filling GDIINFO also records the page size in the instance, so the call changes more than the
  // caller's structure.
  pdev->page_width = info.ulHorzRes;
  pdev->page_height = static_cast<std::int32_t>(info.ulVertRes);
  const ColorFormat format = FormatOf(pdev);
  info.cBitsPixel = format.bits;
  info.cPlanes = format.planes;
  info.ulNumColors = format.colors;
  info.ulNumPalReg = format.palette_registers;
  info.ulLogPixelsX = info.ulLogPixelsY = pdev->resolution;
  info.flTextCaps = 0x581F;
  info.ulAspectX = info.ulAspectY = pdev->resolution;
  // The diagonal of a square pixel, the square root of 2 in integer arithmetic: 600 dpi gives 848.
  info.ulAspectXY = pdev->resolution * 1414u / 1000u;
  info.xStyleStep = info.yStyleStep = 1;
  info.denStyleStep = pdev->resolution / 25;
  info.ptlPhysOffset = {pdev->offset[0], pdev->offset[1]};
  info.szlPhysSize = {static_cast<LONG>(pdev->physical_size[0]), static_cast<LONG>(pdev->physical_size[1])};
  info.ciDevice = kColorInfo;
  info.ulPrimaryOrder = kPrimaryOrderCba;
  info.ulHTPatternSize = HalftonePatternSize(pdev->resolution, pdev->resolution, false);
  if (info.ulHTPatternSize > 15) info.ulHTPatternSize = 5;
  info.ulHTOutputFormat = PdevIsOneBit(pdev) ? HT_FORMAT_1BPP : HT_FORMAT_24BPP;
  info.flHTFlags = 2;  // HT_FLAG_HAS_BLACK_DYE
  // Only as many bytes as the caller has room for are copied, so a shorter GDIINFO is filled in
  // part and not overrun.
  std::memcpy(caller, &info, std::min<ULONG>(size, sizeof info));
}

bool PdevFillDevInfo(Pdev* pdev, ULONG size, DEVINFO* caller, ULONG pattern_size) {
  DEVINFO info{};
  info.flGraphicsCaps = pdev->raster_mode ? (GCAPS_HALFTONE | GCAPS_COLOR_DITHER | GCAPS_MONO_DITHER)
                                          : (GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL |
                                             GCAPS_WINDINGFILL | GCAPS_HALFTONE);
  // This flag keeps GDI from journaling the job, so it is set when EMF spooling is off or raw
  // output is forced.
  if (pdev->emf_spool == 0 || pdev->filter_force_raw == 1) info.flGraphicsCaps |= GCAPS_DONTJOURNAL;
  if (pdev->color == 2 && pdev->color_matching == 1 && pdev->icm_type == 1) info.flGraphicsCaps |= GCAPS_ICM;
  ULONG pair[2] = {0, 0};
  // A code page missing from the table falls back to charset 0.
  const ULONG charset = CharsetFromCodePage(SysGetAnsiCodePage(), pair, 2) ? pair[0] : 0;
  DefaultFont(pdev, &info.lfDefaultFont);
  // The copies are taken before the charsets are set, since they differ: the default font gets the
  // system's charset, replacing the one from DefaultFont, and the other two get 0.
  info.lfAnsiVarFont = info.lfAnsiFixFont = info.lfDefaultFont;
  info.lfDefaultFont.lfCharSet = static_cast<BYTE>(charset);
  info.lfAnsiVarFont.lfCharSet = info.lfAnsiFixFont.lfCharSet = 0;
  // The instance owns its palette, so a repeated call releases the old one first. Clearing the
  // handle keeps a later failure return from leaving a deleted palette behind.
  if (pdev->palette) EngDeletePalette(pdev->palette);
  pdev->palette = nullptr;
  HPALETTE palette = nullptr;
  if (pdev->raster_mode && pdev->color_process == 1 && pdev->color == 1) {
    // The limit of 15 keeps a larger pattern size inside the 16-entry dither table.
    const ULONG index = std::min<ULONG>(pattern_size, 15);
    info.cxDither = info.cyDither = kDitherSizes[index];
    info.iDitherFormat = BMF_1BPP;
    info.flGraphicsCaps |= GCAPS_FORCEDITHER;
    // The colour table is needed only while the palette is created, and is freed straight after.
    auto* colors = static_cast<ULONG*>(PdevPoolAlloc(pdev->pool, 2 * sizeof(ULONG)));
    if (!colors) return false;
    colors[0] = 0x000000;
    colors[1] = 0xFFFFFF;
    palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    PdevPoolFree(pdev->pool, colors);
  } else {
    info.iDitherFormat = BMF_24BPP;
    palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  }
  // `caller` is written only once a palette exists, so on a false return it is unchanged.
  if (!palette) return false;
  info.hpalDefault = palette;
  pdev->palette = palette;
  std::memcpy(caller, &info, std::min<ULONG>(size, sizeof info));
  return true;
}

}  // namespace zema::gr
