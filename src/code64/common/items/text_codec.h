// Conversions between the machine's ANSI code page and UTF-16 for narrow text items.
#pragma once

namespace zema {

// Converts at most `length` bytes of `text` (stopping at a zero byte) into `out`, always
// terminated within `capacity` characters; answers the characters written.
int SysAnsiToWide(const char* text, int length, char16_t* out, int capacity);

// Converts `text` (zero-terminated) into at most `capacity` bytes of `out`; the result is
// terminated only when it leaves room. Answers the bytes written without a terminator.
int SysWideToAnsi(const char16_t* text, char* out, int capacity);

}  // namespace zema
