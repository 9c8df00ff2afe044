// Font names and strings from the application to the bytes the printer compares: ASCII as it
// is, the characters Windows-1252 places at 0x80 to 0x9F as their single byte (unless that byte
// would start a Shift-JIS pair), everything else through the system code page.
#pragma once

#include <cstdint>

namespace zema::gr {

// Names are cut to this many characters where a record carries them in ANSI.
inline constexpr std::uint32_t kAnsiNameLimit = 128;
// Room of a name field of the font description.
inline constexpr std::uint32_t kNameFieldSize = 260;

// Converts `name` (up to its zero unit, at most `units` units and `max_chars` characters) into
// `out`, whole characters only, and ends it with a zero byte inside `room` (room > 0). Returns
// the bytes written before the zero.
std::uint32_t TextNameToAnsi(char* out, std::uint32_t room, const char16_t* name, std::uint32_t units,
                             std::uint32_t max_chars);
// The Windows-1252 byte of a character of the row table, or 0 when it has none there.
std::uint8_t TextWin1252Byte(char16_t c);
// True for the first byte of a Shift-JIS pair (0x81-0x9F, 0xE0-0xFC).
bool TextIsSjisLead(std::uint8_t byte);

// Characters before the terminating zero, at most `limit`.
std::uint32_t TextWideLength(const char16_t* text, std::uint32_t limit);
// Copies `text` with its terminating zero into `out` of `out_units` units (cut to fit) and
// returns the characters copied.
std::uint32_t TextWideCopy(const char16_t* text, char16_t* out, std::uint32_t out_units);

}  // namespace zema::gr
