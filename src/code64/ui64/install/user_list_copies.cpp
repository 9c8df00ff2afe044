// Repointing preset and quality entries into another folder, with the sections of their files.
#include "install/user_list_copies.h"

#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/preset_files.h"
#include "system/memory.h"

namespace zema {

// Describes the preset and quality lists as data and moves their entries from one folder to
// another. Callers take the count, build each key, test the entry's folder, derive the target path
// and then repoint the entry, which also copies sections between the two files.
const InstallListKind kInstallPresetList = {u"Count", u"PresetList", PathSetPresetExtension, {u"condition", u"disable"}, true};
const InstallListKind kInstallQualityList = {u"QualityCount", u"QualityList", PathSetQualityExtension, {nullptr, nullptr}, false};

int InstallListCount(const char16_t* section, const char16_t* ini, const InstallListKind& kind) {
  const int count = static_cast<int>(IniReadInt(section, kind.count_key, 0, ini));
  // A negative or oversized count is treated as an empty list, not cut down to the limit.
  return count < 0 || count > kListEntries ? 0 : count;
}

void InstallListKey(char16_t* key, const InstallListKind& kind, int index, const char16_t* suffix) {
  // Index 3 with suffix "Name" gives "PresetList3Name"; a null suffix gives "PresetList3".
  wsprintfW(key, u"%s%d%s", kind.prefix, index, suffix ? suffix : u"");
}

void InstallCopyIniSection(const char16_t* section, const char16_t* from, const char16_t* to) {
  // The section buffer of the per-user copies (sections larger than it are passed over).
  constexpr DWORD kSectionChars = 61440;
  // Taken from the heap because it needs 61440 * 2 = 122880 bytes. If that fails, nothing is
  // copied and the caller isn't told.
  auto* lines = static_cast<char16_t*>(MemAllocZero(kSectionChars * sizeof(char16_t)));
  if (!lines) return;
  if (IniReadSection(section, lines, kSectionChars, from) > 0) IniWriteSection(section, lines, to);
  MemFree(lines);
}

bool InstallFileInFolder(const char16_t* source, const char16_t* folder, char16_t* out) {
  const char16_t* name = PathGetFileName(source);
  // Emptied first, so a source without a folder or with an unusable name leaves no old path
  // behind. out must hold MAX_PATH characters.
  out[0] = u'\0';
  return name && name != source && PathIsBareName(name) && PathJoinToFolder(out, MAX_PATH, folder, name);
}

bool InstallFolderIs(const char16_t* path, const char16_t* folder) {
  char16_t own[MAX_PATH] = {}, other[MAX_PATH] = {};
  if (!PathCopyFits(own, MAX_PATH, path) || !PathCutAfterLastSeparator(own)) return false;
  if (!PathCopyFits(other, MAX_PATH, folder) || !other[0]) return false;
  const int length = lstrlenW(other);
  // The cut path ends in a backslash, so the folder needs one too. The comparison ignores case and
  // takes in no subfolders: "C:\A\x.zsd" lies in "c:\a", "C:\A\B\x.zsd" does not.
  if (other[length - 1] != u'\\' && !PathAppendAll(other, MAX_PATH, {u"\\"})) return false;
  return lstrcmpiW(own, other) == 0;
}

void InstallRepointListEntry(const char16_t* section, const char16_t* ini, const char16_t* key,
                             const char16_t* source, const char16_t* target, const InstallListKind& kind) {
  IniWriteString(section, key, target, ini);
  InstallCopyIniSection(section, source, target);
  // Null slots are skipped, so a kind without extra sections copies just the printer's.
  for (const char16_t* extra : kind.sections)
    if (extra) InstallCopyIniSection(extra, source, target);
}

}  // namespace zema
