/*
 * Maintains the keys in a printer's own section of the settings INI. One table drives them: the
 * install and refresh modes walk its copied rows and its refresh mark and then save the user
 * sections, while the other modes write the caller's value into the rows whose kind equals the
 * mode. The per-user folder keys are written separately, from a printer handle or its info. The
 * full refresh resets the keys first and then has the stored lists refreshed one after another.
 */
#include "storage/preset_printer_keys.h"

#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/services.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

// Kind 0: copied from the driver INI; 2: the preset-refresh mark; 1, 3, 4: the modes that set
// the row to the caller's value.
struct PrinterKey {
  const char16_t* key;
  int kind;
  bool per_os;  // the driver INI key carries "2k" (per-user settings) or "nt"
};

// A key appears once for each mode that sets it, since rows are matched by exact kind: mode 3
// finds both "DefaultZst" and "BatchInstZst", modes 1 and 4 only one of them.
constexpr PrinterKey kPrinterKeys[] = {
    {u"MergeKey", 0, false},
    {u"MergeSubKey", 0, false},
    {u"MergeFilePath", 0, false},
    {u"MergeFileName", 0, false},
    {u"DrvDefJobMergeFileName", 0, false},
    {u"DrvDefJobMergeFileExt", 0, false},
    {u"DrvDefJobMergePath", 0, true},
    {u"APIJobMergeFileName", 0, false},
    {u"APIJobMergePath", 0, false},
    {u"APIUseFlag", 0, false},
    {u"DriverJobMergeFileName", 0, false},
    {u"DriverJobMergePath", 0, false},
    {u"SAVEPrnMethod", 0, false},
    {u"SAVEACT_FILEMERGEPRINT", 0, false},
    {u"APIAPLName", 0, false},
    {u"APIAPLInfo", 0, false},
    {u"DefaultZst", 1, false},
    {u"PresetRefresh", 2, false},
    {u"DefaultZst", 3, false},
    {u"BatchInstZst", 3, false},
    {u"BatchInstZst", 4, false},
    {u"DrvDefPreviewPath", 0, true},
};
static_assert(std::size(kPrinterKeys) == 22);

constexpr int kKindCopied = 0, kKindRefreshMark = 2;

// Install writes whatever the driver INI gives, even an empty value. Refresh writes only when that
// value is empty, so it clears the key but leaves the printer's own value where the driver INI has
// one.
void CopyFromDriverIni(const PrinterKey& row, int mode, const char16_t* driver_ini, const char16_t* language,
                       const char16_t* ini, const char16_t* section) {
  char16_t key[64] = {};
  // The limit of 60 leaves room for the two-letter suffix. The suffix belongs to the driver INI
  // key only; the printer section uses the plain name.
  lstrcpynW(key, row.key, 60);
  if (row.per_os) lstrcatW(key, SysIsPerUserMode() ? u"2k" : u"nt");
  char16_t value[MAX_PATH] = {};
  IniReadString(language, key, u"", value, MAX_PATH, driver_ini);
  if (mode == kPrinterKeysInstall || !value[0]) IniWriteString(section, row.key, value, ini);
}

// A value that cannot be read counts as not marked.
bool PresetRefreshMarked(HANDLE printer) {
  DWORD mark = 0;
  return PrnDataReadValue(printer, &mark, sizeof(mark), u"PresetRefresh") && mark != 0;
}

}  // namespace

int PresetInitPrinterKeys(DriverContext* context, int mode, const char16_t* value) {
  if (!context || !context->work) return 0;
  const char16_t* ini = PathGetSettingsIni(context);
  if (!ini[0]) return 0;
  char16_t section[kPrinterNameChars] = {};
  lstrcpynW(section, ContextGetPrinterName(context), kPrinterNameChars);
  if (!section[0]) return 0;
  char16_t settings_ini[MAX_PATH] = {};
  lstrcpynW(settings_ini, ini, MAX_PATH);

  if (mode == kPrinterKeysInstall || mode == kPrinterKeysRefresh) {
    char16_t driver_ini[MAX_PATH] = {};
    lstrcpynW(driver_ini, PathGetDriverIni(context), MAX_PATH);
    const char16_t* language = ContextGetLanguageCode(context);
    for (const PrinterKey& row : kPrinterKeys) {
      if (row.kind == kKindCopied) {
        CopyFromDriverIni(row, mode, driver_ini, language, settings_ini, section);
      } else if (row.kind == kKindRefreshMark) {
        // Install carries over a mark kept in the printer data, so a refresh already done is not
        // offered again. Refresh mode sets the mark unconditionally.
        const bool mark = mode == kPrinterKeysRefresh || PresetRefreshMarked(context->printer);
        IniWriteString(section, row.key, mark ? u"1" : u"0", settings_ini);
      }
    }
    // Runs after the rows are written; the modes that set a caller's value return without it.
    PrnDataSaveUserSections(context);
    return 1;
  }
  // Only mode 1 insists on a value; modes 3 and 4 pass a null on to IniWriteString.
  if (mode == kPrinterKeysDefault && !value) return 0;
  // Refresh mode has returned by now, so the kind 2 row is never given the caller's value.
  if (mode < kPrinterKeysDefault || mode > kPrinterKeysBatchInst) return 0;
  for (const PrinterKey& row : kPrinterKeys)
    if (row.kind == mode) IniWriteString(section, row.key, value, settings_ini);
  return 1;
}

int PresetResetPrinterKeys(DriverContext* context) {
  return PresetInitPrinterKeys(context, kPrinterKeysRefresh, nullptr);
}

// Install mode writes these same two keys from the driver INI, so running it later on the same INI
// and section replaces the folders set here.
int PresetWriteFolderKeys(HANDLE printer, const PRINTER_INFO_2W* info) {
  char16_t ini[MAX_PATH] = {};
  if (!PathGetSettingsIniOfInfo(ini, MAX_PATH, 1, printer, info) || !ini[0]) return 0;
  char16_t section[kPrinterNameChars] = {};
  if (info) {
    PathCopyInfoPrinterName(printer, section, kPrinterNameChars, info);
  } else {
    PathGetHandlePrinterName(printer, section, kPrinterNameChars);
  }
  char16_t folder[MAX_PATH] = {};
  // An unknown printer name or user folder still answers 1, with neither key written.
  if (!section[0] || !PathGetUserDirOf(folder, MAX_PATH, printer, info)) return 1;
  const struct {
    const char16_t* key;
    const char16_t* folder;
  } keys[] = {{u"DrvDefJobMergePath", u"\\ZMP"}, {u"DrvDefPreviewPath", u"\\PREVIEW"}};
  for (const auto& key : keys) {
    char16_t path[MAX_PATH] = {};
    // A path that cannot be joined skips its own key only.
    if (PathAppendAll(path, MAX_PATH, {folder, key.folder})) IniWriteString(section, key.key, path, ini);
  }
  return 1;
}

// The keys are reset before the lists are refreshed, which also sets "PresetRefresh" to 1, so
// InstallRefreshPresetsOnce then finds its work done. The results of the steps are not looked at.
int UserListRefreshAll(HANDLE printer, DriverContext* context) {
  if (!SysIsConnection(context)) PrnDataSaveDeviceItems(printer, context);
  PresetResetPrinterKeys(context);
  PresetRefreshAll(context);
  UserListRefreshQualities(context);
  UserListRefreshStamps(context);
  UserListRefreshFreeSizes(context);
  return 1;
}

}  // namespace zema
