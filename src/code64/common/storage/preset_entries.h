// The entries of the printer's preset and quality lists (settings INI, printer section) that
// come from files: the imported ones appended after their checks, a fresh file name for an entry
// that has none or names a copy, and the write of an entry's file from the working settings.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Both lists hold at most this many entries; a count read from the INI beyond it is refused.
inline constexpr int kListEntries = 16;
// PresetAddImported: the file must pass the driver, condition and watermark checks.
inline constexpr std::uint32_t kImportChecked = 0x40;

// Appends "PresetList<n>" (path), "...Name", "...Comment" and "Count" = n + 1, and drops the
// preset value cache. 0 when the list is full or its count is not one a list can have; else 1,
// with n in `index` when given (-1 there when nothing was appended).
int PresetAppendEntry(DriverContext* context, const char16_t* path, const char16_t* name, const char16_t* comment,
                      int* index = nullptr);
// Appends "QualityList<n>" (path), "...Name" and "QualityCount" = n + 1; 0 as above.
int UserListAppendQuality(DriverContext* context, const char16_t* path, const char16_t* name);

// An empty name becomes "NoName". 1 when the entry was added.
int PresetAddImported(const char16_t* settings_ini, const char16_t* path, const char16_t* name, const char16_t* comment,
                      std::uint32_t flags, DriverContext* context);
bool UserListQualityAllowed(const char16_t* path, DriverContext* context);
int UserListAddImportedQuality(const char16_t* settings_ini, const char16_t* path, const char16_t* name,
                               DriverContext* context);
// "qualityname" of the section into 260 characters; true when non-empty.
bool UserListReadQualityName(const char16_t* path, const char16_t* section, char16_t* out);
// "QualityList<index>", with "Name" for part 1, into `buffer` of 32 characters.
void UserListFormatQualityEntryKey(char16_t* buffer, int index, int part);
void UserListClearQualities(DriverContext* context);

// The file of preset entry `index` into `out` (MAX_PATH): an empty entry, or one naming a zsr
// copy, gets a fresh file name written back. 1 when `out` names a file.
int PresetEnsureFileName(DriverContext* context, int index, char16_t* out);
// The working settings into the file the key (or "PresetList<index>" / "QualityList<index>")
// names. 1 when written.
int PresetWriteFileByKey(DriverContext* context, const char16_t* key);
int PresetWriteFile(DriverContext* context, int index);
int UserListWriteQualityFileByKey(DriverContext* context, const char16_t* key);
int UserListWriteQualityFile(DriverContext* context, int index);

}  // namespace zema
