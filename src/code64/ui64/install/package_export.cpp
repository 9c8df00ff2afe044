// Writing and deleting the batch-install package of a saved settings file.
#include "install/package_export.h"

#include <string>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "features/admin_lock/lock_package.h"
#include "install/settings_install_ini.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/ini_batch.h"
#include "storage/ini_view.h"
#include "storage/package_check.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr char16_t kHeaderSection[] = u"ScenarioInstallData";
constexpr DWORD kSectionChars = 32767;
// Each preset and quality file carries one base-36 digit of its index.
constexpr int kMaxPackageEntries = 36;
constexpr int kFirstPackageOnlyItem = item::wdmDriverVersion;

bool Write(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* file) {
  return IniWriteString(section, key, value, file) != FALSE;
}

// The package folder of the main file, with its backslash, and the six-character name C.
struct PackageNames {
  char16_t folder[MAX_PATH] = {};
  char16_t name[7] = {};
  bool ok = false;
  explicit PackageNames(const char16_t* main) {
    const char16_t* file = PathGetFileName(main);
    ok = PathCopyFits(folder, MAX_PATH, main) && PathCutAfterLastSeparator(folder) && file && lstrlenW(file) >= 8;
    if (ok) lstrcpynW(name, file + 1, 7);
  }
  // "Z" + name + digit + "." + extension in the folder.
  bool File(const char16_t* six, int index, const char16_t* extension, char16_t* out) const {
    char16_t leaf[16] = {};
    wsprintfW(leaf, u"Z%s%c.%s", six, InstallPackageDigit(index), extension);
    return PathJoinToFolder(out, MAX_PATH, folder, leaf);
  }
};

// Copies one section whole from `from` into `to` under `target`; false when it is missing,
// empty or not written.
bool CopySection(const char16_t* section, const char16_t* from, const char16_t* to, const char16_t* target,
                 std::u16string& lines) {
  if (IniReadSection(section, lines.data(), kSectionChars, from) == 0) return false;
  return IniWriteSection(target, lines.data(), to) != FALSE;
}

// A list slot's section copied when the printer has one: a custom-size slot or watermark entry
// the printer never defined has nothing to carry, and the importer passes such a slot over.
// False only when a section that is there could not be written.
bool CopySlotSection(const char16_t* section, const char16_t* from, const char16_t* to, std::u16string& lines) {
  if (IniReadSection(section, lines.data(), kSectionChars, from) == 0) {
    char16_t probe[4] = {};
    return IniReadString(section, nullptr, u"", probe, 4, from) == 0;  // absent, not too large
  }
  return IniWriteSection(section, lines.data(), to) != FALSE;
}

bool WriteList(const char16_t* main, const char16_t* section, const char16_t* count_key, const char16_t* entry_key,
               int count, const char16_t* six, const char16_t* extension, const PackageNames& names) {
  if (!InstallWriteNumber(section, count_key, count, main)) return false;
  for (int i = 0; i < count; ++i) {
    char16_t file[MAX_PATH] = {}, key[32] = {}, value[MAX_PATH] = {};
    if (!names.File(six, i, extension, file)) return false;
    wsprintfW(key, entry_key, i + 1);
    wsprintfW(value, u"%%sysdir%%\\%s", PathGetFileName(file));
    if (!Write(section, key, value, main)) return false;
  }
  return true;
}

bool WriteMain(const char16_t* saved, const char16_t* main, const PackageNames& names, const char16_t* quality_six,
               std::u16string& lines, DriverContext* context) {
  const char16_t* language = ContextGetLanguageCode(context);
  const char16_t* settings_ini = PathGetSettingsIni(context);
  const int presets = PresetGetCount(context), qualities = UserListGetQualityCount(context);
  if (!WriteList(main, language, u"NumDeficonfiles", u"Deficonfiles%u", presets, names.name, u"zsd", names) ||
      !WriteList(main, language, u"NumDefqualityfiles", u"Defqualityfiles%u", qualities, quality_six, u"zsq", names))
    return false;
  SettingsFileWriteHeader(HeaderSource{main, language, nullptr}, nullptr, context, false);
  // The printer-option items (the package form leaves the log and server codes out), and the
  // items before them that the settings file leaves to the printer but a package load reads.
  if (!SettingsFileTransferRange(main, kZstWrite | kZstPackage, context, language, item::zdmServerLogCode,
                                 item::zdmLockDstResolutionBoth) ||
      !SettingsFileTransferRange(main, kZstWrite | kZstPackage, context, language, kFirstPackageOnlyItem,
                                 item::wdmMedia16NameCharSet))
    return false;
  const int slots = UserListGetFreeSizeSlots(context);
  if (!InstallWriteNumber(language, u"FreeSizeCount", slots, main)) return false;
  for (int i = 0; i < slots; ++i) {
    char16_t section[64] = {};
    UserListFormatFreeSizeSection(section, i, context);
    if (!CopySlotSection(section, settings_ini, main, lines)) return false;
  }
  const int stamps = UserListGetStampCount(context);
  if (!InstallWriteNumber(language, u"StampCount", stamps, main)) return false;
  for (int i = 0; i < stamps; ++i) {
    char16_t section[64] = {};
    UserListFormatStampSection(section, i, context);
    if (!CopySlotSection(section, settings_ini, main, lines)) return false;
  }
  InstallWritePackageHeader(main, context);
  return Write(kHeaderSection, u"DefaultZstName", saved, main);
}

