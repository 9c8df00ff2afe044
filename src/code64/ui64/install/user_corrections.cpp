// The terminal-server and LocalLow corrections of a user's copy of the printer's settings.
#include "install/user_corrections.h"

#include <string>
#include <string_view>

#include "context/model_record.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/preset_printer_keys.h"
#include "texts/languages.h"
#include "install/user_list_copies.h"

namespace zema {
namespace {

// Corrects a user's settings INI in two independent passes that leave marks in it. The
// terminal-server pass is split: the check turns the mark and the preset count into a state, and
// the correction repoints both lists and writes the mark. The LocalLow pass tests its own marks,
// copies the printer's and the language's sections from the LocalLow INI, then repoints the
// entries that came with them. Both take their paths from UserCopy and go no further when its ok
// is false. RepointList serves both, strictly in the first pass and leniently in the second.
constexpr char16_t kTsMark[] = u"TSIniCorrectDone";
constexpr char16_t kLocalLowMark[] = u"LocalLowCorrectDone";
constexpr char16_t kLowFolder[] = u"\\_zema";
constexpr const char16_t* kQualityExtraSections[] = {u"disable"};

// The per-user settings INI (U), its folder with a backslash (D) and the printer's section.
struct UserCopy {
  char16_t ini[MAX_PATH] = {};
  char16_t folder[MAX_PATH] = {};
  char16_t section[kIniSectionChars] = {};
  // True only when the INI path, the section name and the folder were all obtained; the buffers
  // may be empty or partial otherwise, so test it before using them.
  bool ok = false;
  UserCopy(HANDLE printer, const PRINTER_INFO_2W* info) {
    PathCopyInfoPrinterName(printer, section, kIniSectionChars, info);
    ok = PathGetSettingsIniOfInfo(ini, MAX_PATH, 1, printer, info) && ini[0] && section[0] &&
         PathCopyFits(folder, MAX_PATH, ini) && PathCutAfterLastSeparator(folder);
  }
};

// A missing key and an empty value both give false. The size passed on is MAX_PATH, so out must
// hold that many characters even for a short value.
bool Read(const char16_t* section, const char16_t* key, char16_t* out, const char16_t* ini) {
  out[0] = u'\0';
  IniReadString(section, key, u"", out, MAX_PATH, ini);
  return out[0] != u'\0';
}

// Tests the number, so "0" counts as not done, while the terminal-server mark counts as set with
// any text. The section is the printer's or a language's, as each carries its own mark.
bool MarkSet(const char16_t* section, const char16_t* ini) {
  return IniReadInt(section, kLocalLowMark, 0, ini) != 0;
}

// Repoints the entries of one list in U that lie in `from` to the same names in `to`. False when
// an entry could not be read or lacks its name (only when `strict`).
bool RepointList(const UserCopy& user, int count, const InstallListKind& kind, const char16_t* from,
                 const char16_t* to, bool strict) {
  for (int i = 0; i < count; ++i) {
    char16_t key[48] = {}, source[MAX_PATH] = {}, target[MAX_PATH] = {}, name[MAX_PATH] = {};
    InstallListKey(key, kind, i, nullptr);
    // A name equal to the whole value means the entry has no folder part, so there is no folder to
    // compare or replace.
    if (!Read(user.section, key, source, user.ini) || !PathGetFileName(source) ||
        PathGetFileName(source) == source) {
      if (strict) return false;
      continue;
    }
    // Entries outside `from` stay as they are. This also makes a repeated run harmless: an entry
    // moved earlier already lies in `to` and no longer matches.
    if (InstallFolderIs(source, from) && InstallFileInFolder(source, to, target))
      InstallRepointListEntry(user.section, user.ini, key, source, target, kind);
    InstallListKey(key, kind, i, u"Name");
    if (strict && !Read(user.section, key, name, user.ini)) return false;
  }
  return true;
}

// The package's files of one list that the package names with "%sysdir%", copied from L to D:
// only files of the list's own kind (`extension`), so a list cannot replace the user's settings
// INI or any other file of the folder.
void CopyPackageFiles(const char16_t* package, const char16_t* language, const char16_t* count_key,
                      const char16_t* prefix, const char16_t* extension, const char16_t* low, const char16_t* folder) {
  // These lists are numbered from 1, unlike the preset and quality lists, which start at 0. The
  // cap bounds the loop when the package gives a huge count.
  const UINT count = IniReadInt(language, count_key, 0, package);
  for (UINT u = 1; u <= count && u < 0xFFFF; ++u) {
    char16_t key[48] = {}, value[MAX_PATH] = {}, source[MAX_PATH] = {}, target[MAX_PATH] = {};
    wsprintfW(key, u"%s%u", prefix, u);
    if (!Read(language, key, value, package)) continue;
    // Only this copy is lowered, so "%SysDir%" matches too while the file name taken from value
    // keeps its case.
    char16_t lower[MAX_PATH] = {};
    PathCopyFits(lower, MAX_PATH, value);
    CharLowerW(lower);
    if (std::u16string_view(lower).find(u"%sysdir%") == std::u16string_view::npos) continue;
    const char16_t* name = value;
    // Leaves name just after the last percent sign; with the backslash skipped, "%sysdir%\A.zsd"
    // gives "A.zsd".
    for (const char16_t* c = value; *c; ++c)
      if (*c == u'%') name = c + 1;
    if (*name == u'\\') ++name;
    int length = 0;
    const char16_t* own = PathGetExtension(name, &length);
    // The bare-name test keeps folder parts out of the name, so source and target both stay
    // directly inside their folders. A path that doesn't fit its buffer skips this file and the
    // loop goes on.
    if (!PathIsBareName(name) || own == name || lstrcmpiW(own, extension) != 0 ||
        !PathAppendAll(source, MAX_PATH, {low, u"\\", name}) ||
        !PathJoinToFolder(target, MAX_PATH, folder, name))
      continue;
    PathCopyFile(source, target, FALSE);
  }
}

// The numbered sections of one LocalLow list ("Stamp%d%s" and the like), copied into U.
void CopyNumberedSections(const char16_t* low_ini, const char16_t* ini, const char16_t* language,
                          const char16_t* count_key, const char16_t* format) {
  const UINT count = IniReadInt(language, count_key, 0, low_ini);
  for (UINT i = 0; i < count && i < 0xFFFF; ++i) {
    char16_t section[kIniSectionChars] = {};
    // The format must take an int and then a string: index 0 and language "EN" turn "Stamp%d%s"
    // into "Stamp0EN".
    wsprintfW(section, format, i, language);
    InstallCopyIniSection(section, low_ini, ini);
  }
}

}  // namespace

int InstallCheckTsIniCorrection(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!info) return kCorrectionDone;
  const UserCopy user(printer, info);
  if (!user.ok) return kCorrectionFailed;
  if (!PathFileExists(user.ini)) return kCorrectionRebuild;
  char16_t value[MAX_PATH] = {};
  if (Read(user.section, kTsMark, value, user.ini)) return kCorrectionDone;
  // Without a "Count" value there is no list to repoint, so the copy has to be rebuilt rather than
  // corrected.
  return Read(user.section, u"Count", value, user.ini) ? kCorrectionNeeded : kCorrectionRebuild;
}

