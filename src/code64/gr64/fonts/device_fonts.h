// The printer-resident fonts of the device instance: their descriptors copied from zemagr's own
// resources, the code sets they use, and the glyph sets loaded for those on first demand.
#pragma once

#include <cstdint>

#include "winsim/ddi.h"

namespace zema::gr {

struct Pdev;

inline constexpr int kDevFontDescriptorType = 258;
inline constexpr int kDevFontGlyphSetType = 260;
inline constexpr std::uint32_t kDevFontCount = 4;
inline constexpr std::uint32_t kDevFontCodeSets = 6;
// The descriptor's fixed head: widths by code, then the offsets of its texts at 572.
inline constexpr std::uint32_t kDevFontCodeSetNameAt = 572;
inline constexpr std::uint32_t kDevFontHeadSize = 592;

struct DevFontCodeSetRow {
  const char* name;
  std::uint32_t charset;
  FD_GLYPHSET* glyphs;  // null until a font of this code set asks for it
};

struct DevFontRow {
  std::uint32_t code_set;
  std::uint8_t* descriptor;
  std::uint32_t size;
};

struct DevFontTable {
  std::uint32_t count;
  HANDLE module;
  DevFontCodeSetRow code_sets[kDevFontCodeSets];
  DevFontRow fonts[kDevFontCount];
};

// The table with the four descriptors, or null when a resource is missing or malformed or the
// pool refuses; `count` gets the number of fonts (0 on failure).
DevFontTable* DevFontTableLoad(Pdev* pdev, HANDLE module, std::uint32_t* count);
void DevFontTableFree(Pdev* pdev, DevFontTable* table);
// Font 1-4's descriptor, or null.
const std::uint8_t* DevFontGetDescriptor(const DevFontTable* table, std::uint32_t font);
// The descriptor's IFIMETRICS.
const IFIMETRICS* DevFontMetrics(const std::uint8_t* descriptor);
// The index of the descriptor's code set among the first four rows; 2 when none matches.
std::uint32_t DevFontCodeSet(const std::uint8_t* descriptor, std::uint32_t size);
FD_GLYPHSET* DevFontLoadGlyphSet(Pdev* pdev, HANDLE module, int id);
FD_GLYPHSET* DevFontGetGlyphSet(Pdev* pdev, DevFontTable* table, std::uint32_t font);
// Width in font units: the average width for single bytes and half-width codes, else the
// maximum width.
std::int32_t DevFontWidth(const std::uint8_t* descriptor, HGLYPH glyph);
// DrvEnablePDEV's part: the table, when the settings ask for the printer's own fonts.
void DevFontEnable(Pdev* pdev);

}  // namespace zema::gr
