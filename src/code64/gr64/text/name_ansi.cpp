// Name conversion of the text records, with the Windows-1252 row table: the 32 characters whose
// Windows-1252 byte lies in 0x80 to 0x9F, sorted by character for a binary search.
#include "text/name_ansi.h"

#include <algorithm>
#include <iterator>

#include "winsim/ddi.h"

namespace zema::gr {
namespace {

struct RowEntry {
  std::uint16_t byte;
  char16_t character;
};

constexpr RowEntry kWin1252Rows[32] = {
    {0x80, u'\u0080'}, {0x81, u'\u0081'}, {0x8D, u'\u008D'}, {0x8E, u'\u008E'}, {0x8F, u'\u008F'},
    {0x90, u'\u0090'}, {0x9D, u'\u009D'}, {0x9E, u'\u009E'}, {0x8C, u'\u0152'}, {0x9C, u'\u0153'},
    {0x8A, u'\u0160'}, {0x9A, u'\u0161'}, {0x9F, u'\u0178'}, {0x83, u'\u0192'}, {0x88, u'\u02C6'},
    {0x98, u'\u02DC'}, {0x96, u'\u2013'}, {0x97, u'\u2014'}, {0x91, u'\u2018'}, {0x92, u'\u2019'},
    {0x82, u'\u201A'}, {0x93, u'\u201C'}, {0x94, u'\u201D'}, {0x84, u'\u201E'}, {0x86, u'\u2020'},
    {0x87, u'\u2021'}, {0x95, u'\u2022'}, {0x85, u'\u2026'}, {0x89, u'\u2030'}, {0x8B, u'\u2039'},
    {0x9B, u'\u203A'}, {0x99, u'\u2122'},
};
static_assert(std::is_sorted(std::begin(kWin1252Rows), std::end(kWin1252Rows),
                             [](const RowEntry& a, const RowEntry& b) { return a.character < b.character; }));

}  // namespace

std::uint8_t TextWin1252Byte(char16_t c) {
  const auto* it = std::lower_bound(std::begin(kWin1252Rows), std::end(kWin1252Rows), c,
                                    [](const RowEntry& e, char16_t value) { return e.character < value; });
  return it != std::end(kWin1252Rows) && it->character == c ? static_cast<std::uint8_t>(it->byte) : 0;
}

bool TextIsSjisLead(std::uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

std::uint32_t TextNameToAnsi(char* out, std::uint32_t room, const char16_t* name, std::uint32_t units,
                             std::uint32_t max_chars) {
  if (!out || room == 0) return 0;
  std::uint32_t written = 0;
  for (std::uint32_t i = 0; name && i < units && i < max_chars && name[i] != 0; ++i) {
    const char16_t c = name[i];
    char bytes[2];
    ULONG count = 0;
    if (c < 0x80) {
      bytes[0] = static_cast<char>(c);
      count = 1;
    } else if (const std::uint8_t row = TextWin1252Byte(c); row != 0 && !TextIsSjisLead(row)) {
      bytes[0] = static_cast<char>(row);
      count = 1;
    } else {
      // A surrogate pair is one character: one replacement where the code page lacks it.
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < units && i + 1 < max_chars && name[i + 1] >= 0xDC00 &&
                        name[i + 1] <= 0xDFFF;
      WCHAR wide[2] = {c, pair ? name[i + 1] : u'\0'};
      EngUnicodeToMultiByteN(bytes, sizeof bytes, &count, wide, pair ? sizeof wide : sizeof wide[0]);
      if (pair) ++i;
      if (count == 0) continue;
    }
    // A character that does not fit whole ends the name: half of a pair is never written.
    if (written + count >= room) break;
    for (ULONG b = 0; b < count; ++b) out[written++] = bytes[b];
  }
  out[written] = 0;
  return written;
}

std::uint32_t TextWideLength(const char16_t* text, std::uint32_t limit) {
  std::uint32_t n = 0;
  while (text && n < limit && text[n] != 0) ++n;
  return n;
}

std::uint32_t TextWideCopy(const char16_t* text, char16_t* out, std::uint32_t out_units) {
  if (!out || out_units == 0) return 0;
  const std::uint32_t n = TextWideLength(text, out_units - 1);
  std::copy_n(text, n, out);
  out[n] = 0;
  return n;
}

}  // namespace zema::gr
