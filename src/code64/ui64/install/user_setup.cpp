// The per-user set-up gate and its steps: install-time stamps and their comparison, the
// connection's first use and version refresh, the upgrade of a user's copy, and the copies of the
// preset and quality files and lists into the per-user folder.
#include "install/user_setup.h"


#include "clients/bidi_client.h"
#include "clients/job_code_services.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "entry/install_progress.h"
#include "install/install_init.h"
#include "clients/outside_clients.h"
#include "install/csr_cleanup.h"
#include "install/driver_ini_lists.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/system_ini.h"
#include "install/user_corrections.h"
#include "install/user_list_copies.h"
#include "items/item_helpers.h"
#include "modules/build_features.h"
#include "storage/admin_defaults.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/list_carry.h"
#include "storage/package_check.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/preset_printer_keys.h"
#include "storage/printer_data.h"
#include "system/memory.h"
#include "system/services.h"
#include "storage/version_convert.h"

namespace zema {
namespace {

constexpr int kTimeChars = 14;
constexpr int kTextChars = 64;
constexpr std::uint32_t kVersionAbsent = 0xFFFF;
constexpr std::uint32_t kWorkMode = kModeNoSettingsLock | kModeNoAdminCheck;
constexpr int kListCopyKind = 1;

// The records a caller did not give, fetched and freed here.
class Records {
 public:
  Records(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3)
      : info_(info), driver2_(driver2), driver3_(driver3) {
    if (!info_) info_ = owned_info_ = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
    if (!driver2_) driver2_ = owned2_ = static_cast<DRIVER_INFO_2W*>(SysGetPrinterDriver(printer, 2));
    if (!driver3_) driver3_ = owned3_ = static_cast<DRIVER_INFO_3W*>(SysGetPrinterDriver(printer, 3));
  }
  ~Records() {
    MemFree(owned_info_);
    MemFree(owned2_);
    MemFree(owned3_);
  }
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;

  const PRINTER_INFO_2W* info() const { return info_; }
  const DRIVER_INFO_2W* driver2() const { return driver2_; }
  const DRIVER_INFO_3W* driver3() const { return driver3_; }
  const char16_t* driver_path() const { return driver3_ ? driver3_->pDriverPath : nullptr; }

 private:
  const PRINTER_INFO_2W* info_;
  const DRIVER_INFO_2W* driver2_;
  const DRIVER_INFO_3W* driver3_;
  PRINTER_INFO_2W* owned_info_ = nullptr;
  DRIVER_INFO_2W* owned2_ = nullptr;
  DRIVER_INFO_3W* owned3_ = nullptr;
};

const char16_t* DriverVersion() {
  const char16_t* version = ModelGetBuiltinRecord().model_data_version;
  return version ? version : u"";
}

bool TerminalServer(HANDLE printer, const char16_t* driver_path) {
  return (driver_path ? SysIsTerminalServerCachedFor(printer, driver_path) : SysIsTerminalServerCached(printer)) != 0;
}

// The printer's section and its settings INI in the settings folder (kind 0) or the per-user
// folder (kind 1).
struct PrinterIni {
  char16_t file[MAX_PATH] = {};
  char16_t section[kIniSectionChars] = {};
  bool ok = false;
  PrinterIni(HANDLE printer, const PRINTER_INFO_2W* info, int kind) {
    PRINTER_INFO_2W* fetched = info ? nullptr : static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
    if (fetched) info = fetched;
    PathCopyInfoPrinterName(printer, section, kIniSectionChars, info);
    ok = PathGetSettingsIniOfInfo(file, MAX_PATH, kind, printer, info) && file[0] && section[0];
    MemFree(fetched);
  }
  void Read(const char16_t* key, char16_t* out, int size) const {
    IniReadString(section, key, u"", out, static_cast<DWORD>(size), file);
  }
  bool Write(const char16_t* key, const char16_t* value) const {
    return IniWriteString(section, key, value, file) != FALSE;
  }
};

// The packages a user's copy is built from (the shared settings' "BatchInstZst", whose settings
// the list copy loads, and "DefaultZst", which the rebuild applies again) hold their main file's
// check: false, with ERROR_INVALID_DATA as last error, when one fails it. A package without a
// check, or one that is not there, passes.
bool SharedPackagesWhole(const PrinterIni& shared) {
  for (const char16_t* key : {u"BatchInstZst", u"DefaultZst"}) {
    char16_t package[MAX_PATH] = {};
    shared.Read(key, package, MAX_PATH);
    if (package[0] && PackageCheckVerify(package) == PackageCheckResult::kDamaged) {
      SetLastError(ERROR_INVALID_DATA);
      return false;
    }
  }
  return true;
}

// A context on which a step works, released when the step ends.
class WorkContext {
 public:
  WorkContext(HANDLE printer, std::uint32_t mode, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
              const DRIVER_INFO_3W* driver3)
      : context_(driver2 && driver3
                     ? ContextOpenModeWithInfo(printer, printer, mode, kClassSheets, info, driver2, driver3)
                     : ContextOpenMode(printer, printer, mode, kClassSheets)) {}
  ~WorkContext() {
    if (context_) ContextRelease(context_, kReleaseDestroy);
  }
  WorkContext(const WorkContext&) = delete;
  WorkContext& operator=(const WorkContext&) = delete;
  DriverContext* get() const { return context_; }