// One file per registered entry: its printer section in the language section, its name (and
// comment), the sections that travel with it, the header.
bool WriteEntries(const char16_t* six, const char16_t* extension, const char16_t* prefix, int count, bool presets,
                  const PackageNames& names, std::u16string& lines, DriverContext* context) {
  const char16_t* language = ContextGetLanguageCode(context);
  const char16_t* settings_ini = PathGetSettingsIni(context);
  const char16_t* section = ContextGetPrinterSection(context);
  for (int i = 0; i < count; ++i) {
    char16_t file[MAX_PATH] = {}, key[48] = {}, source[MAX_PATH] = {}, value[MAX_PATH] = {};
    if (!names.File(six, i, extension, file)) return false;
    wsprintfW(key, u"%s%d", prefix, i);
    IniReadString(section, key, u"", source, MAX_PATH, settings_ini);
    if (!source[0] || !CopySection(section, source, file, language, lines)) return false;
    wsprintfW(key, u"%s%dName", prefix, i);
    IniReadString(section, key, u"", value, MAX_PATH, settings_ini);
    if (!Write(language, presets ? u"setname" : u"qualityname", value, file)) return false;
    if (presets) {
      wsprintfW(key, u"%s%dComment", prefix, i);
      IniReadString(section, key, u"", value, MAX_PATH, settings_ini);
      if (!Write(language, u"setcomment", value, file)) return false;
      for (const char16_t* extra : {u"condition", u"disable"})
        if (IniReadSection(extra, lines.data(), kSectionChars, source) > 0 &&
            !IniWriteSection(extra, lines.data(), file))
          return false;
    }
    InstallWritePackageHeader(file, context);
  }
  return true;
}

// The saved file with the three characters after its last dot replaced by "lst".
bool ListFileOf(const char16_t* saved, char16_t* out) {
  if (!PathCopyFits(out, MAX_PATH, saved)) return false;
  char16_t* dot = nullptr;
  for (char16_t* c = out; *c; ++c) {
    if (*c == u'.') dot = c;
    if (*c == u'\\') dot = nullptr;
  }
  if (!dot) return false;
  for (int k = 0; k < 3; ++k) {
    if (!dot[1 + k]) {
      dot[1 + k] = u"lst"[k];
      dot[2 + k] = u'\0';
    } else {
      dot[1 + k] = u"lst"[k];
    }
  }
  return true;
}

// The list file `list` naming the package of main file `main`.
bool WriteListFile(const char16_t* list, const char16_t* main, const PackageNames& names, const char16_t* quality_six,
                   DriverContext* context) {
  if (!Write(kHeaderSection, u"ORVENZEMADriverFileList", u"1", list) || !Write(kHeaderSection, u"DefaultZst", main, list))
    return false;
  int other = 1;
  for (int kind = 0; kind < 2; ++kind) {
    const int count = kind == 0 ? PresetGetCount(context) : UserListGetQualityCount(context);
    for (int i = 0; i < count; ++i) {
      char16_t file[MAX_PATH] = {}, key[32] = {};
      if (!names.File(kind == 0 ? names.name : quality_six, i, kind == 0 ? u"zsd" : u"zsq", file)) return false;
      wsprintfW(key, u"OtherFiles%d", other++);
      if (!Write(kHeaderSection, key, file, list)) return false;
    }
  }
  InstallWritePackageHeader(list, context);
  return true;
}

