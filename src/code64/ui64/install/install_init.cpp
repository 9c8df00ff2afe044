/*
 * Runs a printer through one fixed sequence on a single driver context: the install type is
 * reduced to a RunAs, the context opened, folder keys and INI files applied, the first-run work
 * done, lists validated and the printer's data stored. Both public entries end in
 * InstallInitPrinterCore, where the RunAs decides which steps a local printer, a new connection,
 * an upgraded copy or a first use gets. The order matters: the set-up begins before settings are
 * written, writes to the settings INI are held until the commit near the end, and the end mark
 * follows that commit.
 */
#include "install/install_init.h"

#include <cstring>

#include "clients/bidi_client.h"
#include "clients/install_services.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "devmode/devmode_merge.h"
#include "install/install_folders.h"
#include "install/driver_ini_lists.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/model_list_ini.h"
#include "install/settings_install_ini.h"
#include "install/setup_journal.h"
#include "install/system_ini.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/model_item.h"
#include "model/model_lookup.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/admin_defaults.h"
#include "storage/admin_locks.h"
#include "storage/folders.h"
#include "storage/font_tables.h"
#include "storage/ini_access.h"
#include "storage/ini_batch.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/preset_list_copy.h"
#include "storage/preset_printer_keys.h"
#include "storage/printer_data.h"
#include "system/services.h"