 private:
  DriverContext* context_;
};

// The lock-default sync of a refresh: only when the lock defaults are in force.
void SyncLockDefaults(DriverContext* context) {
  if (IsFeatureLevel(2) && ItemIsLockOn(context) && ItemIsDefaultLocked(context)) PrnDataSyncDefaultSettings(context);
}

std::uint32_t ReadVersion(const char16_t* section, const char16_t* file) {
  return IniReadInt(section, u"ZstVersion", static_cast<INT>(kVersionAbsent), file);
}

// The connection's first use: its first-run defaults, once per driver version.
bool ConnectionFirstUse(HANDLE printer, const Records& records) {
  const PrinterIni shared(printer, records.info(), 0);
  if (!shared.ok) return false;
  char16_t done[kTextChars] = {}, version[kTextChars] = {};
  shared.Read(IniGetBatchInstallSection(), done, kTextChars);
  shared.Read(u"DrvInstVersion", version, kTextChars);
  if (done[0] && lstrcmpW(done, u"0") != 0) {
    if (lstrcmpiW(version, DriverVersion()) == 0) return true;
    {
      WorkContext context(printer, kModeNoAdminCheck, records.info(), records.driver2(), records.driver3());
      if (!context.get() || !InstallApplyFirstRunDefaults(context.get(), kImportKeepCopies)) return false;
      UserListRefreshAll(printer, context.get());
      PathSecureSharedSettings(context.get());
    }
    return shared.Write(u"DrvInstVersion", DriverVersion());
  }
  if (TerminalServer(printer, records.driver_path()))
    return shared.Write(IniGetBatchInstallSection(), u"1") && shared.Write(u"DrvInstVersion", DriverVersion());
  {
    ui::InstallInProgress installing;
    installing.Begin();
    // A refused set-up (a damaged default package) leaves the connection unstamped, to be set up
    // at its next use.
    if (!InstallInitPrinterWithInfo(printer, nullptr, kInstallFirstUse, records.info(), records.driver2(),
                                    records.driver3()))
      return false;
  }
  InstallStampInstallTime(printer, 1, kStampSettingsFolder);
  shared.Write(u"DrvInstVersion", DriverVersion());
  return InstallCopyPresetFilesToUser(printer, records.info()) &&
         InstallUpgradeUserSettingsWithInfo(printer, 1, records.info(), records.driver2(), records.driver3()) &&
         InstallCopyPresetListsToUserWithInfo(printer, records.info(), records.driver2(), records.driver3()) == 0;
}

// The terminal-server part of the gate: corrections, comparison, then the copy or upgrade.
int TerminalServerUser(HANDLE printer, const Records& records) {
  char16_t profile[MAX_PATH] = {};
  if (!PathGetProfileDirOnly(profile, MAX_PATH, printer, records.info()) || !profile[0]) return 1;
  int correction = 0;
  {
    SettingsLock lock(nullptr);
    if (SysIsVistaOrLater()) {
      int c = InstallCheckCsrIniCorrection(printer, records.info(), kCorrectUserIni);
      if (c == kCorrectionNeeded) c = InstallCorrectCsrIni(printer, records.info(), kCorrectUserIni, 1);
      if (c == kCorrectionFailed) return 0;
      if (!InstallCorrectLocalLow(printer, records.info())) return 0;
    }
    correction = InstallCheckTsIniCorrection(printer, records.info());
    if (correction == kCorrectionNeeded) correction = InstallCorrectTsIni(printer, records.info());
    if (correction == kCorrectionFailed) return 0;
  }
  std::uint16_t state = kUserCopyCurrent;
  if (!InstallCompareInstallTime(printer, &state, records.info())) return 0;
  if (correction == kCorrectionRebuild) state = kUserCopyMissing;
  if (state == kUserCopyCurrent) {
    // A current copy may predate a rename handled since (by this very opening, after the copy
    // was checked): the user's own presets follow the printer's new name all the same.
    InstallCarryUserPresets(printer, records.info());
    return 1;
  }
  // Refused before the copy begins: a copy stamped without the package's settings would pass as
  // current from then on.
  {
    SettingsLock lock(nullptr);
    const PrinterIni shared(printer, records.info(), 0);
    if (shared.ok && !SharedPackagesWhole(shared)) return 0;
  }
  if (state == kUserCopyMissing && !InstallCopyPresetFilesToUser(printer, records.info())) return 0;
  const int type = state == kUserCopyMissing ? 1 : state;
  if (!InstallUpgradeUserSettingsWithInfo(printer, type, records.info(), records.driver2(), records.driver3()))
    return 0;
  const bool copied =
      InstallCopyPresetListsToUserWithInfo(printer, records.info(), records.driver2(), records.driver3()) == 0;
  // The copy's lists were made anew from the shared ones: the user's own presets of the printer's
  // former names come along again.
  InstallCarryUserPresets(printer, records.info(), true);
  return copied;
}

// Copies `key` of the shared section into the per-user one; false when it is absent.
bool CopyKey(const PrinterIni& from, const PrinterIni& to, const char16_t* key, char16_t* value) {
  value[0] = u'\0';
  from.Read(key, value, MAX_PATH);
  if (!value[0]) return false;
  to.Write(key, value);
  return true;
}

// Copies the registered files of a list into the per-user folder when their times differ.
void CopyListFiles(const PrinterIni& shared, const char16_t* user_dir, const InstallListKind& kind) {
  const int count = InstallListCount(shared.section, shared.file, kind);
  for (int i = 0; i < count; ++i) {
    char16_t key[48] = {}, path[MAX_PATH] = {}, file[MAX_PATH] = {}, target[MAX_PATH] = {};
    InstallListKey(key, kind, i, nullptr);
    shared.Read(key, path, MAX_PATH);
    if (kind.set_extension(file, path, MAX_PATH) && InstallFileInFolder(file, user_dir, target))
      PathCopyIfChanged(target, file, 2);
  }
}

// Repoints a list of the per-user INI to files of the same names in the per-user folder, with
// the sections of each source file.
void CopyListEntries(const PrinterIni& shared, const PrinterIni& user, const char16_t* user_dir,
                     const InstallListKind& kind) {
  char16_t value[MAX_PATH] = {};
  if (!CopyKey(shared, user, kind.count_key, value)) return;
  const int count = InstallListCount(shared.section, shared.file, kind);
  for (int i = 0; i < count; ++i) {
    char16_t key[48] = {}, source[MAX_PATH] = {}, target[MAX_PATH] = {};
    InstallListKey(key, kind, i, nullptr);
    shared.Read(key, source, MAX_PATH);
    if (!source[0] || !InstallFileInFolder(source, user_dir, target)) continue;
    InstallRepointListEntry(user.section, user.file, key, source, target, kind);
    InstallListKey(key, kind, i, u"Name");
    CopyKey(shared, user, key, value);
    if (!kind.with_comment) continue;
    InstallListKey(key, kind, i, u"Comment");
    CopyKey(shared, user, key, value);
  }
}

// The per-user folder. Before per-user mode it lies in the system folder ("orven\_zema\<user>"),
// and each of its three levels is made owned by the administrators with full access for everyone,
// so that every user's set-up can write its own.
bool CreateUserDir(const char16_t* user_dir) {
  if (SysIsPerUserMode()) return PathCreateDir(user_dir) || PathFileExists(user_dir);
  char16_t levels[3][MAX_PATH] = {};
  if (!PathCopyFits(levels[2], MAX_PATH, user_dir)) return false;
  for (int i = 2; i >= 0; --i) {
    const int length = lstrlenW(levels[i]);
    if (length > 0 && levels[i][length - 1] == u'\\') levels[i][length - 1] = u'\0';
    if (i > 0 && (!PathCopyFits(levels[i - 1], MAX_PATH, levels[i]) || !PathCutAfterLastSeparator(levels[i - 1])))
      return false;
  }
  for (const auto& level : levels) {
    PathCreateDir(level);
    if (!PathFileExists(level)) return false;
    PathSetAdminOwner(level, 1);
    PathSetEveryoneAccess(level, 1);
  }
  return true;
}

bool UserDirOfIni(const PrinterIni& user, char16_t* out) {
  return PathCopyFits(out, MAX_PATH, user.file) && PathCutAfterLastSeparator(out);
}

}  // namespace

int InstallEnsureUserSetup(HANDLE printer, int flags, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                           const DRIVER_INFO_3W* driver3) {
  const Records records(printer, info, driver2, driver3);
  if (records.info()) {
    if (SysIsVistaOrLater()) {
      SettingsLock lock(nullptr);
      int c = InstallCheckCsrIniCorrection(printer, records.info(), kCorrectSharedIni);
      if (c == kCorrectionNeeded) c = InstallCorrectCsrIni(printer, records.info(), kCorrectSharedIni, 1);
      if (c == kCorrectionFailed) return 0;
    }
    if ((flags & kUserSetupConnectionFirstUse) && SysIsConnectionInfo(records.info()) &&
        !ConnectionFirstUse(printer, records))
      return 0;
  }
  if (!TerminalServer(printer, records.driver_path()))
    return InstallCheckConnectionUser(printer, records.info(), records.driver2(), records.driver3());
  return TerminalServerUser(printer, records);
}

int InstallCheckConnectionUser(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                               const DRIVER_INFO_3W* driver3) {
  if (!SysIsPerUserMode() || !(info ? SysIsConnectionInfo(info) : SysIsConnectionPrinter(printer))) return 1;
  char16_t folder[MAX_PATH] = {};
  switch (PrnDataReadClientDirOf(printer, u"_ZEMADirectoryClient", folder, MAX_PATH, info)) {
    case -1: return 0;
    case 0: return 1;
    case 1: return InstallRefreshConnectionCopy(printer, nullptr, nullptr, info, driver2, driver3) ? 1 : 0;
    default: return 1;
  }
  return 1;
}

bool InstallRefreshConnectionCopy(HANDLE printer, const char16_t* ini, const char16_t* section,
                                  const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                                  const DRIVER_INFO_3W* driver3) {
  PrinterIni target(printer, info, 0);
  if (ini && !PathJoinToFolder(target.file, MAX_PATH, u"", ini)) return false;
  if (section) lstrcpynW(target.section, section, kIniSectionChars);
  if (!target.file[0] || !target.section[0]) return false;
  const std::uint32_t stored = ReadVersion(target.section, target.file);
  const std::uint32_t current = ModelGetBuiltinRecord().private_version;
  const int compared = stored == kVersionAbsent ? 2 : ModelCompareVersion(stored, current);
  std::uint32_t mode = kWorkMode;
  if (compared == 2) {
    if (!InstallInitPrinterWithInfo(printer, nullptr, kInstallConnection, info, driver2, driver3)) return false;
    WorkContext context(printer, mode, info, driver2, driver3);
    if (context.get()) JobCodeRefreshDriverInfo(context.get());
  } else {
    char16_t version[kTextChars] = {};
    target.Read(u"DrvInstVersion", version, kTextChars);
    if (compared == 0 && lstrcmpiW(version, DriverVersion()) == 0) return true;
    WorkContext context(printer, mode, info, driver2, driver3);
    if (!context.get()) return false;
    JobCodeRefreshDriverInfo(context.get());
    if (!InstallApplyFirstRunDefaults(context.get(), kImportKeepCopies)) return false;
    if (compared == 1) UserListRefreshAll(printer, context.get());
    InstallCopyDriverIniLists(printer, kDriverIniListsRefresh, context.get(), info, driver2, driver3);
    if (compared == 1) SyncLockDefaults(context.get());
  }
  char16_t text[16] = {};
  wsprintfW(text, u"%u", current);
  target.Write(u"ZstVersion", text);
  target.Write(u"DrvInstVersion", DriverVersion());
  PathSecureSharedDirOf(printer);
  return true;
}

int InstallUpgradeUserSettings(HANDLE printer, int type) {
  return InstallUpgradeUserSettingsWithInfo(printer, type, nullptr, nullptr, nullptr);
}

int InstallUpgradeUserSettingsWithInfo(HANDLE printer, int type, const PRINTER_INFO_2W* info,
                                       const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3) {
  WorkContext context(printer, kWorkMode, info, driver2, driver3);
  if (!context.get()) return 0;
  int compared = 2;
  if (type == 2) {
    const PrinterIni user(printer, info, 1), shared(printer, info, 0);
    if (!user.ok || !shared.ok) return 0;
    const char16_t* language = ContextGetLanguageCode(context.get());
    std::uint32_t u = 0, s = 0;
    {
      SettingsLock lock(nullptr);
      u = ReadVersion(language, user.file);
      s = ReadVersion(language, shared.file);
    }
    if (u == kVersionAbsent || s == kVersionAbsent) return 1;
    compared = ModelCompareVersion(u, s);
  }
  JobCodeRefreshDriverInfo(context.get());
  if (IsFeatureLevel(1)) BidiGetPrintNotification(context.get(), 1);
  if (compared == 2) {
    const int initialised = info && driver2 && driver3
                                ? InstallInitPrinterWithInfo(printer, nullptr, kInstallAfterUpgrade, info, driver2, driver3)
                                : InstallInitPrinter(printer, nullptr, kInstallAfterUpgrade);
    if (!initialised) return 0;
    InstallCopyDriverIniListsTo(printer, kDriverIniListsInstall, kDriverIniTargetContext, context.get(), info, driver2,
                                driver3);
  } else {
    if (!InstallApplyFirstRunDefaults(context.get(), kImportKeepCopies)) return 0;
    if (compared == 1) UserListRefreshAll(printer, context.get());
    InstallCopyDriverIniLists(printer, kDriverIniListsRefresh, context.get(), info, driver2, driver3);
    if (compared == 1) SyncLockDefaults(context.get());
  }
  PresetWriteFolderKeys(printer, info);
  if (!InstallStampInstallTimeWithInfo(printer, 1, kStampUserFolder, driver3 ? driver3->pDriverPath : nullptr, info))
    return 0;
  PathSecureSharedSettings(context.get());
  return 1;
}

int InstallStampInstallTime(HANDLE printer, int type, int target) {
  return InstallStampInstallTimeWithInfo(printer, type, target, nullptr, nullptr);
}

int InstallStampInstallTimeWithInfo(HANDLE printer, int type, int target, const char16_t* driver_path,
                                    const PRINTER_INFO_2W* info) {
  if (!TerminalServer(printer, driver_path)) return 1;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char16_t time[kTimeChars + 2] = {}, type_text[16] = {};
  wsprintfW(time, u"%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  wsprintfW(type_text, u"%d", type);
  SettingsLock lock(nullptr);
  const PrinterIni ini(printer, info, target == kStampUserFolder ? 1 : 0);
  if (!ini.ok) return 0;
  // The install time goes last: a stamp cut short leaves the copy looking older, never current.
  if (target == kStampFirstInstall) ini.Write(u"DrvFirstInstTime", time);
  ini.Write(u"DrvInstType", type_text);
  ini.Write(u"DrvInstVersion", DriverVersion());
  return ini.Write(u"DrvInstTime", time) ? 1 : 0;
}

int InstallCompareInstallTime(HANDLE printer, std::uint16_t* state, const PRINTER_INFO_2W* info) {
  if (!state) return 0;
  *state = kUserCopyCurrent;
  const PrinterIni user(printer, info, 1), shared(printer, info, 0);
  if (!user.ok || !shared.ok) return 0;
  if (!PathFileExists(user.file)) {
    *state = kUserCopyMissing;
    return 1;
  }
  char16_t user_time[kTextChars] = {}, first_time[kTextChars] = {}, shared_time[kTextChars] = {};
  {
    SettingsLock lock(nullptr);
    user.Read(u"DrvInstTime", user_time, kTextChars);
    shared.Read(u"DrvFirstInstTime", first_time, kTextChars);
    shared.Read(u"DrvInstTime", shared_time, kTextChars);
  }
  user_time[kTimeChars] = first_time[kTimeChars] = shared_time[kTimeChars] = u'\0';
  if (!user_time[0] || lstrcmpW(user_time, first_time) < 0) {
    *state = kUserCopyMissing;
  } else if (shared_time[0] && lstrcmpW(shared_time, user_time) > 0) {
    std::uint32_t admin_change = 0;
    *state = PrnDataReadAdminChange(printer, &admin_change) && admin_change ? kUserCopyStaleAdmin : kUserCopyStale;
  }
  return 1;
}

int InstallCopyPresetFilesToUser(HANDLE printer, const PRINTER_INFO_2W* info) {
  const PrinterIni user(printer, info, 1), shared(printer, info, 0);
  char16_t user_dir[MAX_PATH] = {};
  if (!user.ok || !shared.ok || !UserDirOfIni(user, user_dir)) return 0;
  if (!CreateUserDir(user_dir)) return 0;
  SettingsLock lock(nullptr);
  CopyListFiles(shared, user_dir, kInstallPresetList);
  CopyListFiles(shared, user_dir, kInstallQualityList);
  return 1;
}

int InstallCopyPresetListsToUser(HANDLE printer, const PRINTER_INFO_2W* info) {
  return InstallCopyPresetListsToUserWithInfo(printer, info, nullptr, nullptr);
}

int InstallCopyPresetListsToUserWithInfo(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                                         const DRIVER_INFO_3W* driver3) {
  if (!info) return 0;
  const PrinterIni user(printer, info, 1), shared(printer, info, 0);
  char16_t user_dir[MAX_PATH] = {}, value[MAX_PATH] = {};
  if (!user.ok || !shared.ok || !UserDirOfIni(user, user_dir)) return 1;
  SettingsLock lock(nullptr);
  // The package's settings are loaded value by value: a damaged one is refused before the first
  // key is copied.
  if (!SharedPackagesWhole(shared)) return 1;
  if (!CopyKey(shared, user, u"DefaultZst", value)) return 0;
  char16_t package[MAX_PATH] = {};
  if (!CopyKey(shared, user, u"BatchInstZst", package)) return 0;
  WorkContext context(printer, kListCopyKind | kWorkMode, info, driver2, driver3);
  if (context.get()) {
    const char16_t* language = ContextGetLanguageCode(context.get());
    InstallLoadPackageSettings(package, language, context.get());
    InstallLoadPackageFreeSizes(package, language, context.get());
    InstallLoadPackageStamps(package, language, context.get());
    PrnDataSaveItems(printer, context.get(), 3, 0);
  }
  CopyListEntries(shared, user, user_dir, kInstallPresetList);
  CopyListEntries(shared, user, user_dir, kInstallQualityList);
  // The user's own presets of a printer renamed since follow it: the copy above lists the shared
  // ones only, so whatever was carried before is carried again.
  InstallCarryUserPresets(printer, info, true);
  return 0;
}

int InstallCarryUserPresets(HANDLE printer, const PRINTER_INFO_2W* info, bool lists_anew) {
  const PrinterIni user(printer, info, 1), shared(printer, info, 0);
  if (!user.ok || !shared.ok || !PathFileExists(user.file)) return 0;
  SettingsLock lock(nullptr);
  if (lists_anew) user.Write(kCarriedFromKey, nullptr);
  return UserListCarryFormerEntries(shared.file, user.file, user.section);
}

}  // namespace zema