int InstallCorrectTsIni(HANDLE printer, const PRINTER_INFO_2W* info) {
  const UserCopy user(printer, info);
  char16_t shared[MAX_PATH] = {};
  if (!user.ok || !PathGetSettingsIniOfInfo(shared, MAX_PATH, 0, printer, info) || !PathCutAfterLastSeparator(shared))
    return kCorrectionFailed;
  // Runs strictly: one unreadable entry or missing name ends the correction before the mark is
  // written, though entries handled before it stay repointed.
  if (!RepointList(user, InstallListCount(user.section, user.ini, kInstallPresetList), kInstallPresetList, shared,
                   user.folder, true) ||
      !RepointList(user, InstallListCount(user.section, user.ini, kInstallQualityList), kInstallQualityList, shared,
                   user.folder, true))
    return kCorrectionRebuild;
  if (!PresetWriteFolderKeys(printer, info)) return kCorrectionRebuild;
  // Written last, so a run that stopped at any step above is still seen as unfinished by the
  // check.
  IniWriteString(user.section, kTsMark, u"1", user.ini);
  return kCorrectionDone;
}

int InstallCorrectLocalLow(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!info) return 1;
  const UserCopy user(printer, info);
  if (!user.ok) return 1;
  char16_t language[4] = {};
  ResGetHelpLanguageCodeOf(printer, language);
  // The printer's section and the language's section are due separately: a second printer with the
  // same language copies only its own section, and a new language is still fetched for a printer
  // already done. An empty language code is never due.
  const bool printer_due = !MarkSet(user.section, user.ini);
  const bool language_due = language[0] && !MarkSet(language, user.ini);
  if (!printer_due && !language_due) return 1;
  PathCreateDir(user.folder);
  char16_t low[MAX_PATH] = {}, low_ini[MAX_PATH] = {};
  // The chain stops at the first failure, so low_ini is tested only once it is fully built. From
  // here on low includes the subfolder, and it is this longer path that entries are compared with.
  const bool have_low = PathGetLocalAppDataLow(low, MAX_PATH) && low[0] && PathAppendAll(low, MAX_PATH, {kLowFolder}) &&
                        PathAppendAll(low_ini, MAX_PATH, {low, u"\\", ModelGetBuiltinRecord().settings_ini}) &&
                        PathFileExists(low_ini);
  if (have_low) {
    // The section buffer of the copies: a LocalLow section larger than it stays behind.
    constexpr DWORD kSectionChars = 61440;
    std::u16string lines(kSectionChars, u'\0');
    // Each read is written out before the buffer is used again for the language. An empty or
    // missing LocalLow section writes nothing and leaves the flag false, which skips the follow-up
    // work below.
    const bool printer_copied = printer_due && IniReadSection(user.section, lines.data(), kSectionChars, low_ini) > 0 &&
                                IniWriteSection(user.section, lines.data(), user.ini);
    const bool language_copied = language_due && IniReadSection(language, lines.data(), kSectionChars, low_ini) > 0 &&
                                 IniWriteSection(language, lines.data(), user.ini);
    if (printer_copied) {
      // Same keys and extension as the ordinary quality list, but with "disable" added, so that
      // section of each quality file is carried over along with the printer's.
      const InstallListKind quality = {kInstallQualityList.count_key, kInstallQualityList.prefix,
                                       kInstallQualityList.set_extension, {kQualityExtraSections[0], nullptr}, false};
      // The count comes from the LocalLow INI, but the entries are read and rewritten in the
      // user's INI, which is why the section must be copied first. Not strict: a bad entry is
      // passed over and the rest still move.
      RepointList(user, InstallListCount(user.section, low_ini, kInstallPresetList), kInstallPresetList, low,
                  user.folder, false);
      RepointList(user, InstallListCount(user.section, low_ini, quality), quality, low, user.folder, false);
      for (const char16_t* key : {u"DrvDefJobMergePath", u"DrvDefPreviewPath"}) {
        char16_t path[MAX_PATH] = {}, target[MAX_PATH] = {};
        if (Read(user.section, key, path, user.ini) && InstallFolderIs(path, low) &&
            InstallFileInFolder(path, user.folder, target))
          IniWriteString(user.section, key, target, user.ini);
      }
    }
    if (language_copied) {
      InstallCopyIniSection(u"PrinterInformation", low_ini, user.ini);
      CopyNumberedSections(low_ini, user.ini, language, u"StampCount", u"Stamp%d%s");
      CopyNumberedSections(low_ini, user.ini, language, u"FreeSizeCount", u"FreeSize%d%s");
      CopyNumberedSections(low_ini, user.ini, language, u"CmmCount", u"ColorMatching%d%s");
      char16_t package[MAX_PATH] = {};
      // Read from the user's INI after the printer's section was copied, so a package name that
      // came from LocalLow is seen here. A relative name is ignored.
      if (Read(user.section, u"DefaultZst", package, user.ini) && PathIsAbsolute(package)) {
        CopyPackageFiles(package, language, u"NumDeficonfiles", u"Deficonfiles", u"zsd", low, user.folder);
        CopyPackageFiles(package, language, u"NumDefqualityfiles", u"Defqualityfiles", u"zsq", low, user.folder);
      }
    }
  }
  // Set even when no LocalLow INI was found or a copy failed, so the move is tried once per
  // section. The marks follow the copies because those write to the same sections.
  if (printer_due) IniWriteString(user.section, kLocalLowMark, u"1", user.ini);
  if (language_due) IniWriteString(language, kLocalLowMark, u"1", user.ini);
  return 1;
}

}  // namespace zema
