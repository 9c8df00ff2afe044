// Small bounded text helpers of the path builders.
#pragma once

#include <initializer_list>

#include "winsim/win32.h"

namespace zema {

// Appends each part in turn; false, with `buffer` emptied, when the result would not fit `size`.
bool PathAppendAll(char16_t* buffer, int size, std::initializer_list<const char16_t*> parts);
// Copies `text` when it fits `size` with its terminator; false (buffer emptied) otherwise.
bool PathCopyFits(char16_t* buffer, int size, const char16_t* text);
// `text` begins with `prefix` without regard to ASCII case.
bool PathStartsWith(const char16_t* text, const char16_t* prefix);
bool PathIsAbsolute(const char16_t* path);
// Cuts `path` after its last backslash; false when it has none.
bool PathCutAfterLastSeparator(char16_t* path);
// A relative path whose components never climb out of the folder it is joined to.
bool PathStaysInside(const char16_t* path);
// A full local path to a file as an outside caller may name one: a drive letter, a colon and a
// backslash, then non-empty components separated by single backslashes, none of them "." or "..",
// none a device name (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, with or without an
// extension), none ending in a dot or a space (which the system would strip, so the name stands
// for another), no colon beyond the drive's (a stream), no forward slash, wildcard or control
// character, and shorter than MAX_PATH.
bool PathIsPlainLocalFile(const char16_t* path);

}  // namespace zema
