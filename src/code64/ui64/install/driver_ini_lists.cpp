// The driver INI's lists copied into a printer's settings INI, and the printer rename.
#include "install/driver_ini_lists.h"

#include <string>

#include "clients/bidi_client.h"
#include "clients/install_services.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "features/chapters/chapter_module.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/system_ini.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/user_setup.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/list_carry.h"
#include "storage/paths.h"
#include "storage/preset_list_copy.h"
#include "storage/preset_printer_keys.h"
#include "storage/printer_data.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

// The section buffer of the rename's copy of the shared bidirectional INI.
constexpr DWORD kBidiSectionChars = 30720;

// Copies the old name's section of `file` whole under the new name. False only when the old
// section exists but cannot be read whole (or the write fails).
bool CopySectionWhole(const char16_t* file, const char16_t* from, const char16_t* to, DWORD chars) {
  if (!file || !file[0] || !PathFileExists(file)) return true;
  char16_t probe[4] = {};
  if (!IniReadString(from, nullptr, u"", probe, 4, file)) return true;  // no keys under the old name
  std::u16string lines(chars, u'\0');
  if (IniReadSection(from, lines.data(), chars, file) == 0) return false;
  return IniWriteSection(to, lines.data(), file) != FALSE;
}

// Records the printer's current name and driver as the ones the next opening compares. The
// handle the property sheets were given may only use the printer, so a write it is refused is
// made again through a handle opened by name with the right to administer the printer, the way
// Windows asks for the right to change printer data. A user who holds no such right cannot
// write printer data at all: the name is then kept beside `stored`, the name printer data still
// holds, in the settings folder every user of the printer writes (the rename's own work wrote
// there just before), where the next opening's comparison finds it.
bool RecordHandledName(HANDLE printer, const PRINTER_INFO_2W* info, const char16_t* stored) {
  if (PrnDataWritePrinterName(printer, info) && PrnDataWriteDriverName(printer, info)) return true;
  if (!info || !info->pPrinterName) return false;
  if (PrnDataWriteAsAdministrator(info->pPrinterName, [info](HANDLE admin) {
        return PrnDataWritePrinterName(admin, info) && PrnDataWriteDriverName(admin, info);
      }))
    return true;
  return stored && stored[0] && PrnDataWriteRenameRecord(printer, info, stored);
}

// The chapter limits the driver INI gives the printer's driver (in the driver's section) become
// the printer's own when its settings give none yet (no key, or the 0 the settings are written
// back with while there are none): limits set for this printer stay. Only a count a limit can be
// (1 to 65535) is taken.
void CopyChapterLimits(DriverContext* context, const char16_t* target, const char16_t* source) {
  bool copied = false;
  if (!context->work) return;
  ContextGetDriverName(context);
  const char16_t* driver = context->work->driver_name;
  const char16_t* section = ContextGetPrinterSection(context);
  if (!driver || !driver[0] || !section || !section[0]) return;
  for (const char16_t* key : {u"ChapterMax", u"ChapterTrayMax"}) {
    const UINT limit = IniReadInt(driver, key, 0, source);
    if (limit == 0 || limit > 0xFFFF) continue;
    if (IniReadInt(section, key, 0, target) != 0) continue;
    char16_t text[16] = {};
    wsprintfW(text, u"%u", limit);
    IniWriteString(section, key, text, target);
    copied = true;
  }
  // The context's own limits follow, so that its settings written back later keep them.
  if (copied) ItemLoadChapterLimits(context);
}

}  // namespace

int InstallCopyPrinterInfoKey(const char16_t* target, const char16_t* source) {
  char16_t value[MAX_PATH] = {};
  IniReadString(u"PrinterInformation", u"ORVENINFO", u"", value, MAX_PATH, source);
  IniWriteString(u"PrinterInformation", u"ORVENINFO", value, target);
  return 1;
}

int InstallCopyDriverIniLists(HANDLE printer, int mode, DriverContext* context, const PRINTER_INFO_2W* info,
                              const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3) {
  return InstallCopyDriverIniListsTo(printer, mode, kDriverIniTargetSettings, context, info, driver2, driver3);
}

