// The description of the current font that every text method fills before it sends text, and
// the font records made from it: 0x50 (font by ANSI name, for characters and outlines) and 0x56
// (a downloaded font with its wide face name, or the bitmap-font form with an ANSI name).
#pragma once

#include <cstdint>

#include "text/name_ansi.h"

namespace zema::gr {

struct OutputChannel;

// How the text of a font travels.
enum TextMode : std::uint8_t {
  kTextChars = 2,     // characters with the font name
  kTextOutlines = 4,  // glyph outlines
  kTextBitmaps = 5,   // glyph bitmaps after a bitmap-font record
};

struct TextFontDesc {
  std::uint8_t italic;
  std::uint8_t bold;
  std::uint8_t mode;
  std::uint8_t vertical;
  std::uint8_t downloaded;
  std::uint8_t charset;
  std::uint8_t pitch_and_family;
  std::uint8_t bold2;
  std::int16_t weight;
  std::int16_t angle;  // whole degrees, 0 to 359 counter-clockwise
  std::int16_t em_height;
  std::int16_t em_width;
  std::int16_t avg_width;
  // ANSI (methods A and B) or UTF-16 (method C), zero-terminated.
  std::uint8_t family_name[kNameFieldSize];
  std::uint8_t face_name[kNameFieldSize];
  std::uint16_t reserved;
  std::uint16_t default_char;
  std::uint32_t font_id;     // the FONTOBJ's iUniq
  std::uint16_t generation;  // of the glyph cache
  std::uint8_t glyph_mode;   // 3 glyph indexes, 2 characters
  std::uint8_t download_kind;
  std::uint8_t eudc;
};

// Font flags of records 0x50 and 0x56.
std::uint16_t FontFlagsNamed(const TextFontDesc& desc);
std::uint16_t FontFlagsOutline(const TextFontDesc& desc);
std::uint16_t FontFlagsDownload(const TextFontDesc& desc);

// Bytes of an ANSI name as records 0x50 and 0x56 carry it: twice the 16-bit units before the
// first zero unit of the field, so the name with one or two of its zero bytes.
std::uint32_t FontAnsiNameBytes(const std::uint8_t (&field)[kNameFieldSize]);

// 0x50 with the flags of the character and outline paths, 0x50 of the outline method, 0x56 in
// its bitmap-font form and 0x56 with the wide face name; null when no room can be had.
std::uint8_t* DListPutNamedFont(OutputChannel* channel, const TextFontDesc& desc);
std::uint8_t* DListPutOutlineFont(OutputChannel* channel, const TextFontDesc& desc);
std::uint8_t* DListPutBitmapFont(OutputChannel* channel, const TextFontDesc& desc);
std::uint8_t* DListPutFont(OutputChannel* channel, const TextFontDesc& desc);

}  // namespace zema::gr
