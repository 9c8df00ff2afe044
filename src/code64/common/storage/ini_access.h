// The one INI layer of the driver: every INI file (per-printer settings, driver and install
// INIs, preset and package files) is read and written through these wrappers of the system's
// private-profile functions. Printer names serve as section names, so every wrapper turns "["
// and "]" in the section name into "," first; each write is flushed so that another process
// (the rendering library in the spooler) reads it at once. A file held by a write batch on the
// calling thread (storage/ini_batch.h) is read and written in the batch's copy instead, and put
// in place whole when the batch commits.
#pragma once

#include "winsim/win32.h"

namespace zema {

inline constexpr int kIniSectionChars = 261;

// Replaces, in place, every "[" and "]" by "," and answers the text.
char16_t* IniSanitizeSection(char16_t* text);

UINT IniReadInt(const char16_t* section, const char16_t* key, INT fallback, const char16_t* file);
// Stores at most size - 1 characters and answers how many were stored.
DWORD IniReadString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* out, DWORD size,
                    const char16_t* file);
// A null value deletes the key, a null key the whole section; answers the write's result.
BOOL IniWriteString(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* file);
// A whole section as "key=value" lines each ended by a null, the list ended by a second null.
// Answers the characters stored, or 0 for an absent or empty section and for one that does not
// fit `size` (a section cut short would lose or split its last lines).
DWORD IniReadSection(const char16_t* section, char16_t* out, DWORD size, const char16_t* file);
// Replaces the section with such lines.
BOOL IniWriteSection(const char16_t* section, const char16_t* lines, const char16_t* file);
// As IniWriteString, with the file's last-write time the same afterwards. Mode 1 writes only
// when that time could be read; mode 0 writes in any case.
BOOL IniWriteStringKeepTime(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* file,
                            int mode);
// Deletes every line of `key` in the section: a key a person wrote twice would otherwise leave
// its second line to act later. Mode as IniWriteStringKeepTime, or -1 for a plain write. True
// when the key is gone.
bool IniDeleteKeyAll(const char16_t* section, const char16_t* key, const char16_t* file, int mode = -1);

}  // namespace zema
