// The import of a package's preset and quality files: each listed file placed from the driver
// folder, the driver's copy of it made, and the entry registered in the printer's list.
#include "storage/package_import.h"

#include "clients/install_services.h"
#include "context/context_open.h"
#include "features/presets/preset_list.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/preset_conditions.h"
#include "storage/preset_files.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"

namespace zema {
namespace {

constexpr std::uint32_t kCopyPreset = 4, kCopyQuality = 16;

struct ImportKind {
  const char16_t* count_key;
  const char16_t* entry_key;
  const char16_t* done_key;
  const char16_t* extension;
  std::uint32_t copy_flags;
  bool presets;
};
constexpr ImportKind kPresets = {u"NumDeficonfiles", u"Deficonfiles%u", u"DrvInstPresetDone", u"zsd", kCopyPreset,
                                 true};
constexpr ImportKind kQualities = {u"NumDefqualityfiles", u"Defqualityfiles%u", u"DrvInstQualityDone", u"zsq",
                                   kCopyQuality, false};

// A listed file as the package writes it: a bare name, or one path macro ("%sysdir%" and the
// like) followed by a bare name. Anything with a folder of its own could name any file of the
// machine, so it is passed over.
bool IsPackageEntry(const char16_t* value) {
  const char16_t* name = value;
  if (name[0] == u'%') {
    const char16_t* end = name + 1;
    while (*end && *end != u'%') ++end;
    if (*end != u'%') return false;
    name = end + 1;
    if (*name == u'\\') ++name;
  }
  return name[0] && PathIsBareName(name);
}

// `path` up to its last separator, and without the separators that close it.
void FolderPart(char16_t* path) {
  int cut = lstrlenW(path);
  while (cut > 0 && path[cut - 1] != u'\\') --cut;
  while (cut > 0 && path[cut - 1] == u'\\') --cut;
  path[cut] = u'\0';
}

// Where a listed file may lie: the settings folder, which the package's "%sysdir%" names and
// where presets and quality sets are kept, or, for a package whose files are read where the
// driver was installed, the driver folder that delivered it with them. A package from a folder
// of its own writes into the settings folder only: the driver folder holds the driver's files.
// The file is rewritten as that folder, one separator and its name; false when it lies elsewhere.
bool InListedFolder(char16_t* file, bool from_package_folder, DriverContext* context) {
  char16_t own[MAX_PATH] = {}, name[MAX_PATH] = {};
  if (!PathCopyFits(own, MAX_PATH, file) || !PathCopyFits(name, MAX_PATH, PathGetFileName(file))) return false;
  FolderPart(own);
  const auto place = [&](char16_t* folder) {
    FolderPart(folder);
    return folder[0] && lstrcmpiW(own, folder) == 0 && PathCopyFits(file, MAX_PATH, folder) &&
           PathAppendAll(file, MAX_PATH, {u"\\", name});
  };
  char16_t folder[MAX_PATH] = {};
  if (PathGetSettingsDir(folder, MAX_PATH, context) > 0 && PathAppendAll(folder, MAX_PATH, {u"\\"}) && place(folder))
    return true;
  return !from_package_folder && PathJoinContextDriverDir(folder, MAX_PATH, u"", context) && place(folder);
}

// The listed file, expanded; false when it is absent or refused. Only a file of the list's own
// kind (a preset file in the preset list, a quality set in the quality list) is taken, and only
// in a folder such files live in: a package is outside input, and its list would otherwise place
// or replace any file those folders hold (the driver's own libraries and INI files among them).
bool ReadEntry(const char16_t* package, const char16_t* language, const ImportKind& kind, UINT u, char16_t* file,
               bool from_package_folder, DriverContext* context) {
  char16_t key[32] = {};
  wsprintfW(key, kind.entry_key, u);
  file[0] = u'\0';
  IniReadString(language, key, u"", file, MAX_PATH, package);
  if (!file[0] || !IsPackageEntry(file) || !PathExpandUserFile(file, MAX_PATH, context) || !file[0]) return false;
  int length = 0;
  const char16_t* extension = PathGetExtension(file, &length);
  return extension != PathGetFileName(file) && lstrcmpiW(extension, kind.extension) == 0 &&
         InListedFolder(file, from_package_folder, context) && PathIsPlainLocalFile(file);
}

// Places the listed file and its copy from `source_folder` (with its separator), or from the
// driver folder when it is null; the answer is the placement's.
int Place(const char16_t* file, const char16_t* copy, const ImportKind& kind, std::uint32_t flags,
          const char16_t* source_folder, DriverContext* context) {
  const auto place = [&](const char16_t* target, int type) {
    return source_folder ? PathPlaceFileFromFolder(target, source_folder, type)
                         : PathPlaceDriverFile(target, nullptr, type, context);
  };
  const bool marked = (flags & kImportMarked) != 0;
  int placed = place(file, 2);
  if (!placed && marked) placed = place(file, 2);
  if (!PathFileExists(copy)) {
    if (marked) place(copy, 1);
    if (!PresetFileHasHeader(copy, context)) PresetCopyFile(copy, file, kind.copy_flags, context);
    return 1;
  }
  if (!(flags & kImportKeepCopies)) PresetCopyFile(copy, file, kind.copy_flags, context);
  return placed;
}

// What a preset import knows of the list it adds to: the entries it holds and, for a merge, the
// list as it was before the refresh.
struct PresetTally {
  int count;
  int remembered_count;
  const RememberedPreset* remembered;
};

bool PassesChecks(const char16_t* file, DriverContext* context) {
  return PresetIsEnabledForDriver(file, context) && PresetCheckConditions(file, context) &&
         PresetCheckWatermarkRule(file, context);
}

// A copy made for another model (or by an older settings generation) is made again, and so is
// one that is missing: the list would name a file that is not there.
void RefreshForeignCopy(const char16_t* copy, const char16_t* file, DriverContext* context) {
  const bool current =
      PathFileExists(copy) &&
      SettingsFileCheckHeader({copy, ContextGetPrinterSection(context), nullptr}, kZstQuiet, context, nullptr).accepted;
  if (!current) PresetCopyFile(copy, file, kCopyPreset, context);
}

// Registers one preset; false when the list is full and the import stops.
bool RegisterPreset(const char16_t* settings_ini, const char16_t* file, const char16_t* copy,
                    const char16_t* language, std::uint32_t flags, PresetTally& tally, UINT u,
                    DriverContext* context) {
  char16_t name[MAX_PATH] = {}, comment[MAX_PATH] = {};
  PresetReadFileKey(file, language, u"setname", name);
  PresetReadFileKey(file, language, u"setcomment", comment);
  if (!(flags & kImportChecked)) {
    if (!PresetIsEnabledForDriver(file, context)) return true;
    if (tally.count + 1 > kListEntries) return false;
    if (PresetAddImported(settings_ini, copy, name, comment, 0, context)) ++tally.count;
    return true;
  }
  if (!PassesChecks(file, context)) return true;
  if (flags & kImportMarked) {
    if (tally.count + 1 > kListEntries) return false;
    if (PresetAddImported(settings_ini, copy, name, comment, 0, context)) ++tally.count;
    return true;
  }
  if (!(flags & kImportMerge)) return true;
  // A merge adds what the package newly offers; its first entry is the package's own settings
  // preset, which the printer already starts from.
  int found = -1;
  if (InstallFindOldPreset(copy, name, tally.remembered_count, tally.remembered, &found) || u == 1) return true;
  if (tally.count + 1 > kListEntries) return false;
  if (PresetAddImported(settings_ini, copy, name, comment, 0, context)) {
    RefreshForeignCopy(copy, file, context);
    ++tally.count;
  }
  return true;
}

void RegisterQuality(const char16_t* settings_ini, const char16_t* file, const char16_t* copy,
                     const char16_t* language, DriverContext* context) {
  char16_t name[MAX_PATH] = {};
  UserListReadQualityName(file, language, name);
  UserListAddImportedQuality(settings_ini, copy, name, context);
}

int Import(const char16_t* package, const char16_t* language, std::uint32_t flags, DriverContext* context,
           const ImportKind& kind, int remembered_count, const RememberedPreset* remembered) {
  if (!context || !package || !language) return 0;
  const bool marked = (flags & kImportMarked) != 0;
  if (flags & kImportList) {
    if (!kind.presets)
      UserListClearQualities(context);
    else if (!(flags & kImportMerge) && (!marked || !(flags & kImportChecked)))
      PresetClearList(context);
  }
  PresetTally tally{kind.presets ? PresetGetCount(context) : 0, remembered ? remembered_count : 0, remembered};
  const UINT listed = IniReadInt(language, kind.count_key, static_cast<INT>(kPackageNoList), package);
  if (listed == kPackageNoList || listed == 0) return 1;
  char16_t settings_ini[MAX_PATH] = {};
  lstrcpynW(settings_ini, PathGetSettingsIni(context), MAX_PATH);
  if (!PathIsAbsolute(settings_ini)) return 0;
  char16_t package_folder[MAX_PATH] = {};
  const bool from_package_folder = (flags & kImportFromPackageFolder) != 0;
  if (from_package_folder &&
      (!PathCopyFits(package_folder, MAX_PATH, package) || !PathCutAfterLastSeparator(package_folder)))
    return 0;
  int result = 1;
  for (UINT u = 1; u <= listed && u < kPackageNoList; ++u) {
    char16_t file[MAX_PATH] = {}, copy[MAX_PATH] = {};
    if (!ReadEntry(package, language, kind, u, file, from_package_folder, context)) continue;
    if (!UserListMakeUserCopyPath(copy, file, MAX_PATH, context) || !copy[0]) continue;
    if (flags & kImportList) {
      if (!kind.presets)
        RegisterQuality(settings_ini, file, copy, language, context);
      else if (!RegisterPreset(settings_ini, file, copy, language, flags, tally, u, context))
        break;
    }
    if (flags & kImportRewriteCopies) PresetCopyFile(copy, file, kind.copy_flags, context);
    if (flags & kImportPlace) result = Place(file, copy, kind, flags, from_package_folder ? package_folder : nullptr, context);
    if (flags & kImportDeleteCopies) PathDeleteFile(copy);
  }
  if (marked && result == 1) IniWriteString(language, kind.done_key, u"1", package);
  return result;
}

}  // namespace

int InstallImportPackagePresets(const char16_t* package, const char16_t* language, std::uint32_t flags,
                                DriverContext* context, int remembered_count, const RememberedPreset* remembered) {
  return Import(package, language, flags, context, kPresets, remembered_count, remembered);
}

int InstallImportPackageQualities(const char16_t* package, const char16_t* language, std::uint32_t flags,
                                  DriverContext* context) {
  return Import(package, language, flags, context, kQualities, 0, nullptr);
}

bool InstallReadPackagePresetEntry(const char16_t* package, const char16_t* language, UINT u, char16_t* file,
                                   DriverContext* context) {
  return package && language && file && ReadEntry(package, language, kPresets, u, file, false, context);
}

bool InstallImportPackageLists(const char16_t* package, const char16_t* language, std::uint32_t flags,
                               DriverContext* context) {
  SettingsFileReadPrnSection(package, kZstPackage, context);
  const bool presets = InstallImportPackagePresets(package, language, flags | kImportList, context) != 0;
  const bool qualities = InstallImportPackageQualities(package, language, flags | kImportList, context) != 0;
  return presets && qualities;
}

}  // namespace zema