// Every file of the package but the list: the header keys into `header_file` (the saved file or
// the copy that will take its place), then the main file's lists, the preset and quality files,
// and the main file's check.
bool WritePackageFiles(const char16_t* saved, const char16_t* header_file, const char16_t* main,
                       DriverContext* context) {
  const PackageNames names(main);
  if (!names.ok || !context || !context->work) return false;
  const int presets = PresetGetCount(context), qualities = UserListGetQualityCount(context);
  if (presets > kMaxPackageEntries || qualities > kMaxPackageEntries) return false;
  char16_t quality_six[7] = {};
  lstrcpynW(quality_six, names.name, 7);
  InstallNextPackageName(quality_six);
  std::u16string lines(kSectionChars, u'\0');
  // The entries are copied whole, with the Lock keys in which the administrator lock keeps this
  // printer's users' own values; the lock module takes those out again, as they mean nothing to
  // a printer that starts from the package.
  const bool locked = IsFeatureLevel(2) && ItemIsAnyLockSet(context);
  const char16_t* package = main;
  if (!InstallWritePackageHeader(header_file, context) || !WriteMain(saved, main, names, quality_six, lines, context) ||
      !WriteEntries(names.name, u"zsd", u"PresetList", presets, true, names, lines, context))
    return false;
  if (locked) ModuleBroadcastEvent(context, kEventLockPackagePresets, &package);
  if (!WriteEntries(quality_six, u"zsq", u"QualityList", qualities, false, names, lines, context)) return false;
  if (locked) ModuleBroadcastEvent(context, kEventLockPackageQualitySets, &package);
  // Last, over everything the main file says: an import refuses a main file changed after this.
  return PackageCheckWrite(main);
}

bool WriteListOf(const char16_t* saved, const char16_t* list, const char16_t* main, DriverContext* context) {
  const PackageNames names(main);
  if (!names.ok) return false;
  char16_t quality_six[7] = {};
  lstrcpynW(quality_six, names.name, 7);
  InstallNextPackageName(quality_six);
  char16_t own_list[MAX_PATH] = {};
  if (!list) {
    if (!ListFileOf(saved, own_list)) return false;
    list = own_list;
  }
  return WriteListFile(list, main, names, quality_six, context);
}

// An export writes nothing where a reader looks until it is whole: the saved file and the list
// file are each put in place once, whole (IniWriteBatch), and the package is built in a folder of
// its own (see PartFolderOf) that takes the package folder's name when every file is in it. The
// list comes last, so a list always names a whole package. What an export killed on the way left
// is removed by the next one.

// The folder a package is built in: the package folder's name (stamp and base) with its first
// character, a digit of the year, replaced by "~". No package folder starts so, the name is as
// long as the package folder's, and each package folder has its own.
bool PartFolderOf(const char16_t* main, char16_t* folder, char16_t* part, char16_t* part_main) {
  if (!PathCopyFits(folder, MAX_PATH, main) || !PathCutAfterLastSeparator(folder)) return false;
  folder[lstrlenW(folder) - 1] = u'\0';
  const char16_t* leaf = PathGetFileName(folder);
  if (!leaf || leaf == folder || !leaf[0]) return false;
  lstrcpynW(part, folder, MAX_PATH);
  part[leaf - folder] = u'~';
  return PathCopyFits(part_main, MAX_PATH, part) && PathAppendAll(part_main, MAX_PATH, {u"\\", PathGetFileName(main)});
}

bool RemoveFolder(const char16_t* folder) {
  char16_t inside[MAX_PATH] = {};
  if (!PathCopyFits(inside, MAX_PATH, folder) || !PathAppendAll(inside, MAX_PATH, {u"\\*.*"})) return false;
  PathDeleteMatching(inside);
  const bool removed = RemoveDirectoryW(folder) != FALSE;
  IniViewsChanged();
  return removed;
}

// The folders in which exports killed on the way were building their packages.
void RemovePartFolders(const char16_t* package_folder) {
  char16_t parent[MAX_PATH] = {}, pattern[MAX_PATH] = {};
  if (!PathCopyFits(parent, MAX_PATH, package_folder) || !PathCutAfterLastSeparator(parent) ||
      !PathCopyFits(pattern, MAX_PATH, parent) || !PathAppendAll(pattern, MAX_PATH, {u"~*"}))
    return;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    char16_t folder[MAX_PATH] = {};
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !PathCopyFits(folder, MAX_PATH, parent) ||
        !PathAppendAll(folder, MAX_PATH, {data.cFileName}))
      continue;
    RemoveFolder(folder);
    // The package folder made for it, whose first digit the part folder's name does not keep,
    // goes too unless an earlier package of its name is in it (only an empty folder is removed).
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
      folder[lstrlenW(parent)] = digit;
      RemoveDirectoryW(folder);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Puts the built package in place: the part folder takes the package folder's name when that
