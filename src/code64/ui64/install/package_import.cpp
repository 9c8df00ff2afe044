// The import of a package's preset and quality files: each listed file placed from the driver
// folder, the driver's copy of it made, and the entry registered in the printer's list.
#include "install/package_load.h"

#include "clients/install_services.h"
#include "context/context_open.h"
#include "features/presets/preset_list.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/preset_conditions.h"
#include "storage/preset_files.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"

namespace zema {
namespace {

// Stands for a missing count key, and also stops the loop: entry numbers end at 65534 however
// large a count the package gives.
constexpr UINT kNoList = 0xFFFF;
constexpr std::uint32_t kCopyPreset = 4, kCopyQuality = 16;

// Holds what separates the preset import from the quality import, so that Import runs both through
// one loop. entry_key is a wsprintfW format that must take exactly one unsigned number: preset
// entry 3 is read from "Deficonfiles3".
struct ImportKind {
  const char16_t* count_key;
  const char16_t* entry_key;
  const char16_t* done_key;
  std::uint32_t copy_flags;
  bool presets;
};
constexpr ImportKind kPresets = {u"NumDeficonfiles", u"Deficonfiles%u", u"DrvInstPresetDone", kCopyPreset, true};
constexpr ImportKind kQualities = {u"NumDefqualityfiles", u"Defqualityfiles%u", u"DrvInstQualityDone", kCopyQuality,
                                   false};

// A listed file as the package writes it: a bare name, or one path macro ("%sysdir%" and the
// like) followed by a bare name. Anything with a folder of its own could name any file of the
// machine, so it is passed over.
bool IsPackageEntry(const char16_t* value) {
  // With "%sysdir%\a.dat" the name starts after the second percent sign and one backslash, so only
  // "a.dat" is tested. "%sysdir" has no closing sign and "%sysdir%" has no name after it; both are
  // refused.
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

// The listed file, expanded; false when it is absent or refused.
bool ReadEntry(const char16_t* package, const char16_t* language, const ImportKind& kind, UINT u, char16_t* file,
               DriverContext* context) {
  // The longest key, "Defqualityfiles" with five digits, takes 20 characters and the ending zero.
  char16_t key[32] = {};
  wsprintfW(key, kind.entry_key, u);
  file[0] = u'\0';
  IniReadString(language, key, u"", file, MAX_PATH, package);
  // The entry is tested as written, before its macro is expanded, because a full path would not
  // pass as a bare name. The last test drops an entry whose expansion came out empty.
  return file[0] && IsPackageEntry(file) && PathExpandUserFile(file, MAX_PATH, context) && file[0];
}

// Places the listed file and its copy; the answer is the placement's.
int Place(const char16_t* file, const char16_t* copy, const ImportKind& kind, std::uint32_t flags,
          DriverContext* context) {
  const bool marked = (flags & kImportMarked) != 0;
  int placed = PathPlaceDriverFile(file, nullptr, 2, context);
  if (!placed && marked) placed = PathPlaceDriverFile(file, nullptr, 2, context);
  // When the copy was missing the answer is 1 whatever `placed` holds; only a copy that was
  // already there lets the placement's answer through.
  if (!PathFileExists(copy)) {
    if (marked) PathPlaceDriverFile(copy, nullptr, 1, context);
    // Runs after the placement of the copy, so a copy that arrived with its header is not
    // overwritten from the listed file.
    if (!PresetFileHasHeader(copy, context)) PresetCopyFile(copy, file, kind.copy_flags, context);
    return 1;
  }
  if (!(flags & kImportKeepCopies)) PresetCopyFile(copy, file, kind.copy_flags, context);
  return placed;
}

// Registers one entry; false when the preset list is full.
bool Register(const char16_t* settings_ini, const char16_t* file, const char16_t* copy, const char16_t* language,
              const ImportKind& kind, std::uint32_t flags, int& count, UINT u, DriverContext* context) {
  // Qualities are added without a limit here and leave `count` alone; only presets can answer
  // false.
  if (!kind.presets) {
    char16_t name[MAX_PATH] = {};
    UserListReadQualityName(file, language, name);
    UserListAddImportedQuality(settings_ini, copy, name, context);
    (void)u;
    return true;
  }
  char16_t name[MAX_PATH] = {}, comment[MAX_PATH] = {};
  PresetReadFileKey(file, language, u"setname", name);
  PresetReadFileKey(file, language, u"setcomment", comment);
  const bool checked = (flags & kImportChecked) != 0;
  // True means "go on": a preset not enabled for this driver is passed over, while false would end
  // the import.
  if (!checked && !PresetIsEnabledForDriver(file, context)) return true;
  if (count + 1 > kListEntries) return false;
  // `count` grows only for an entry really added, so a rejected one uses up no room in the list.
  if (PresetAddImported(settings_ini, copy, name, comment, checked ? kImportChecked : 0, context)) ++count;
  return true;
}

// Runs one import in the steps the flags ask for. Answers 0 for missing arguments or a settings
// path that is not absolute, 1 when nothing is listed, else what the placement left in `result`.
int Import(const char16_t* package, const char16_t* language, std::uint32_t flags, DriverContext* context,
           const ImportKind& kind) {
  if (!context || !package || !language) return 0;
  const bool marked = (flags & kImportMarked) != 0;
  // Clearing comes before the package's count is read, so a package that lists nothing still
  // empties the list. Presets stay when kImportMerge is set, or when kImportMarked and
  // kImportChecked are set together; qualities are cleared in each case.
  if (flags & kImportList) {
    if (!kind.presets)
      UserListClearQualities(context);
    else if (!(flags & kImportMerge) && (!marked || !(flags & kImportChecked)))
      PresetClearList(context);
  }
  // Read after the clearing, so that the limit in Register counts only the presets that remain.
  int count = kind.presets ? PresetGetCount(context) : 0;
  const UINT listed = IniReadInt(language, kind.count_key, static_cast<INT>(kNoList), package);
  if (listed == kNoList || listed == 0) return 1;
  char16_t settings_ini[MAX_PATH] = {};
  lstrcpynW(settings_ini, PathGetSettingsIni(context), MAX_PATH);
  if (!PathIsAbsolute(settings_ini)) return 0;
  int result = 1;
  for (UINT u = 1; u <= listed && u < kNoList; ++u) {
    char16_t file[MAX_PATH] = {}, copy[MAX_PATH] = {};
    if (!ReadEntry(package, language, kind, u, file, context)) continue;
    if (!UserListMakeUserCopyPath(copy, file, MAX_PATH, context) || !copy[0]) continue;
    // A full list ends the loop before this entry's copy is rewritten or placed; the entries
    // before it keep what was done for them.
    if ((flags & kImportList) && !Register(settings_ini, file, copy, language, kind, flags, count, u, context)) break;
    if (flags & kImportRewriteCopies) PresetCopyFile(copy, file, kind.copy_flags, context);
    if (flags & kImportPlace) result = Place(file, copy, kind, flags, context);
    if (flags & kImportDeleteCopies) PathDeleteFile(copy);
  }
  // The done mark goes into the package file itself, in the language's section. The early returns
  // above leave it unwritten.
  if (marked && result == 1) IniWriteString(language, kind.done_key, u"1", package);
  return result;
}

}  // namespace

int InstallImportPackagePresets(const char16_t* package, const char16_t* language, std::uint32_t flags,
                                DriverContext* context) {
  return Import(package, language, flags, context, kPresets);
}

int InstallImportPackageQualities(const char16_t* package, const char16_t* language, std::uint32_t flags,
                                  DriverContext* context) {
  return Import(package, language, flags, context, kQualities);
}

bool InstallImportPackageLists(const char16_t* package, const char16_t* language, std::uint32_t flags,
                               DriverContext* context) {
  SettingsFileReadPrnSection(package, kZstPackage, context);
  // Each result is stored before the two are joined, so the qualities are imported even when the
  // presets answer 0.
  const bool presets = InstallImportPackagePresets(package, language, flags | kImportList, context) != 0;
  const bool qualities = InstallImportPackageQualities(package, language, flags | kImportList, context) != 0;
  return presets && qualities;
}

}  // namespace zema
