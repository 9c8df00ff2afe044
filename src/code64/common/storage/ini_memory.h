// The in-memory INI reader of the settings-file loader: the whole file is read once into a
// zero-terminated block of its raw ANSI bytes, and keys are looked up in that copy. A reader
// keeps a byte position inside the section body between reads, so reading a section's keys in
// the order they were written is one pass over it; a key not met before the section's end is
// searched again from the body's start (the search wraps once). Nothing is trimmed: a key line
// is the key name followed directly by "=".
#pragma once

#include <cstdint>

namespace zema {

// The file's bytes plus one zero byte (MemAllocZero), or null for a path that is not absolute,
// a file that cannot be opened or read whole, or one too large for the size the format counts.
// A missing file reads as an empty block and is not created.
std::uint8_t* IniMemLoad(const char16_t* path);
int IniMemFree(std::uint8_t* block);

// The first byte of the body of the first section named `section` (the line after its head),
// or null. The caller sanitises printer names (IniSanitizeSection) first.
const std::uint8_t* IniMemFindSection(const char16_t* section, const std::uint8_t* block);

// The value of `key` in `body`, converted to UTF-16 into `out` of `size` characters (always
// terminated). Answers the value's length in bytes, or, when the key is absent, the length of
// the default stored instead. `position` is the caller's offset from the body's start.
std::uint32_t IniMemReadString(const char16_t* key, const char16_t* fallback, char16_t* out, int size,
                               const std::uint8_t* body, std::uint32_t* position);
// The decimal value of `key`, or `fallback` when it is absent or empty.
std::int32_t IniMemReadInt(const char16_t* key, std::int32_t fallback, const std::uint8_t* body,
                           std::uint32_t* position);

// Appends "key=value" CR LF at `*end` of a block of `capacity` bytes and advances `*end`.
// Answers 1 (an empty key appends nothing), or 0 for a null argument or a line that would not
// fit with the block's terminating zero; a refused line leaves the block as it was.
int IniMemAppendKey(std::uint32_t* end, const char16_t* key, const char16_t* value, std::uint8_t* block,
                    std::uint32_t capacity);

// The first byte after the next line feed, or the terminating zero when there is none.
const std::uint8_t* IniMemNextLine(const std::uint8_t* line);

}  // namespace zema
