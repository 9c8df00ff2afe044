// Preset and quality files: where a list entry's copies live (the user's zsr copy, the shared
// folder's zsd and zsq files), the copy of one such file onto another with its condition,
// disable and read-only marks, the entries the lists gain from imported files, and the writes of
// a list entry's file from the working settings.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// A section copied between preset files is read whole up to this many characters.
inline constexpr DWORD kPresetSectionChars = 30720;

// Each answers 1 with the path in `out`, or 0 with `out` empty. The file-name part of `path`
// must be a bare name (it comes from a list or a package), so a copy never lands outside the
// folder it is placed in.
int PathReplaceExtension(char16_t* out, const char16_t* path, const char16_t* extension, int size);
int PathSetPresetExtension(char16_t* out, const char16_t* path, int size);
int PathSetQualityExtension(char16_t* out, const char16_t* path, int size);
int PathCheckShortExtension(const char16_t* path);
// The per-user folder on a terminal server (unless the context is installing), else the
// settings folder; the file name with the extension "zsr".
int PathMakeUserCopyPath(char16_t* out, const char16_t* path, int size, DriverContext* context);
int UserListMakeUserCopyPath(char16_t* out, const char16_t* path, int size, DriverContext* context);
// The shared folder; the file name with "zsd" (Preset flag) or "zsq" (Quality flag).
int PresetMakeSharedCopyPath(char16_t* out, const char16_t* path, int size, std::uint32_t flags,
                             DriverContext* context);
int PresetMakeSharedQualityPath(char16_t* out, const char16_t* path, int size, DriverContext* context);

// Copies the source's settings (its language section) into the target's printer section with a
// full header, and its "condition" and "disable" sections and "Readonly" mark; the working
// settings are as before. A source that is missing or does not load leaves the target as it
// was. 1 when the target was written.
int PresetCopyFile(const char16_t* target, const char16_t* source, std::uint32_t flags, DriverContext* context);
// The default package's preset and quality files receive their sections from the package's
// containers (presets: language, "condition" and "disable"; quality sets: language). Names of
// containers must be bare (driver folder); targets are expanded as user files and may not carry
// a drive of their own. 0 only when no buffer could be allocated.
int PresetExtractPackageFiles(DriverContext* context);
int PresetExtractPackage(const char16_t* package, DriverContext* context);
// The printer section of the file has "ZstVersion".
bool PresetFileHasHeader(const char16_t* path, DriverContext* context);

}  // namespace zema
