// The display-list records: their opcodes with the length rule of each, and the check and listing
// of one record's fields, fill bytes included.
#include "display_records.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "devmode/byte_fields.h"
#include "format_text.h"
#include "glyph_bits.h"

namespace zemadump {
namespace {

using zema::ReadField;

// These readers do not test `at` against the record's length. The checks below may read fixed
// offsets only up to the least size given in kKinds, which RecordLength enforces, and must test
// the length before reading further.
uint8_t U8(const Record& r, uint32_t at) { return r.bytes[at]; }
uint16_t U16(const Record& r, uint32_t at) { return ReadField<uint16_t>(r.bytes, at); }
int16_t I16(const Record& r, uint32_t at) { return ReadField<int16_t>(r.bytes, at); }
uint32_t U32(const Record& r, uint32_t at) { return ReadField<uint32_t>(r.bytes, at); }
int32_t I32(const Record& r, uint32_t at) { return ReadField<int32_t>(r.bytes, at); }

// Many length rules use this with an addend to round up: RoundDown4(n + 3) is n raised to a
// multiple of 4, and a larger addend includes a header. RoundDown4(10) is 8, RoundUp4(10) is 12.
constexpr uint32_t RoundDown4(uint64_t n) { return static_cast<uint32_t>(n & ~uint64_t{3}); }
constexpr uint32_t RoundUp4(uint64_t n) { return static_cast<uint32_t>((n + 3) & ~uint64_t{3}); }

std::string Rect(const Record& r, uint32_t at) {
  return Format("(%d,%d)-(%d,%d)", I32(r, at), I32(r, at + 4), I32(r, at + 8), I32(r, at + 12));
}

// The bytes are printed in reverse order: 11 22 33 in the record shows as 0x332211.
std::string Colour(const Record& r, uint32_t at) {
  return Format("0x%02x%02x%02x", U8(r, at + 2), U8(r, at + 1), U8(r, at));
}

// An ANSI text shown with its control bytes as <XX>.
std::string Quoted(std::string_view text) {
  std::string shown = "\"";
  // The unsigned type matters: as signed char, bytes from 0x80 up would be negative and count as
  // control bytes. The quote itself is also shown as <22>, so the end of the text stays clear.
  for (unsigned char c : text) shown += c < 0x20 || c == 0x7F || c == '"' ? Format("<%02X>", c) : std::string(1, char(c));
  return shown + "\"";
}

// The text at `at` up to its zero byte, which must lie inside the record.
bool AnsiName(const Record& r, uint32_t at, std::string* name) {
  // The search stops at the record's length; without a zero byte the result is false and `name` is
  // left as it was.
  for (uint32_t i = at; i < r.length; ++i) {
    if (r.bytes[i] == 0) {
      *name = std::string(reinterpret_cast<const char*>(r.bytes + at), i - at);
      return true;
    }
  }
  return false;
}

// A UTF-16 text at `at` up to its zero unit; characters outside ASCII as \uXXXX.
bool WideName(const Record& r, uint32_t at, std::string* name) {
  name->clear();
  // Needs both bytes of a unit inside the record, so a single byte left at the end is never read.
  for (uint32_t i = at; i + 2 <= r.length; i += 2) {
    const uint16_t c = U16(r, i);
    if (c == 0) return true;
    *name += c >= 0x20 && c < 0x7F ? std::string(1, char(c)) : Format("\\u%04x", c);
  }
  return false;
}

// Always returns false, so that a check can set its message and leave in one statement.
bool Fail(std::string* problem, std::string text) {
  *problem = std::move(text);
  return false;
}

// Bytes the format leaves undefined are zero.
bool Zero(const Record& r, std::initializer_list<uint32_t> offsets, std::string* problem) {
  // Reports the first offset that is not zero. The offsets are not compared with the length, so
  // they must lie within the record's least size.
  for (uint32_t at : offsets) {
    if (r.bytes[at] != 0) return Fail(problem, Format("byte %u is 0x%02x, not 0", at, r.bytes[at]));
  }
  return true;
}

// The fill bytes from `from` up to the record's length are zero.
bool ZeroFrom(const Record& r, uint64_t from, std::string* problem) {
  // A `from` at or past the end means there is no fill, and the check passes.
  for (uint64_t at = from; at < r.length; ++at) {
    if (r.bytes[at] != 0) return Fail(problem, Format("fill byte %llu is 0x%02x, not 0", static_cast<unsigned long long>(at), r.bytes[at]));
  }
  return true;
}

// `expected` has 64 bits so that a size worked out from the record's own fields, such as rows
// times row size, is compared without being cut to 32 bits.
bool LengthIs(const Record& r, uint64_t expected, const char* what, std::string* problem) {
  if (r.length == expected) return true;
  return Fail(problem, Format("length %u does not match %s (%llu)", r.length, what, static_cast<unsigned long long>(expected)));
}

using Check = bool (*)(const Record&, std::string*, std::string*);

bool AreaFill(const Record& r, std::string* out, std::string* problem) {
  const uint8_t kind = U8(r, 2);
  if (kind != 1 && kind != 5 && kind != 6) return Fail(problem, Format("unknown fill kind %u", kind));
  // Kind 1 carries a second rectangle at 24 to 39, the others end at 24. The length must be
  // settled here, before Rect reads offset 24, because the least size of this record is only 24.
  if (!Zero(r, {1, 3}, problem) || !LengthIs(r, kind == 1 ? 40 : 24, "its fill kind", problem)) return false;
  *out = Format("kind %u bounds ", kind) + Rect(r, 8) + (kind == 1 ? " fill " + Rect(r, 24) : std::string(" (clip)"));
  return true;
}

// Figures of a path record (from offset 28) or of a path data block: each a segment count, a
// start point and the segments, a line {0, x, y} or a Bezier {1, x1, y1, x2, y2, x3, y3}.
bool Figures(const Record& r, uint32_t at, bool lines_only, bool several, std::string* out, std::string* problem) {
  uint64_t lines = 0, curves = 0, figures = 0;
  while (at < r.length) {
    // `at` never passes the length, so the subtraction cannot wrap, whereas adding to `at` could.
    // The 12 bytes are the segment count and the start point.
    if (r.length - at < 12) return Fail(problem, Format("figure %llu cut off at byte %u", figures + 1, at));
    const uint32_t segments = U32(r, at);
    at += 12;
    // The count comes from the record and may be far too large; each segment uses at least 12
    // bytes, so the loop ends with a cut-off message once the bytes run out.
    for (uint32_t s = 0; s < segments; ++s) {
      if (r.length - at < 4) return Fail(problem, Format("segment cut off at byte %u", at));
      const uint32_t type = U32(r, at);
      // A line takes 4 + 2 * 4 = 12 bytes and a Bezier 4 + 6 * 4 = 28; 0 marks an unknown type.
      const uint32_t size = type == 0 ? 12 : type == 1 ? 28 : 0;
      if (size == 0) return Fail(problem, Format("unknown segment type %u at byte %u", type, at));
      if (type == 1 && lines_only) return Fail(problem, Format("Bezier segment at byte %u in a lines-only path", at));
      if (r.length - at < size) return Fail(problem, Format("segment cut off at byte %u", at));
      (type == 0 ? lines : curves) += 1;
      at += size;
    }
    ++figures;
  }
  // Happens when the record ends right after its 28-byte header.
  if (figures == 0) return Fail(problem, "path without figures");
  if (several && figures == 1) return Fail(problem, "one figure, but the several-figures flag is set");
  if (!several && figures > 1)
    return Fail(problem, Format("%llu figures, but the several-figures flag is clear", static_cast<unsigned long long>(figures)));
  // The count the record must state at offset 24. One figure of 4 lines gives 3 * 4 + 3 = 15; two
  // figures with 2 lines and 1 curve in all give 6 + 7 + 3 + 3 + 1 = 20.
  const uint64_t work = 3 * lines + 7 * curves + 3 * (figures - 1) + 3 + (figures > 1 ? 1 : 0);
  if (U32(r, 24) != work) return Fail(problem, Format("work count %u, but the figures give %llu", U32(r, 24),
                                                      static_cast<unsigned long long>(work)));
  *out += Format(" figures %llu lines %llu curves %llu", static_cast<unsigned long long>(figures),
                 static_cast<unsigned long long>(lines), static_cast<unsigned long long>(curves));
  return true;
}

bool Path(const Record& r, std::string* out, std::string* problem) {
  const uint8_t flags = U8(r, 2);
  // The low three bits select the kind and index kKinds, so values above 5 must be turned away
  // first. Bit 0x08 means closed and 0x10 several figures: 0x1A is a closed winding fill with
  // several figures.
  if ((flags & 7) > 5 || (flags & ~0x1F) != 0) return Fail(problem, Format("unknown path flags 0x%02x", flags));
  if (!Zero(r, {1, 3}, problem)) return false;
  static const char* const kKinds[] = {"stroke", "fill alternate", "fill winding", "stroke and fill alternate",
                                       "stroke and fill winding", "clip"};
  // Equal edges pass, so a path may have bounds without width or height.
  if (I32(r, 8) > I32(r, 16) || I32(r, 12) > I32(r, 20)) return Fail(problem, "bounds " + Rect(r, 8) + " turned inside out");
  *out = std::string(kKinds[flags & 7]) + ((flags & 8) ? " closed" : "") + " bounds " + Rect(r, 8);
  // Both path opcodes share this check; 0x12 is the one that may hold lines only.
  return Figures(r, 28, r.bytes[0] == 0x12, (flags & 0x10) != 0, out, problem);
}

bool ClipSpans(const Record& r, std::string* out, std::string* problem) {
  const uint8_t flags = U8(r, 2);
  const uint8_t set = flags & 0x0E;
  // Of the bits in 0x0E, just 2, 4, 8, 2 with 8, and 4 with 8 are accepted. Bit 0x10 is separate
  // and selects the span size below.
  if ((flags & ~0x1E) != 0 || (set != 2 && set != 4 && set != 8 && set != 0x0A && set != 0x0C))
    return Fail(problem, Format("unknown span flags 0x%02x", flags));
  if (!Zero(r, {1, 3}, problem)) return false;
  const uint32_t size = (flags & 0x10) ? 12 : 6;
  // No count is stored, so it is derived from the length. The subtraction cannot wrap because the
  // least length is 32.
  const uint32_t spans = (r.length - 24) / size;
  if (spans == 0 || spans > 2000) return Fail(problem, Format("%u spans; a record holds 1 to 2000", spans));
  // The spans must fill the record but for the rounding. With 6-byte spans, 44 bytes hold 3,
  // ending at 42, and bytes 42 and 43 must be zero; 40 bytes would hold 2, which need only 36, so
  // that length is refused.
  if (!LengthIs(r, RoundDown4(spans * size + 27), "its span count", problem) || !ZeroFrom(r, 24 + spans * size, problem))
    return false;
  *out = Format("flags 0x%02x target ", flags) + Rect(r, 8) + Format(" spans %u", spans);
  return true;
}

bool Bitmap(const Record& r, std::string* out, std::string* problem) {
  const uint8_t format = U8(r, 2);
  const int code = format & 0x0F;
  if (code != 0 && code != 1 && code != 2 && code != 4) return Fail(problem, Format("unknown pixel format %d", code));
  const int32_t width = I32(r, 32), rows = I32(r, 36);
  // A bitmap may have 0 rows but not 0 width. Once past this test, the casts to unsigned keep
  // their value.
  if (width <= 0 || rows < 0) return Fail(problem, Format("%d pixels per row, %d rows", width, rows));
  // BitmapRowSize returns 64 bits, so the product is formed in 64 bits too.
  const uint64_t expected = RecordHeadLength(r) + BitmapRowSize(r) * uint32_t(rows);
  if (!LengthIs(r, expected, "its header, palette and rows", problem)) return false;
  // The bounding rectangle is the destination's.
  const int64_t x = I32(r, 40), y = I32(r, 44);
  if (I32(r, 8) != x || I32(r, 12) != y || I32(r, 16) != x + I32(r, 48) || I32(r, 20) != y + I32(r, 52))
    return Fail(problem, "bounds " + Rect(r, 8) +
                             Format(" differ from the destination (%d,%d) %dx%d", I32(r, 40), I32(r, 44), I32(r, 48), I32(r, 52)));
  // The zero bytes that round the palette up to a multiple of 4.
  static const uint32_t kPalette[] = {6, 48, 768};
  // Only the 1-bit palette leaves a gap: its 6 bytes are rounded up to 8, so bytes 62 and 63 are
  // tested. 48 and 768 are multiples of 4 already. The length check above makes sure these bytes
  // exist.
  if (code <= 2 && (format & 0x30) == 0) {
    for (uint32_t at = 56 + kPalette[code]; at < RecordHeadLength(r); ++at)
      if (r.bytes[at] != 0) return Fail(problem, Format("palette fill byte %u is 0x%02x, not 0", at, r.bytes[at]));
  }
  // The 0 at index 3 is a filler, since code 3 was refused above.
  static const int kBits[] = {1, 4, 8, 0, 24};
  // Byte 3 bit 0x08: the palette or rows were colour-matched, by the host or by the driver.
  *out = Format("%d-bit%s%s%s", (format & 0x10) ? 8 : kBits[code], (format & 0x10) ? " grey" : "",
                (format & 0x20) ? " no palette" : "", (U8(r, 3) & 0x08) ? " colour-matched" : "") +
         Format(" flags 0x%02x%02x%02x", U8(r, 1), U8(r, 3), format) + " bounds " + Rect(r, 8) +
         Format(" source (%d,%d) %dx%d dest (%d,%d) %dx%d", I32(r, 24), I32(r, 28), width, rows, I32(r, 40),
                I32(r, 44), I32(r, 48), I32(r, 52));
  return true;
}

bool Colours(const Record& r, std::string* out, std::string* problem) {
  const uint8_t flags = U8(r, 2);
  // Bit 0x01 must be set, and 0x02, 0x04 and 0x20 must be clear. Bits 0x08 and 0x10 each add a
  // further colour of 3 bytes.
  if ((flags & 0x01) == 0 || (flags & 0x26) != 0) return Fail(problem, Format("unknown colour flags 0x%02x", flags));
  const uint32_t bytes = 3 + ((flags & 0x08) ? 3 : 0) + ((flags & 0x10) ? 3 : 0);
  // With flags 0x09 there are 6 colour bytes, so the length is RoundDown4(13) = 12, the colours
  // start at 4 and 7, and bytes 10 and 11 are fill. Byte 1 is not tested for zero because it holds
  // the record's length.
  if (!Zero(r, {3}, problem) || !LengthIs(r, RoundDown4(bytes + 7), "its colour flags", problem) ||
      !ZeroFrom(r, 4 + bytes, problem))
    return false;
  *out = Format("flags 0x%02x ", flags) + Colour(r, 4);
  for (uint32_t at = 7; at < 4 + bytes; at += 3) *out += " " + Colour(r, at);
  return true;
}

bool Rop(const Record& r, std::string* out, std::string* problem) {
  *out = Format("0x%02x", U8(r, 1));
  return Zero(r, {2, 3}, problem);
}

bool BackgroundMode(const Record& r, std::string* out, std::string* problem) {
  if (U8(r, 1) != 1 && U8(r, 1) != 2) return Fail(problem, Format("unknown background mode %u", U8(r, 1)));
  *out = U8(r, 1) == 1 ? "transparent" : "opaque";
  return Zero(r, {2, 3}, problem);
}

bool LineWidth(const Record& r, std::string* out, std::string* problem) {
  // Bytes 2 and 3 are part of this record as the width, so no zero test follows as it does for its
  // neighbours.
  if (U8(r, 1) == 0) return Fail(problem, "dash cell of 0 pixels");
  *out = Format("width %u dash mask 0x%08x cell %u", U16(r, 2), U32(r, 4), U8(r, 1));
  return true;
}

bool ByteValue(const Record& r, std::string* out, std::string* problem) {
  *out = Format("%u", U8(r, 1));
  return Zero(r, {2, 3}, problem);
}

bool EndCapOrJoin(const Record& r, std::string* out, std::string* problem) {
  // Serves both opcodes, and keeps the value within the three names of either table.
  if (U8(r, 1) > 2) return Fail(problem, Format("unknown value %u", U8(r, 1)));
  static const char* const kCaps[] = {"round", "butt", "square"};
  static const char* const kJoins[] = {"round", "bevel", "miter"};
  *out = r.bytes[0] == 0x35 ? kCaps[U8(r, 1)] : kJoins[U8(r, 1)];
  // Only the join record has 8 bytes; a cap record ends at 4, so this field must not be read for
  // it. The limit is shown in 256ths: 2560/256 stands for 10.
  if (r.bytes[0] == 0x36) *out += Format(" limit %u/256", U32(r, 4));
  return Zero(r, {2, 3}, problem);
}

bool ClipReset(const Record& r, std::string*, std::string* problem) { return Zero(r, {1, 2, 3}, problem); }

bool Pattern(const Record& r, std::string* out, std::string* problem) {
  const uint8_t flags = U8(r, 1), dimension = U8(r, 2);
  const uint32_t count = U16(r, 4);
  if (U8(r, 3) != 1) return Fail(problem, Format("byte 3 is %u, not 1", U8(r, 3)));
  // Bit 0x01 selects 24-bit pixels and 0x80 says that pattern bytes follow; the bits in 0x3E must
  // be clear.
  if ((flags & 0x3E) != 0) return Fail(problem, Format("unknown pattern flags 0x%02x", flags));
  // The flag and the count must agree: either both announce pattern bytes or neither does, which
  // is the solid form.
  if (((flags & 0x80) != 0) != (count != 0))
    return Fail(problem, Format("pattern flag %s with %u pattern bytes", (flags & 0x80) ? "set" : "clear", count));
  if (dimension != 0 && dimension != 16 && dimension != 32 && dimension != 64)
    return Fail(problem, Format("unknown pattern dimension %u", dimension));
  if (count != 0) {
    // A 16x16 pattern has 768 bytes in 24-bit and 32 in 1-bit form. Dimension 0 gives 0 here, so
    // it can only go with a count of 0.
    const uint32_t expected = (flags & 1) ? dimension * dimension * 3u : dimension * dimension / 8u;
    if (count != expected)
      return Fail(problem, Format("%u pattern bytes, but a %ux%u pattern has %u", count, dimension, dimension, expected));
  }
  // The pattern starts at 6. With 32 pattern bytes the record has 40 bytes, and 38 and 39 are
  // fill.
  if (!ZeroFrom(r, 6 + uint64_t{count}, problem)) return false;
  *out = count == 0 ? std::string("solid") : Format("%ux%u %s", dimension, dimension, (flags & 1) ? "24-bit" : "1-bit");
  *out += Format(" flags 0x%02x", flags);
  return true;
}

// 0x50: the ANSI face name at 24; 0x56: a UTF-16 face name at 32, or the ANSI name of the
// bitmap-font form.
bool Font(const Record& r, std::string* out, std::string* problem) {
  const uint32_t at = r.bytes[0] == 0x50 ? 24 : 32;
  std::string name;
  // Tells the two forms of 0x56 apart by the first two bytes: "Ar" is 41 00 72 00 in UTF-16 but 41
  // 72 in ANSI. An empty name starts with a zero byte and takes the ANSI path.
  const bool wide = r.bytes[0] == 0x56 && r.length >= at + 2 && r.bytes[at + 1] == 0 && r.bytes[at] != 0;
  if (!(wide ? WideName(r, at, &name) : AnsiName(r, at, &name))) return Fail(problem, "face name without its end");
  *out = Format("charset %u flags 0x%04x weight %u angle %d em %ux%u ", r.bytes[0] == 0x50 ? U8(r, 2) : U8(r, 1),
                U16(r, 4), U16(r, 6), I16(r, 8), U16(r, 10), U16(r, 12)) +
         Quoted(name);
  return true;
}

// The glyph bitmap of `length` bytes at `at`, raw (kind 0) or compressed (kind 2), for a glyph of
// cx x cy pixels: it must lie in the record and expand to exactly the glyph's rows.
bool GlyphBitmapContent(const Record& r, uint32_t at, uint32_t length, uint8_t kind, int32_t cx, int32_t cy,
                        std::string* out, std::string* problem) {
  // The callers read unsigned size fields as signed, so a value above 0x7FFFFFFF arrives here as
  // negative and is refused before it is used in the size computation.
  if (cx <= 0 || cy <= 0 || cx > 0xFFFF || cy > 0xFFFF) return Fail(problem, Format("glyph of %dx%d pixels", cx, cy));
  // `at` is compared first, so that the subtraction after it cannot wrap.
  if (at > r.length || r.length - at < length)
    return Fail(problem, Format("bitmap of %u bytes at byte %u lies outside the record", length, at));
  // Rows are padded to whole bytes, not to 4 as in a bitmap record: a 10x3 glyph has 2 bytes per
  // row and 6 in all.
  const uint64_t row = (uint64_t(cx) + 7) / 8, raw = row * uint64_t(cy);
  std::string bits(raw, '\0');
  auto* rows = reinterpret_cast<uint8_t*>(bits.data());
  if (kind == 0) {
    if (length != raw) return Fail(problem, Format("raw bitmap of %u bytes for a %dx%d glyph (%llu)", length, cx, cy,
                                                   static_cast<unsigned long long>(raw)));
    std::memcpy(rows, r.bytes + at, length);
  } else if (kind == 2) {
    std::string why;
    // The expander is given the size of the output buffer as well as that of the input, and its
    // own message becomes the problem text.
    if (!GlyphBitsExpand(r.bytes + at, length, rows, raw, &why)) return Fail(problem, why);
  } else {
    return Fail(problem, Format("unknown bitmap kind %u", kind));
  }
  uint64_t ink = 0;
  // The leftmost pixel is the highest bit of its byte: x = 9 is bit 6 of the row's second byte.
  // Padding bits at the end of a row are not counted.
  for (int32_t y = 0; y < cy; ++y)
    for (int32_t x = 0; x < cx; ++x) ink += (rows[y * row + x / 8] >> (7 - x % 8)) & 1;
  *out += Format(", %s, %llu ink pixels", kind == 2 ? "compressed" : "raw", static_cast<unsigned long long>(ink));
  return true;
}

std::string CodeText(uint16_t c) { return c >= 0x20 && c < 0x7F ? std::string(1, char(c)) : Format("\\u%04x", c); }

bool Character(const Record& r, std::string* out, std::string* problem) {
  const uint8_t data = U8(r, 2);
  if (data != 0 && data != 2) return Fail(problem, Format("unknown character flags 0x%02x", data));
  if (data == 0 && !LengthIs(r, 36, "a character without data", problem)) return false;
  // With flag 2 the length has no fixed value, but at least one byte must follow the 36-byte
  // header.
  if (data == 2 && r.length <= 36) return Fail(problem, "character data missing");
  *out = Format("code 0x%04x at (%d,%d) box ", U16(r, 32), I32(r, 24), I32(r, 28)) + Rect(r, 8) +
         (data == 2 ? Format(" data %u bytes", r.length - 36) : std::string());
  return Zero(r, {1, 3, 34, 35}, problem);
}

bool String(const Record& r, std::string* out, std::string* problem) {
  const uint32_t count = U16(r, 32);
  // Flag 0x80 means one 16-bit advance per character; otherwise a single one serves the whole
  // string. The characters start right after the advances.
  const uint32_t advances = (U8(r, 2) & 0x80) ? count : 1;
  // Five characters with one advance need 36 + 2 + 10 = 48 bytes; with an advance each they need
  // 36 + 10 + 10 = 56.
  if (!LengthIs(r, RoundDown4(2 * advances + 2 * count + 3) + 36, "its character count", problem)) return false;
  *out = Format("%u characters at (%d,%d) box ", count, I32(r, 24), I32(r, 28)) + Rect(r, 8);
  std::string text;
  // Lists at most the first 64 characters. The length check above has already made sure that all
  // of them lie inside the record.
  for (uint32_t i = 0; i < count && i < 64; ++i) {
    const uint16_t c = U16(r, 36 + 2 * advances + 2 * i);
    text += c >= 0x20 && c < 0x7F ? std::string(1, char(c)) : Format("\\u%04x", c);
  }
  *out += " " + Quoted(text);
  return Zero(r, {1, 3}, problem) && ZeroFrom(r, 36 + 2 * uint64_t{advances} + 2 * uint64_t{count}, problem);
}

// 0x53 and 0x57: the glyph image of the glyph-image writer (byte 1 = 0), or for 0x53 the text run
// with blocks of the glyph download (byte 1 the run kind).
bool Glyph(const Record& r, std::string* out, std::string* problem) {
  const uint8_t run = U8(r, 1);
  const uint32_t bitmap_at = U32(r, 32), bitmap_length = U32(r, 52);
  if (run == 0) {
    // Offset 0 means the glyph has no bitmap; its length field is then left out of the length rule
    // below.
    if (bitmap_at != 0 && bitmap_at != 64) return Fail(problem, Format("bitmap at byte %u, not 64", bitmap_at));
    // A bitmap of 6 bytes is rounded up to 8, which gives a record of 72 bytes.
    if (!LengthIs(r, RoundUp4(bitmap_at ? bitmap_length : 0) + 64, "its bitmap length", problem)) return false;
  } else {
    // Runs occur under opcode 0x53 only. The three kinds are the character codes of S, T and W,
    // and the listing prints them as letters.
    if (r.bytes[0] != 0x53 || (run != 0x53 && run != 0x54 && run != 0x57))
      return Fail(problem, Format("unknown run kind 0x%02x", run));
    // In a run, flag 0x01 and not the offset says whether there is a bitmap, and the block may lie
    // anywhere after the 64-byte header.
    if ((U8(r, 2) & 0x01) && (bitmap_at < 64 || bitmap_at > r.length || r.length - bitmap_at < bitmap_length))
      return Fail(problem, Format("bitmap block of %u bytes at byte %u lies outside the record", bitmap_length, bitmap_at));
  }
  *out = Format("%s%s code 0x%04x ", run ? "run " : "glyph", run ? std::string(1, char(run)).c_str() : "", U16(r, 60)) +
         Quoted(CodeText(U16(r, 60))) +
         Format(" flags 0x%02x at (%d,%d) box ", U8(r, 2), I32(r, 24), I32(r, 28)) + Rect(r, 8) +
         Format(" bitmap %ux%u, %u bytes", U32(r, 44), U32(r, 48), bitmap_length);
  const bool has_bitmap = run ? (U8(r, 2) & 0x01) != 0 : bitmap_at != 0;
  // Reached only when the bitmap is known to lie within the record; its kind is in byte 62, and
  // the pixel counts must match the expanded rows.
  if (has_bitmap && !GlyphBitmapContent(r, bitmap_at, bitmap_length, U8(r, 62), I32(r, 44), I32(r, 48), out, problem))
    return false;
  if (run && (U8(r, 2) & 0x02)) {
    // The outline block's fields reach up to byte 87, beyond the least size of 64, so the length
    // is tested before any of them is read.
    if (r.length < 88 || U32(r, 64) != 3) return Fail(problem, "outline box block without its kind 3");
    *out += Format(", outline %u bytes in box (%d,%d) %dx%d", U32(r, 68), I32(r, 72), I32(r, 76), I32(r, 80), I32(r, 84));
  }
  return Zero(r, {3}, problem);
}

bool GlyphLoad(const Record& r, std::string* out, std::string* problem) {
  // The bitmap follows the 28-byte header, and its stated length, rounded up to a multiple of 4,
  // must account for the rest of the record.
  if (!LengthIs(r, RoundUp4(U32(r, 8)) + 28, "its bitmap length", problem)) return false;
  *out = Format("code 0x%04x ", U16(r, 24)) + Quoted(CodeText(U16(r, 24))) +
         Format(" bitmap %ux%u, %u bytes", U32(r, 12), U32(r, 16), U32(r, 8));
  if (!GlyphBitmapContent(r, 28, U32(r, 8), U8(r, 26), I32(r, 12), I32(r, 16), out, problem)) return false;
  return Zero(r, {1, 3}, problem);
}

bool GlyphList(const Record& r, std::string* out, std::string* problem) {
  const uint32_t count = U16(r, 32);
  // Each entry has 6 bytes, with the character code in the last two. Three glyphs end at 54, so
  // the record has 56 bytes and the last two are fill.
  if (!LengthIs(r, RoundDown4(6 * count + 3) + 36, "its glyph count", problem)) return false;
  std::string text;
  for (uint32_t i = 0; i < count && i < 64; ++i) text += CodeText(U16(r, 36 + 6 * i + 4));
  *out = Format("%u glyphs from (%d,%d) ", count, I32(r, 24), I32(r, 28)) + Quoted(text);
  return Zero(r, {1, 3}, problem) && ZeroFrom(r, 36 + 6 * uint64_t{count}, problem);
}

bool PageStart(const Record& r, std::string* out, std::string* problem) {
  *out = Format("%ux%u pixels at %ux%u dpi", U32(r, 4), U32(r, 8), U16(r, 12), U16(r, 14));
  return Zero(r, {1, 2, 3}, problem);
}

bool PageEnd(const Record& r, std::string*, std::string* problem) { return Zero(r, {1, 2, 3}, problem); }

bool Comment(const Record& r, std::string* out, std::string* problem) {
  const uint8_t text = U8(r, 1);
  // Byte 1 is the text's length and byte 2 the record's, which is why only byte 3 is tested for
  // zero. A text of 5 ends at 9 and needs a record of 12.
  if (!LengthIs(r, RoundDown4(text + 7u), "its text length", problem)) return false;
  *out = Quoted(std::string_view(reinterpret_cast<const char*>(r.bytes + 4), text));
  return Zero(r, {3}, problem) && ZeroFrom(r, 4 + uint64_t{text}, problem);
}

// Where a record keeps its length; kPattern has no such field and works it out from the pattern's
// byte count. The order of the values is the index order of kNeeded in RecordLength, so the two
// must change together.
enum class Rule { kFixed, kU8At1, kU8At2, kU16At14, kU32At4, kPattern };

// One row of kKinds. `size` is also a promise to `check`: the record has at least that many bytes,
// so a check may read that far without a test.
struct Kind {
  uint8_t opcode;
  const char* name;
  Rule rule;
  uint32_t size;  // the length of a fixed record, else the least length of the record
  Check check;
};

// Searched from the top by Find, so each opcode needs a row of its own. Raising the offsets a
// check reads means raising the size here or testing the length in the check.
constexpr Kind kKinds[] = {
    {0x10, "area fill", Rule::kU32At4, 24, AreaFill},
    {0x11, "path", Rule::kU32At4, 28, Path},
    {0x12, "line path", Rule::kU32At4, 28, Path},
    {0x13, "clip spans", Rule::kU32At4, 32, ClipSpans},
    {0x20, "bitmap", Rule::kU32At4, 56, Bitmap},
    {0x30, "colours", Rule::kU8At1, 8, Colours},
    {0x31, "raster operation", Rule::kFixed, 4, Rop},
    {0x32, "background mode", Rule::kFixed, 4, BackgroundMode},
    {0x33, "line width and dash", Rule::kFixed, 8, LineWidth},
    {0x34, "dash phase", Rule::kFixed, 4, ByteValue},
    {0x35, "line end cap", Rule::kFixed, 4, EndCapOrJoin},
    {0x36, "line join", Rule::kFixed, 8, EndCapOrJoin},
    {0x37, "clip reset", Rule::kFixed, 4, ClipReset},
    {0x40, "pattern brush", Rule::kPattern, 8, Pattern},
    {0x50, "font by name", Rule::kU16At14, 28, Font},
    {0x51, "character", Rule::kU32At4, 36, Character},
    {0x52, "string", Rule::kU32At4, 36, String},
    {0x53, "glyph image", Rule::kU32At4, 64, Glyph},
    {0x54, "glyph load", Rule::kU32At4, 28, GlyphLoad},
    {0x55, "glyph list", Rule::kU32At4, 36, GlyphList},
    {0x56, "font", Rule::kU16At14, 36, Font},
    {0x57, "glyph image, uncached", Rule::kU32At4, 64, Glyph},
    {0x60, "page start", Rule::kFixed, 16, PageStart},
    {0x61, "page end", Rule::kFixed, 4, PageEnd},
    {0x70, "comment", Rule::kU8At2, 4, Comment},
};

// The pointer leads into the static table and stays valid; null means the opcode is unknown.
const Kind* Find(uint8_t opcode) {
  for (const Kind& kind : kKinds) {
    if (kind.opcode == opcode) return &kind;
  }
  return nullptr;
}

}  // namespace

const char* RecordName(uint8_t opcode) {
  const Kind* kind = Find(opcode);
  return kind ? kind->name : "unknown";
}

// Needs at least one byte in `bytes`, as the opcode is read before `held` is looked at. `held` is
// only compared with what the length field needs, so the caller must still check that the whole
// record is there before passing it to RecordCheck.
bool RecordLength(const uint8_t* bytes, uint32_t held, uint32_t* length, std::string* problem) {
  const Kind* kind = Find(bytes[0]);
  if (kind == nullptr) return Fail(problem, Format("unknown record opcode 0x%02x", bytes[0]));
  // Bytes needed to read the length under each Rule, in enum order: a 16-bit field at 14 needs 16,
  // a 32-bit field at 4 needs 8.
  static const uint32_t kNeeded[] = {1, 2, 3, 16, 8, 6};
  if (held < kNeeded[static_cast<int>(kind->rule)])
    return Fail(problem, Format("%s record cut off inside its header by the end of its frame", kind->name));
  switch (kind->rule) {
    case Rule::kFixed: *length = kind->size; break;
    case Rule::kU8At1: *length = bytes[1]; break;
    case Rule::kU8At2: *length = bytes[2]; break;
    case Rule::kU16At14: *length = ReadField<uint16_t>(bytes, 14); break;
    case Rule::kU32At4: *length = ReadField<uint32_t>(bytes, 4); break;
    // The 6 bytes before the pattern plus the count, rounded up: 32 pattern bytes give
    // RoundDown4(41) = 40, none give 8.
    case Rule::kPattern: *length = RoundDown4(ReadField<uint16_t>(bytes, 4) + 9u); break;
  }
  if (*length % 4 != 0) return Fail(problem, Format("%s record of %u bytes, not a multiple of 4", kind->name, *length));
  // This also refuses a length of 0, so a caller that steps from record to record by the length
  // always moves forward. `length` has been set even when the result is false.
  if (*length < kind->size)
    return Fail(problem, Format("%s record of %u bytes, shorter than its %u-byte header", kind->name, *length, kind->size));
  return true;
}

// For a bitmap, the offset at which its rows start: 64, 104 or 824 with a palette for codes 0, 1
// and 2, otherwise 56. Any other record gives 0.
uint32_t RecordHeadLength(const Record& record) {
  if (record.bytes[0] != 0x20) return 0;
  const uint8_t format = record.bytes[2];
  static const uint32_t kPalette[] = {6, 48, 768};
  const int code = format & 0x0F;
  // The test for code <= 2 also guards the table index, since this can be called for a record
  // whose format byte has not been checked.
  const bool palette = code <= 2 && (format & 0x30) == 0;
  return 56 + (palette ? RoundUp4(kPalette[code]) : 0);
}

uint64_t BitmapRowSize(const Record& record) {
  const uint8_t format = record.bytes[2];
  static const uint32_t kBits[] = {1, 4, 8, 24, 24};
  // Flag 0x10 means 8 bits whatever the code says. The clamp to 4 keeps unchecked codes inside the
  // table.
  const uint32_t bits = (format & 0x10) ? 8 : kBits[std::min(format & 0x0F, 4)];
  // Rows are padded to whole 32-bit units: 10 pixels take 4 bytes at 1 bit, and 32 bytes at 24
  // bits (240 bits in 8 units).
  return (uint64_t(ReadField<uint32_t>(record.bytes, 32)) * bits + 31) / 32 * 4;
}

bool RecordCheck(const Record& record, std::string* fields, std::string* problem) {
  const Kind* kind = Find(record.bytes[0]);
  if (kind == nullptr) return Fail(problem, Format("unknown record opcode 0x%02x", record.bytes[0]));
  // Needed because some checks, such as ClipReset, write no fields, and old text would otherwise
  // remain. On failure `fields` may already hold part of the listing.
  fields->clear();
  return kind->check(record, fields, problem);
}

}  // namespace zemadump
