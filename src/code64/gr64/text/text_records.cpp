// Writers of the character, string, glyph and glyph-list records.
#include "text/text_records.h"

#include <cstring>

#include "devmode/byte_fields.h"
#include "output/channel.h"
#include "output/stream_format.h"

namespace zema::gr {
namespace {

// Builds the text records directly in the output channel's memory. The writers work out the size
// from the variable data, obtain a zeroed record through Reserve, fill fields at fixed offsets and
// copy the data in behind them. Sizes are multiples of four, with byte 0 holding the opcode and
// bytes 4 to 7 the size. Input is copied, so callers keep ownership of their buffers. A null
// return means that no record was written.
constexpr std::uint8_t kOpGlyphLoad = 0x54;

std::uint8_t* Reserve(OutputChannel* channel, std::uint64_t size, std::uint8_t op) {
  // Callers add sizes in 64 bits, so a total too large for the size field is refused here and not
  // cut short by the cast.
  if (size > UINT32_MAX) return nullptr;
  std::uint8_t* r = ChannelAllocRecord(channel, static_cast<std::uint32_t>(size));
  if (!r) return nullptr;
  // Clearing the record gives padding and fields a writer leaves out a defined value of zero.
  std::memset(r, 0, static_cast<std::size_t>(size));
  r[0] = op;
  WriteField<std::uint32_t>(r, 4, static_cast<std::uint32_t>(size));
  return r;
}

void PutRect(std::uint8_t* r, std::uint32_t at, const RECTL& rect) {
  WriteField<std::int32_t>(r, at, rect.left);
  WriteField<std::int32_t>(r, at + 4, rect.top);
  WriteField<std::int32_t>(r, at + 8, rect.right);
  WriteField<std::int32_t>(r, at + 12, rect.bottom);
}

void PutPoint(std::uint8_t* r, std::uint32_t at, std::int32_t x, std::int32_t y) {
  WriteField<std::int32_t>(r, at, x);
  WriteField<std::int32_t>(r, at + 4, y);
}

std::uint32_t RoundUp4(std::uint32_t n) { return (n + 3) & ~3u; }

}  // namespace

std::uint8_t* DListPutChar(OutputChannel* channel, const RECTL& box, std::int32_t x, std::int32_t y,
                           std::uint16_t code) {
  return DListPutCharData(channel, box, x, y, code, nullptr, 0);
}

std::uint8_t* DListPutCharData(OutputChannel* channel, const RECTL& box, std::int32_t x, std::int32_t y,
                               std::uint16_t code, const std::uint8_t* data, std::uint32_t length) {
  const bool with_data = data && length;
  // Adds the 36 fixed bytes and rounds up to four: 5 bytes of data give 44. A null pointer or a
  // zero length gives the plain 36-byte form, which is what DListPutChar asks for.
  std::uint8_t* r = Reserve(channel, with_data ? (std::uint64_t{length} + 39) & ~std::uint64_t{3} : 36, kOpChar);
  if (!r) return nullptr;
  r[2] = with_data ? 2 : 0;
  PutRect(r, 8, box);
  PutPoint(r, 24, x, y);
  WriteField<std::uint16_t>(r, 32, code);
  if (with_data) std::memcpy(r + 36, data, length);
  return r;
}

std::uint8_t* DListPutString(OutputChannel* channel, const RECTL& box, std::int32_t x, std::int32_t y,
                             const char16_t* chars, std::uint16_t count, const std::int16_t* advances,
                             std::uint16_t advance_count) {
  // The record holds one advance for all or one a character, and at least one character.
  if (count == 0 || (advance_count != 1 && advance_count != count)) return nullptr;
  // Each advance and each character takes two bytes. Three characters with their own advances need
  // 12 bytes, a 48-byte record; with one shared advance they need 8, a 44-byte record.
  const std::uint64_t body = 2 * std::uint64_t{advance_count} + 2 * std::uint64_t{count};
  std::uint8_t* r = Reserve(channel, ((body + 3) & ~std::uint64_t{3}) + 36, kOpString);
  if (!r) return nullptr;
  // The bit marks one advance per character. A single character leaves it clear, as both forms
  // have the same layout then.
  r[2] = advance_count == count && count > 1 ? 0x80 : 0;
  PutRect(r, 8, box);
  PutPoint(r, 24, x, y);
  WriteField<std::uint16_t>(r, 32, count);
  for (std::uint32_t i = 0; i < advance_count; ++i) WriteField<std::int16_t>(r, 36 + 2 * i, advances[i]);
  // The characters start right after the advances, at offset 42 when there are three of them.
  for (std::uint32_t i = 0; i < count; ++i) WriteField<std::uint16_t>(r, 36 + 2 * advance_count + 2 * i, chars[i]);
  return r;
}

std::uint8_t* DListPutText(OutputChannel* channel, const TextRun& run) {
  // Accepts the run letters 'S', 'T' and 'W' and refuses others before any channel space is taken.
  if (run.kind != 0x53 && run.kind != 0x54 && run.kind != 0x57) return nullptr;
  // A part is written only when its flag is set and its data is present. This lets a caller pass
  // null for a part it could not build.
  const bool with_bitmap = (run.flags & 0x01) && run.bitmap;
  const bool with_outline = (run.flags & 0x02) && run.outline_box && run.outline;
  const std::uint64_t b_and_a = with_outline ? 24 + std::uint64_t{run.outline_length} : 0;
  const std::uint64_t c = with_bitmap ? run.bitmap->size : 0;
  // The 64 fixed bytes plus both parts, rounded up: a bitmap of size 10 alone gives 76. Room is
  // reserved by the bitmap's size but its length is copied, so size must not be smaller than
  // length.
  std::uint8_t* r = Reserve(channel, (c + b_and_a + 67) & ~std::uint64_t{3}, kOpText);
  if (!r) return nullptr;
  r[1] = run.kind;
  // Clears the bit of each part left out, so the flags match the contents: 0x0B without an outline
  // is stored as 0x09.
  r[2] = static_cast<std::uint8_t>(run.flags & ~((with_bitmap ? 0 : 0x01) | (with_outline ? 0 : 0x02)));
  PutRect(r, 8, run.box);
  PutPoint(r, 24, run.reference.x, run.reference.y);
  PutPoint(r, 36, run.origin.x, run.origin.y);
  PutPoint(r, 44, run.size.cx, run.size.cy);
  WriteField<std::uint16_t>(r, 60, run.code);
  // The outline's 24-byte box and its data come first and the bitmap after them, so the bitmap's
  // offset varies and is stored at 32. An outline of 40 bytes puts the bitmap at 128; without a
  // bitmap the field stays zero.
  std::uint32_t at = 64;
  if (with_outline) {
    std::memcpy(r + at, run.outline_box, 24);
    std::memcpy(r + at + 24, run.outline, run.outline_length);
    at += 24 + run.outline_length;
  }
  if (with_bitmap) {
    WriteField<std::uint32_t>(r, 32, at);
    WriteField<std::uint32_t>(r, 52, run.bitmap->length);
    r[62] = static_cast<std::uint8_t>(run.bitmap->kind);
    std::memcpy(r + at, run.bitmap->data, run.bitmap->length);
  }
  return r;
}

std::uint8_t* DListPutGlyphImage(OutputChannel* channel, const GlyphImage& image) {
  const std::uint32_t bitmap = image.bitmap ? RoundUp4(image.bitmap->size) : 0;
  // The caller chooses the opcode. Without an outline part, the bitmap sits at the fixed offset
  // 64.
  std::uint8_t* r = Reserve(channel, (std::uint64_t{bitmap} + 67) & ~std::uint64_t{3}, image.op);
  if (!r) return nullptr;
  r[2] = image.flags;
  PutRect(r, 8, image.box);
  PutPoint(r, 24, image.reference.x, image.reference.y);
  PutPoint(r, 36, image.origin.x, image.origin.y);
  PutPoint(r, 44, image.size.cx, image.size.cy);
  WriteField<std::uint16_t>(r, 60, image.code);
  if (image.bitmap) {
    WriteField<std::uint32_t>(r, 32, 64);
    WriteField<std::uint32_t>(r, 52, image.bitmap->length);
    r[62] = static_cast<std::uint8_t>(image.bitmap->kind);
    std::memcpy(r + 64, image.bitmap->data, image.bitmap->length);
  }
  return r;
}

std::uint8_t* DListPutGlyphLoad(OutputChannel* channel, std::uint8_t flags, std::uint16_t code, SIZEL size,
                                const PackedBits& bitmap) {
  // This record has 28 fixed bytes and no box or position, so it loads a glyph without placing it.
  // A bitmap of size 10 gives 40 bytes.
  std::uint8_t* r = Reserve(channel, (std::uint64_t{RoundUp4(bitmap.size)} + 31) & ~std::uint64_t{3}, kOpGlyphLoad);
  if (!r) return nullptr;
  r[2] = flags;
  WriteField<std::uint32_t>(r, 8, bitmap.length);
  WriteField<std::int32_t>(r, 12, size.cx);
  WriteField<std::int32_t>(r, 16, size.cy);
  WriteField<std::uint16_t>(r, 24, code);
  r[26] = static_cast<std::uint8_t>(bitmap.kind);
  std::memcpy(r + 28, bitmap.data, bitmap.length);
  return r;
}

std::uint8_t* DListPutGlyphList(OutputChannel* channel, const RECTL& box, std::uint8_t flags, std::int32_t x,
                                std::int32_t y, const std::int16_t* entries, std::uint16_t count) {
  // An entry is three 16-bit values, 6 bytes: five entries take 30 bytes, padded to 32, in a
  // 68-byte record.
  std::uint8_t* r = Reserve(channel, ((6 * std::uint64_t{count} + 3) & ~std::uint64_t{3}) + 36, kOpGlyphList);
  if (!r) return nullptr;
  r[2] = flags;
  PutRect(r, 8, box);
  PutPoint(r, 24, x, y);
  WriteField<std::uint16_t>(r, 32, count);
  // Reads three values for each counted entry, so the array must hold 3 * count of them.
  for (std::uint32_t i = 0; i < 3u * count; ++i) WriteField<std::int16_t>(r, 36 + 2 * i, entries[i]);
  return r;
}

}  // namespace zema::gr
