// The copy of a printer's preset and quality lists into another folder, shared by the per-user
// set-up and the per-user corrections: an entry is repointed to the same file name in the target
// folder (a bare name only, so no entry reaches outside it), and the sections that belong to the
// entry travel into the new file.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct InstallListKind {
  const char16_t* count_key;
  const char16_t* prefix;
  // The settings file beside a registered entry: its path with the kind's extension (1 done).
  int (*set_extension)(char16_t* out, const char16_t* path, int size);
  const char16_t* sections[2];  // sections that travel with the printer section (null: none)
  bool with_comment;
};
extern const InstallListKind kInstallPresetList;
extern const InstallListKind kInstallQualityList;

// The list's count in the section, 0 when it is absent or out of range.
int InstallListCount(const char16_t* section, const char16_t* ini, const InstallListKind& kind);
// "<prefix><index>" followed by `suffix`.
void InstallListKey(char16_t* key /* 48 */, const InstallListKind& kind, int index, const char16_t* suffix);
// Copies the named section of `from` into `to` when it is present and fits.
void InstallCopyIniSection(const char16_t* section, const char16_t* from, const char16_t* to);
// `folder` (with its trailing backslash) followed by the file name of `source`; false when the
// name is not a bare one or the result does not fit.
bool InstallFileInFolder(const char16_t* source, const char16_t* folder, char16_t* out /* MAX_PATH */);
// The folder part of `path` (up to and with its last backslash) equals `folder` (with or without
// its trailing backslash), ignoring case.
bool InstallFolderIs(const char16_t* path, const char16_t* folder);
// The entry's file becomes `target`: the key is rewritten in `ini` and the printer section
// `section` of the old file (and the kind's own sections) is copied into the new one.
void InstallRepointListEntry(const char16_t* section, const char16_t* ini, const char16_t* key,
                             const char16_t* source, const char16_t* target, const InstallListKind& kind);

}  // namespace zema