namespace zema {
namespace {

// Module events of the initialisation.
constexpr int kEventConnectionModelList = 49;
constexpr int kEventListsValidated = 48;
constexpr int kEventLocksLoaded1 = 60;
constexpr int kEventLocksLoaded2 = 59;

// Job-code fields erased for a new connection: without the authentication fields unless
// feature level 0 is on.
constexpr std::uint32_t kConnectionEraseFields = 0x409E;
// The mask above plus the bits 0x3800: 0x409E | 0x3800 = 0x789E.
constexpr std::uint32_t kConnectionEraseFieldsAuth = 0x789E;
// The larger erase mask with bit 0 added, 0x789E | 0x1 = 0x789F; LocalPrinterSteps clears these.
constexpr std::uint32_t kClearedItemFields = 0x789F;

// Build features: 0 and 7 the print-server sync variants, 8 the plug-in capability.
constexpr int kFeatureSync0 = 0, kFeatureSync7 = 7, kFeaturePluginCapability = 8;

// The argument of event 49.
struct ModelListQuery {
  std::uint64_t type;
  // Starts at 0; the model list is written only when the broadcast leaves 1 here.
  std::uint64_t answer;
};

struct LockGroup {
  int first_id, last_id;
  const char16_t* name;
};
// A group covers eight consecutive item ids, the first and the seven after it, so its ids must
// stay adjacent.
constexpr LockGroup kConnectionLockGroups[] = {
    {item::zdmLock000InfoBitDefault, item::zdmLock000InfoBitDefault + 7, u"zdmLock000InfoBit"},
    {item::zdmLock001InfoBitColor, item::zdmLock001InfoBitColor + 7, u"zdmLock001InfoBit"},
};

// What the initialisation runs as.
struct RunAs {
  // Never 6 or 7, which Normalise turns into 2; a 5 lasts until the context is open and then
  // becomes 0.
  int type;
  bool after_upgrade;
  bool without_sync;
};

// Types 6 and 7 are both connections, told apart by one flag: 7 gives {2, false, true}. Other
// values pass through with both flags off.
RunAs Normalise(int type) {
  if (type == kInstallAfterUpgrade) return {kInstallConnection, true, false};
  if (type == kInstallFirstUse) return {kInstallConnection, false, true};
  return {type, false, false};
}

// A connection's shared folder, or the machine's default, says whether the default shared folder
// is one this printer no longer needs.
bool UsesOtherSharedFolder(HANDLE printer, const RunAs& run, const PRINTER_INFO_2W* info) {
  if (run.type == kInstallConnection && !run.after_upgrade) {
    char16_t folder[MAX_PATH] = {};
    return PrnDataReadClientDirOf(printer, u"_ZEMADirectoryClient", folder, MAX_PATH, info) == 1;
  }
  if (run.type == kInstallDefaultDevmode) {
    char16_t folder[1025] = {};
    // The size goes in bytes here, 2050 for the 1025 characters, while the read above is given a
    // character count.
    return PrnDataReadDriverKey(u"_ZEMADirectory", folder, sizeof folder);
  }
  // A type 1 printer and a copy rebuilt after an upgrade end here, so their shared folder is never
  // removed.
  return false;
}

// package_pending comes in true when the system install INI has work and is cleared when the
// driver INI's package is used instead. opened_session tells the caller that a job-code session is
// still open and is the caller's to close.
void FirstRun(DriverContext* context, const RunAs& run, bool& package_pending, bool& opened_session) {
  JobCodeClearProviderFlags(context);
  JobCodeStoreFields(context, kJobCodeDriverInfoFields);
  if (run.type == kInstallConnection && !run.after_upgrade) {
    JobCodeOpen(context);
    // With feature level 0 on, the fields of the bits 0x3800 keep their values; with it off they
    // are erased too.
    JobCodeEraseFields(context, IsFeatureLevel(0) ? kConnectionEraseFields : kConnectionEraseFieldsAuth);
    JobCodeClose(context);
  }
  // The system install INI's preset values are written to the library on this session.
  if (InstallSystemIniHasContextWork(context)) {
    // Stays open on return, because the INI and package steps below work on it.
    JobCodeOpen(context);
    opened_session = true;
  }
  // The package step is not tried when the INI step gives 0. A 0 from either one falls back to the
  // driver INI's default package, and PackInstallDone is then not written.
  if (InstallApplySystemIni(context) == 0 || InstallApplySystemIniPackage(context, run.after_upgrade ? 1 : 0) == 0) {
    InstallApplyDriverIniPackage(0, run.type, context);
    package_pending = false;
  }
  InstallTakeWaitingPresetModes(context);
  UserCodeInitialise(context);
  PresetInitPrinterKeys(context, kPrinterKeysInstall, nullptr);
  const char16_t* settings_ini = PathGetSettingsIni(context);
  const char16_t* section = ContextGetPrinterSection(context);
  if (package_pending && settings_ini && *settings_ini) IniWriteString(section, u"PackInstallDone", u"1", settings_ini);
  if (run.type == kInstallConnection && !run.after_upgrade && settings_ini && *settings_ini) {
    const char16_t* version = ModelGetContextRecord(context).model_data_version;
    IniWriteString(section, u"DrvInstVersion", version ? version : u"", settings_ini);
  }
  if (run.type != kInstallConnection) {
    if (!SysIsConnection(context)) InstallWriteModelListIni(context);
  } else {
    ModelListQuery query{static_cast<std::uint64_t>(run.type), 0};
    // The type sent is 2 for a first use and a rebuilt copy as well, so a handler cannot tell
    // these from a new connection by it.
    ModuleBroadcastEvent(context, kEventConnectionModelList, &query);
    if (query.answer == 1) InstallWriteModelListIni(context);
  }
}

void LocalPrinterSteps(DriverContext* context) {
  HANDLE printer = context->printer;
  if (IsFeatureLevel(1)) BidiGetPrintNotification(context, 0);
  UserCodeQueryProvider(context);
  JobCodeClearItems(context, kClearedItemFields);
  // With either sync variant on and a sync state of 1, the model's font tables are written in
  // place of the device settings.
  if ((SysIsBuildFeatureOn(kFeatureSync0) || SysIsBuildFeatureOn(kFeatureSync7)) && ServerSyncGetState(context) == 1)
    PrnDataWriteModelFontTables(printer, context);
  else
    PrnDataSaveDeviceAtInstall(printer, context);
  // The snapshot is taken after the INI files and packages have been applied, so the stored lock
  // default carries their values. It needs the lock, the locked default and an allocated buffer
  // together.
  if (IsFeatureLevel(2) && ItemIsLockOn(context) && ItemIsDefaultLocked(context) && context->work->lock_default_devmode) {
    std::memcpy(context->work->lock_default_devmode, context->working_devmode, DevmodeGetWorkSize());
    PrnDataWriteLockDefaultData(printer, context);
  }
  PrnDataWriteDriverFiles(printer, context);
  BidiSetFlag(context, 0);
  BidiSetExFlag(context, 0);
  BidiSetFunc(context, 0);
  if (SysIsBuildFeatureOn(kFeaturePluginCapability) && IsFeatureLevel(3)) PluginSetCapability(context, 1);
}

void LoadConnectionLocks(DriverContext* context) {
  HANDLE printer = context->printer;
  // A group whose first item the model lacks is skipped whole.
  for (const LockGroup& group : kConnectionLockGroups)
    if (ModelItem* first = ItemFind(context, group.first_id))
      PrnDataLoadPackedGroup(printer, context, first, 2, kKindUInt8, group.name, group.first_id, group.last_id);
  if (ModelItem* item = ItemFind(context, item::zdmLockDstResolutionBoth)) PrnDataLoadItem(printer, context, item, 0, nullptr);
  PrnDataReadLocks(printer, context);
  // Both events follow the last load, so their handlers find the locks in place; 60 goes out
  // before 59.
  ModuleBroadcastEvent(context, kEventLocksLoaded1, nullptr);
  ModuleBroadcastEvent(context, kEventLocksLoaded2, nullptr);
}

}  // namespace

int InstallInitPrinter(HANDLE printer, std::uint8_t* output, int type) {
  return InstallInitPrinterCore(printer, output, type, nullptr, nullptr, nullptr);
}

// The driver records are used for opening the context only as a pair. With one of them null the
// context is opened without the records, yet `info` still reaches the folder and name steps.
int InstallInitPrinterWithInfo(HANDLE printer, std::uint8_t* output, int type, const PRINTER_INFO_2W* info,
                               const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3) {
  return InstallInitPrinterCore(printer, output, type, info, driver2, driver3);
}

// Gives 0 when the context cannot be opened, the set-up is refused or the held settings cannot be
// committed. `output` is filled before the commit, so a caller must go by the result and not by
// its content.
int InstallInitPrinterCore(HANDLE printer, std::uint8_t* output, int type, const PRINTER_INFO_2W* info,
                           const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3) {
  RunAs run = Normalise(type);
  // A re-initialisation (type 1) never takes the printer's stored default devmode; type 5 reloads
  // the stored settings. The callers hold the settings mutex where it is needed, and the
  // initialisation acts with administrator rights.
  std::uint32_t mode = (run.type == kInstallLocal ? 3u : 1u) | kModeNoSettingsLock | kModeNoAdminCheck;
  // Has to be tested while the type is still 5, as it is rewritten to 0 below.
  if (run.type == kInstallPackage) mode |= kModeLoadStoredSettings;
  DriverContext* context = driver2 && driver3
                               ? ContextOpenModeWithInfo(printer, printer, mode, kClassSheets, info, driver2, driver3)
                               : ContextOpenMode(printer, printer, mode, kClassSheets);
  if (!context) return 0;
  const bool package_type = run.type == kInstallPackage;
  // From here a type 5 run behaves as type 0: it reads the machine's default shared folder and
  // fills `output` at the end.
  if (package_type) run.type = kInstallDefaultDevmode;
  // True for types 2, 6 and 7; types 0, 1 and 5 count as local.
  const bool connection = run.type == kInstallConnection;
  const bool local = !connection;
  const char16_t* section = ContextGetPrinterSection(context);
  // A connection's set-up (and the rebuild of a user's copy after an upgrade) keeps no journal but
  // applies the same default packages: a damaged one is refused before anything is written.
  if (local ? !InstallSetUpBegin(context) : InstallRefuseDamagedPackage(context)) {
    // Saved first, since closing the context may change the last error that the caller is to see.
    const DWORD error = GetLastError();
    ContextCloseMode(context, kReleaseKeepFonts);
    SetLastError(error);
    return 0;
  }
  // The set-up writes the printer's settings INI key by key, several hundred keys: they reach
  // the file in one replacement, put in place before the set-up's end mark. A set-up killed
  // before it leaves the file as it was and no mark, so the next set-up runs again.
  IniWriteBatch settings_batch;
  if (const char16_t* settings_ini = PathGetSettingsIni(context); settings_ini && settings_ini[0])
    settings_batch.Hold(settings_ini);

  // The folder keys of both INI files are applied before the shared folder is created below.
  InstallApplyDriverIniDirectories(printer, section, context);
  InstallApplySystemIniDirectories(printer, section, info);
  const bool per_user = SysIsPerUserMode() != 0;
  if (per_user) PathCreateSharedDirOf(printer);

  // Reset to the model's default before the test below reads its bit, so a value stored earlier
  // does not decide whether the shared folder goes.
  ItemSetValue(context, item::wdmCustomFunc1, ModelGetItemDefault(item::wdmCustomFunc1, context));
  PrnDataSaveItems(printer, context, 2, kSaveCustomFuncs);

  if (per_user &&
      (ItemGetCustomFuncBit(context, item::wdmCustomFunc1) || ItemGetValue(context, item::zdmHidden2Func7, nullptr)) &&
      UsesOtherSharedFolder(printer, run, info))
    PathRemoveSharedDir(printer);

  // Asked before FirstRun, whose package step changes the marks of this section in the system
  // install INI.
  bool package_pending = InstallSystemIniHasWork(section);
  InstallRunExpandPrograms(context);
  if (per_user)
    ContextSetOsKindNt5(context);
  else
    ContextSetOsKindNt4(context);
  if (local) PrnDataWriteHelpFileName(context);
  InstallApplyInstallIni(section, context);
  InstallCopyDriverIniLists(printer, 0, context, info, driver2, driver3);
  if (local) {
    PrnDataWritePrinterName(printer, info);
    PrnDataWriteDriverName(printer, info);
    PrnDataEnsureDefaultFontTable(printer, context);
  }
  BidiIniDeleteSection(context);

  bool opened_session = false;
  // A 0 means a damaged driver INI package or package files that could not be extracted. FirstRun
  // is then skipped, but the steps after it still run.
  if (InstallApplyFirstRunDefaults(context, 0) != 0) FirstRun(context, run, package_pending, opened_session);
  if (opened_session) JobCodeClose(context);

  UserListValidateLists(context);
  ModuleBroadcastEvent(context, kEventListsValidated, nullptr);

  if (local) LocalPrinterSteps(context);
  if (!run.after_upgrade) PrnDataWriteLogFileName(connection ? 0 : 1, context);
  if (run.type == kInstallDefaultDevmode && output) {
    // Comes before the copy, so that whatever it sets in the working devmode reaches `output` too.
    ContextInitEnvFlags(context);
    std::memcpy(output, context->working_devmode, DevmodeGetSize());
    if (local) InstallKeepSetUpDevmode(context, output);
  }
  PathSecureSharedSettings(context);

  if (!run.after_upgrade) {
    // Variant 7 wins when both are on. Under it a type 1 printer syncs, a connection with state 1
    // drops its saved information, and types 0 and 5 do nothing; a first use is left out under
    // both variants.
    if (SysIsBuildFeatureOn(kFeatureSync7)) {
      if (run.type == kInstallLocal)
        ServerSyncRun(kFeatureSync7, context);
      else if (connection && !run.without_sync && ServerSyncGetState(context) == 1)
        ServerSyncClearSavedInfo(context);
    } else if (SysIsBuildFeatureOn(kFeatureSync0) && connection && !run.without_sync) {
      ServerSyncRun(kFeatureSync0, context);
    }
  }
  // A first use loads the locks although it skips the sync above; a copy rebuilt after an upgrade
  // does not.
  if (IsFeatureLevel(2) && connection && !run.after_upgrade && SysIsConnection(context)) LoadConnectionLocks(context);
  if (!settings_batch.Commit()) {
    const DWORD error = GetLastError();
    ContextCloseMode(context, kReleaseKeepFonts);
    SetLastError(error);
    return 0;
  }
  // A connection has no journal to end, as it passed InstallRefuseDamagedPackage instead of
  // InstallSetUpBegin.
  if (local) InstallSetUpEnd(context);

  ContextCloseMode(context, kReleaseKeepFonts);
  return 1;
}

}  // namespace zema