// is still the empty folder the path was made with; otherwise (a save of the same name within
// the same second) each file replaces its namesake there.
bool CommitPackageFolder(const char16_t* part, const char16_t* folder) {
  if (RemoveDirectoryW(folder) && MoveFileExW(part, folder, 0)) {
    IniViewsChanged();
    return true;
  }
  if (!PathFileExists(folder) && !CreateDirectoryW(folder, nullptr)) return false;
  char16_t pattern[MAX_PATH] = {};
  if (!PathCopyFits(pattern, MAX_PATH, part) || !PathAppendAll(pattern, MAX_PATH, {u"\\*.*"})) return false;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool moved = true;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    char16_t from[MAX_PATH] = {}, to[MAX_PATH] = {};
    moved = PathCopyFits(from, MAX_PATH, part) && PathAppendAll(from, MAX_PATH, {u"\\", data.cFileName}) &&
            PathCopyFits(to, MAX_PATH, folder) && PathAppendAll(to, MAX_PATH, {u"\\", data.cFileName}) &&
            MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING);
  } while (moved && FindNextFileW(find, &data));
  FindClose(find);
  RemoveFolder(part);
  return moved;
}

// The folder of `main` (with its closing separator) when it is a folder directly in the shared
// folder's "zema" folder, the only place exports make packages: the length of that "zema\"
// folder's path within it, else 0. A list is a file a person can edit: whatever it names
// elsewhere is not the export's to delete.
int ExportedPackageFolder(const char16_t* main, char16_t (&folder)[MAX_PATH], DriverContext* context) {
  char16_t shared[MAX_PATH] = {}, zema[MAX_PATH] = {};
  if (!main || !main[0] || !PathCopyFits(folder, MAX_PATH, main) || !PathCutAfterLastSeparator(folder)) return 0;
  if (!PathGetSharedDir(shared, MAX_PATH, context) || !shared[0] || !PathAppendAll(zema, MAX_PATH, {shared, u"\\zema\\"}))
    return 0;
  const int prefix = lstrlenW(zema), length = lstrlenW(folder);
  if (length <= prefix + 1) return 0;
  char16_t head[MAX_PATH] = {};
  lstrcpynW(head, folder, prefix + 1);
  if (lstrcmpiW(head, zema) != 0) return 0;
  const std::u16string_view leaf(folder + prefix, static_cast<std::size_t>(length - prefix - 1));
  const bool one_folder = leaf != u"." && leaf != u".." && leaf.find_first_of(u"\\/:") == std::u16string_view::npos;
  return one_folder ? prefix : 0;
}

// The package an earlier export of the same settings file left: once the list names a newer one,
// nothing names it. It goes unless it is the new package's own folder (two exports within one
// second share it) or not one an export made.
void RemoveEarlierPackage(const char16_t* earlier_main, const char16_t* main, DriverContext* context) {
  char16_t earlier[MAX_PATH] = {}, current[MAX_PATH] = {};
  const int prefix = ExportedPackageFolder(earlier_main, earlier, context);
  if (!prefix || !PathCopyFits(current, MAX_PATH, main) || !PathCutAfterLastSeparator(current) ||
      lstrcmpiW(earlier, current) == 0)
    return;
  const int length = lstrlenW(earlier);
  // Renamed to a part folder's name first, in one step: a removal killed on the way leaves no
  // package folder with some of its files, and the next export removes the rest.
  earlier[length - 1] = u'\0';
  char16_t part[MAX_PATH] = {};
  lstrcpynW(part, earlier, MAX_PATH);
  part[prefix] = u'~';
  if (MoveFileExW(earlier, part, 0)) RemoveFolder(part);
  IniViewsChanged();
}

}  // namespace

int InstallWritePackageHeader(const char16_t* file, DriverContext* context) {
  ContextGetDriverName(context);
  const char16_t* version = ModelGetContextRecord(context).model_data_version;
  Write(kHeaderSection, u"DriverType", u"ZEMA", file);
  Write(kHeaderSection, u"ZstFileOSVersion", u"1", file);
  Write(kHeaderSection, u"DriverVersion", version ? version : u"", file);
  Write(kHeaderSection, u"DrvInst", context && context->work ? context->work->driver_name : u"", file);
  return 1;
}