int InstallCopyDriverIniListsTo(HANDLE printer, int mode, int target, DriverContext* context,
                                const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                                const DRIVER_INFO_3W* driver3) {
  SettingsLock lock(nullptr);
  DriverContext* opened = nullptr;
  if (!context) {
    char16_t driver_ini[MAX_PATH] = {};
    const char16_t* name = ModelGetBuiltinRecord().driver_ini;
    if (mode == kDriverIniListsRefresh && name &&
        PathJoinFolderOf(driver_ini, MAX_PATH, name, printer, driver3 ? driver3->pDriverPath : nullptr)) {
      char16_t done[8] = {};
      IniReadString(IniGetBatchInstallSection(), IniGetBatchInstallSection(), u"", done, 8, driver_ini);
      if (done[0]) return 1;
    }
    context = opened = ContextOpenWithInfo(printer, printer, kClassSheets, info, driver2, driver3);
    if (!context) return 0;
  }
  char16_t driver_ini[MAX_PATH] = {}, settings_ini[MAX_PATH] = {};
  lstrcpynW(driver_ini, PathGetDriverIni(context), MAX_PATH);
  if (target == kDriverIniTargetContext)
    lstrcpynW(settings_ini, PathGetSettingsIni(context), MAX_PATH);
  else if (const char16_t* name = ModelGetContextRecord(context).settings_ini)
    PathJoinSettingsDir(settings_ini, MAX_PATH, name, context);
  if (driver_ini[0] && settings_ini[0]) {
    if (mode == kDriverIniListsRefresh)
      UserListCopyVersion(settings_ini, driver_ini, context);
    else
      UserListCopyLists(settings_ini, driver_ini, context);
    if (mode != kDriverIniListsRefresh) CopyChapterLimits(context, settings_ini, driver_ini);
    InstallCopyPrinterInfoKey(settings_ini, driver_ini);
    UserListCopyPackageFreeSizes(settings_ini, driver_ini, context, 1);
  }
  if (opened) ContextRelease(opened, kReleaseDestroy);
  return 1;
}

bool InstallContextHasClientName(DriverContext* context) {
  return context && InstallHasClientName(context->printer);
}

bool InstallRenamePrinter(DriverContext* context) {
  if (!context || !context->work || SysIsConnection(context) || InstallContextHasClientName(context)) return false;
  HANDLE printer = context->printer;
  const char16_t* current = ContextGetPrinterName(context);
  if (!current || !current[0] || ServerSyncIsServerType17(printer, current)) return false;
  SettingsLock lock(nullptr);
  // `stored` is what printer data holds; the old name is the one the last handled rename left,
  // which differs from it only while a record stands in for printer data nobody could write.
  char16_t stored[kIniSectionChars] = {}, old_name[kIniSectionChars] = {};
  const bool known = PrnDataReadPrinterName(printer, stored, context) && stored[0];
  if (known && lstrcmpiW(stored, current) == 0) return false;
  lstrcpynW(old_name, stored, kIniSectionChars);
  char16_t recorded[kIniSectionChars] = {};
  if (known && PrnDataReadRenameRecord(printer, nullptr, stored, recorded)) {
    if (lstrcmpiW(recorded, current) == 0) return false;
    lstrcpynW(old_name, recorded, kIniSectionChars);
  }

  const std::uint32_t class_word = context->work->caller_class;
  context->work->caller_class |= kClassInstalling;
  char16_t section[kIniSectionChars] = {}, bidi_ini[MAX_PATH] = {};
  lstrcpynW(section, ContextGetPrinterSection(context), kIniSectionChars);
  BidiIniPath(context, bidi_ini);
  // The device state of the shared bidirectional INI moves whole: a part of it would pass for the
  // whole. The printer's own settings section is not copied whole: once the new name has settings
  // of its own (a preset saved after the rename), a copy of the old section would overwrite them.
  bool moved = true;
  char16_t old_section[kIniSectionChars] = {};
  if (known) {
    lstrcpynW(old_section, old_name, kIniSectionChars);
    IniSanitizeSection(old_section);
    moved = CopySectionWhole(bidi_ini, old_section, section, kBidiSectionChars);
  }
  if (moved) {
    PresetInitPrinterKeys(context, kPrinterKeysInstall, nullptr);
    InstallApplyDriverIniPackage(kImportRewriteCopies, -1, context);
    // The package's presets are listed again above; the ones saved under the old name join them.
    // The old name is kept with the new section, so each user's own copy can bring that user's
    // presets along too.
    if (known) {
      UserListCarryEntries(PathGetSettingsIni(context), old_section, section);
      IniWriteString(section, kRenamedFromKey, old_section, PathGetSettingsIni(context));
    }
    UserListValidateLists(context);
    InstallRewriteInstallIni(current, context);
  }
  context->work->caller_class = class_word;
  if (!moved) return false;

  PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  DRIVER_INFO_3W* driver3 = static_cast<DRIVER_INFO_3W*>(SysGetPrinterDriver(printer, 3));
  const bool handled = info &&
                       InstallStampInstallTimeWithInfo(printer, 1, kStampFirstInstall,
                                                       driver3 ? driver3->pDriverPath : nullptr, info) &&
                       RecordHandledName(printer, info, known ? stored : nullptr);
  // The renaming user's own copy, when the machine keeps one, takes that user's presets along
  // at once: the copy was checked before this opening handled the rename.
  if (handled && known) InstallCarryUserPresets(printer, info);
  MemFree(info);
  MemFree(driver3);
  return handled;
}

}  // namespace zema
