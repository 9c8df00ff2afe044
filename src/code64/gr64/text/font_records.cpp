// Records 0x50 and 0x56: the font selection that precedes a font's first text on the page.
#include <cstring>

#include "devmode/byte_fields.h"
#include "output/channel.h"
#include "output/stream_format.h"
#include "text/font_desc.h"

namespace zema::gr {
namespace {

std::uint16_t CommonFlags(const TextFontDesc& d) {
  return static_cast<std::uint16_t>((d.italic ? 0x01 : 0) | (d.bold ? 0x02 : 0) | (d.bold2 ? 0x20 : 0) |
                                    (d.vertical ? 0x80 : 0) | (d.downloaded ? 0x40 : 0));
}

// The 32-byte head shared by both font records: flags, weight, angle, em sizes, total length,
// reserved value and default character.
std::uint8_t* PutHead(OutputChannel* channel, std::uint8_t op, std::uint32_t size, std::uint16_t flags,
                      const TextFontDesc& d) {
  // The total length travels in a 16-bit field at offset 14, so a larger record is refused.
  if (size > 0xFFFF) return nullptr;
  std::uint8_t* r = ChannelAllocRecord(channel, size);
  if (!r) return nullptr;
  // Bytes the callers leave unset, including the padding behind the name, go out as zeros.
  std::memset(r, 0, size);
  r[0] = op;
  WriteField<std::uint16_t>(r, 4, flags);
  WriteField<std::int16_t>(r, 6, d.weight);
  WriteField<std::int16_t>(r, 8, d.angle);
  WriteField<std::int16_t>(r, 10, d.em_width);
  WriteField<std::int16_t>(r, 12, d.em_height);
  WriteField<std::uint16_t>(r, 14, static_cast<std::uint16_t>(size));
  WriteField<std::uint16_t>(r, 20, d.reserved);
  WriteField<std::uint16_t>(r, 22, d.default_char);
  return r;
}

// The name starts at offset 24 and the size is rounded to a multiple of 4, leaving two or four
// zero bytes behind it: n = 10 gives 36 bytes, n = 12 gives 40.
std::uint8_t* PutAnsiNamed(OutputChannel* channel, const TextFontDesc& d, std::uint16_t flags) {
  const std::uint32_t n = FontAnsiNameBytes(d.face_name);
  std::uint8_t* r = PutHead(channel, kOpFontName, (n + 28) & ~3u, flags, d);
  if (!r) return nullptr;
  r[2] = d.charset;
  r[3] = d.pitch_and_family;
  std::memcpy(r + 24, d.face_name, n);
  return r;
}

}  // namespace

// Counts byte pairs, so "Arial" gives 6 with one zero byte included, and "Symbol" gives 6 with
// none. The field must be zero behind the name: after an odd length, stale bytes would be counted
// too.
std::uint32_t FontAnsiNameBytes(const std::uint8_t (&field)[kNameFieldSize]) {
  std::uint32_t units = 0;
  while (units < kNameFieldSize / 2 && (field[2 * units] | field[2 * units + 1]) != 0) ++units;
  return 2 * units;
}

std::uint16_t FontFlagsNamed(const TextFontDesc& d) {
  std::uint16_t flags = CommonFlags(d);
  // Modes 2 and 5 both fall to 0x08. The glyph-index bit is added on top, so mode 2 with
  // glyph_mode 3 carries 0x18.
  flags |= d.mode == 1 ? 0x04 : d.mode == 3 ? 0x10 : d.mode == 4 ? 0x200 : 0x08;
  if (d.glyph_mode == 3) flags |= 0x10;
  if (d.mode != kTextChars) flags |= 0x2000;
  return flags;
}

// Ignores the mode: 0x200 and 0x2000 are fixed, and 0x10 replaces 0x08 for glyph indexes, so a
// plain font gives 0x2210 or 0x2208.
std::uint16_t FontFlagsOutline(const TextFontDesc& d) {
  return static_cast<std::uint16_t>(CommonFlags(d) | (d.glyph_mode == 3 ? 0x10 : 0x08) | 0x200 | 0x2000);
}

std::uint16_t FontFlagsDownload(const TextFontDesc& d) {
  // download_kind is a pair of bits, so 3 sets both 0x200 and 0x4000.
  return static_cast<std::uint16_t>(CommonFlags(d) | (d.glyph_mode == 3 ? 0x10 : 0x08) |
                                    (d.download_kind & 1 ? 0x200 : 0) | (d.download_kind & 2 ? 0x4000 : 0) |
                                    (d.eudc ? 0x2000 : 0));
}

std::uint8_t* DListPutNamedFont(OutputChannel* channel, const TextFontDesc& d) {
  return PutAnsiNamed(channel, d, FontFlagsNamed(d));
}

std::uint8_t* DListPutOutlineFont(OutputChannel* channel, const TextFontDesc& d) {
  return PutAnsiNamed(channel, d, FontFlagsOutline(d));
}

// Here the name starts at 32, and charset and pitch sit one byte earlier than in record 0x50.
std::uint8_t* DListPutBitmapFont(OutputChannel* channel, const TextFontDesc& d) {
  const std::uint32_t n = FontAnsiNameBytes(d.face_name);
  std::uint8_t* r = PutHead(channel, kOpFont, (n + 36) & ~3u, FontFlagsNamed(d), d);
  if (!r) return nullptr;
  r[1] = d.charset;
  r[2] = d.pitch_and_family;
  std::memcpy(r + 32, d.face_name, n);
  return r;
}

// Here the name is UTF-16. The count stops one unit short of the field's end, and rounding leaves
// room for a zero unit: 5 characters make 44 bytes, with the name ending at 42.
std::uint8_t* DListPutFont(OutputChannel* channel, const TextFontDesc& d) {
  std::uint32_t chars = 0;
  while (chars < kNameFieldSize / 2 - 1 && (d.face_name[2 * chars] | d.face_name[2 * chars + 1]) != 0) ++chars;
  std::uint8_t* r = PutHead(channel, kOpFont, (2 * chars + 37) & ~3u, FontFlagsDownload(d), d);
  if (!r) return nullptr;
  r[1] = d.charset;
  r[2] = d.pitch_and_family;
  std::memcpy(r + 32, d.face_name, 2 * chars);
  return r;
}

}  // namespace zema::gr