bool InstallMakePackagePath(const char16_t* saved, char16_t* main, DriverContext* context) {
  main[0] = u'\0';
  char16_t shared[MAX_PATH] = {}, base[MAX_PATH] = {};
  if (!saved || !PathGetSharedDir(shared, MAX_PATH, context) || !shared[0]) return false;
  PathCopyFits(base, MAX_PATH, PathGetFileName(saved));
  for (int i = lstrlenW(base) - 1; i >= 0; --i)
    if (base[i] == u'.') {
      base[i] = u'\0';
      break;
    }
  const int limit = MAX_PATH - 34 - lstrlenW(shared);
  if (limit <= 0) return false;
  if (lstrlenW(base) > limit) base[limit] = u'\0';
  bool result = PathCreateSharedDir(context) != 0;
  char16_t folder[MAX_PATH] = {};
  if (!PathAppendAll(folder, MAX_PATH, {shared, u"\\zema"})) return false;
  if (result) result = PathCreateDir(folder) || PathFileExists(folder);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char16_t stamp[16] = {}, name[7] = {};
  wsprintfW(stamp, u"%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  InstallEncodeBase36(InstallPackageSeconds(now), name);
  if (!PathAppendAll(folder, MAX_PATH, {u"\\", stamp, base})) return false;
  if (result) result = PathCreateDir(folder) || PathFileExists(folder);
  char16_t leaf[16] = {};
  wsprintfW(leaf, u"\\Z%s1.zsb", name);
  return PathAppendAll(main, MAX_PATH, {folder, leaf}) && result;
}

bool InstallSaveSettingsWithPackage(HANDLE printer, const char16_t* saved, DriverContext* context) {
  char16_t list[MAX_PATH] = {}, earlier_main[MAX_PATH] = {};
  if (!saved || !PathIsAbsolute(saved)) return false;
  // One export at a time, so none takes another's part folder for a killed one's.
  SettingsLock lock(context);
  // The saved file and the list are each put in place once, whole, when their writes are done.
  IniWriteBatch saved_batch;
  saved_batch.Hold(saved);
  char16_t main[MAX_PATH] = {}, folder[MAX_PATH] = {}, part[MAX_PATH] = {}, part_main[MAX_PATH] = {};
  bool packaged = false;
  if (InstallMakePackagePath(saved, main, context) && PartFolderOf(main, folder, part, part_main)) {
    RemovePartFolders(folder);
    if (CreateDirectoryW(part, nullptr)) {
      IniWriteBatch package_batch;
      package_batch.HoldFolder(part);
      // The check's line first, so that it heads the main file.
      packaged = PackageCheckReserve(part_main) &&
                 SettingsFileSave(printer, part_main, kZstLanguageSection, context) &&
                 WritePackageFiles(saved, saved, part_main, context) && package_batch.Commit();
    }
    packaged = packaged && CommitPackageFolder(part, folder);
    if (!packaged) {
      RemoveFolder(part);
      RemoveDirectoryW(folder);  // the folder made for this package, unless an earlier one is in it
    }
  }
  bool saved_ok = SettingsFileSave(printer, saved, 0, context) != 0;
  saved_ok = saved_ok && saved_batch.Commit();
  if (packaged && ListFileOf(saved, list)) {
    // The package the list named until now: once the list names the new one, nothing names it.
    if (PathFileExists(list)) IniReadString(kHeaderSection, u"DefaultZst", u"", earlier_main, MAX_PATH, list);
    IniWriteBatch list_batch;
    list_batch.HoldAnew(list);
    if (WriteListOf(saved, list, main, context) && list_batch.Commit()) RemoveEarlierPackage(earlier_main, main, context);
  }
  return saved_ok;
}

bool InstallDeletePackageFolder(const char16_t* path) {
  char16_t folder[MAX_PATH] = {}, pattern[MAX_PATH] = {};
  if (!PathCopyFits(folder, MAX_PATH, path) || !PathCutAfterLastSeparator(folder)) return false;
  if (!PathAppendAll(pattern, MAX_PATH, {folder, u"*.*"})) return false;
  if (!PathDeleteMatching(pattern)) return false;
  folder[lstrlenW(folder) - 1] = u'\0';
  return RemoveDirectoryW(folder) != FALSE;
}

bool InstallDeleteBatchPackage(const char16_t* saved, DriverContext* context) {
  char16_t list[MAX_PATH] = {}, main[MAX_PATH] = {}, folder[MAX_PATH] = {};
  if (!saved || !ListFileOf(saved, list) || !PathFileExists(list)) return true;
  IniReadString(kHeaderSection, u"DefaultZst", u"", main, MAX_PATH, list);
  // Only a package of the shared folder's "zema" folder is the export's to delete.
  if (ExportedPackageFolder(main, folder, context)) InstallDeletePackageFolder(main);
  PathDeleteFile(list);
  return true;
}

}  // namespace zema
