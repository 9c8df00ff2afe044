// Applying a default settings package to a printer at its initialisation, and the first-run
// placement of the driver's files.
#include "install/package_apply.h"

#include <cstring>
#include <string>
#include <vector>

#include "clients/install_services.h"
#include "clients/job_code_client.h"
#include "clients/job_code_fields.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "install/package_load.h"
#include "install/system_ini.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_values.h"
#include "modules/build_features.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/package_check.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/preset_files.h"
#include "storage/preset_printer_keys.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr UINT kNoFiles = 0xFFFF;
constexpr std::uint32_t kJobCodeMask = 0x789E;
constexpr std::uint32_t kJobCodeUserCode = 0x1;
constexpr int kUserCodeChars = 8;
// Bits of the install INI's applied identity keys.
constexpr std::uint8_t kAppliedAuthMode = 0x1, kAppliedSecureMode = 0x2, kAppliedNetworkKey = 0x4,
                       kAppliedUserName = 0x10;

bool TerminalServer(DriverContext* context) {
  const DRIVER_INFO_3W* driver = context->work ? context->work->driver_info3 : nullptr;
  return (driver && driver->pDriverPath ? SysIsTerminalServerCachedFor(context->printer, driver->pDriverPath)
                                        : SysIsTerminalServerCached(context->printer)) != 0;
}

std::u16string Text(DriverContext* context, int id) {
  char16_t text[600] = {};
  ItemDescGetString(context, ItemFind(context, id), text, 600);
  return text;
}
void SetText(DriverContext* context, int id, const std::u16string& text) {
  ItemDescSetString(context, ItemFind(context, id), text.c_str());
}

// The identity the installation set survives a package that carries another one.
class KeptIdentity {
 public:
  explicit KeptIdentity(DriverContext* context) : context_(context) {
    devmode_.assign(context->working_devmode, context->working_devmode + DevmodeGetWorkSize());
    user_id_ = Text(context, item::zdmUserID);
    owner_ = Text(context, item::zdmOwnerName);
    if (IsFeatureLevel(0)) {
      mode_ = ItemGetValue(context, item::zdmPrnFuncAuthenticationMode, nullptr);
      secure_ = ItemGetValue(context, item::zdmPrnFuncAuthenticationSecureMode, nullptr);
      network_key_ = Text(context, item::wdmAuthenticationNetworkKey);
      user_name_ = Text(context, item::wdmAuthenticationUserName);
    }
  }
  void PutBackNames() const {
    if (!user_id_.empty()) SetText(context_, item::zdmUserID, user_id_);
    if (!owner_.empty()) SetText(context_, item::zdmOwnerName, owner_);
    if (!IsFeatureLevel(0)) return;
    const std::uint8_t applied = context_->work->applied_key_flags;
    if (applied & kAppliedNetworkKey) SetText(context_, item::wdmAuthenticationNetworkKey, network_key_);
    if (applied & kAppliedUserName) SetText(context_, item::wdmAuthenticationUserName, user_name_);
  }
  // The modes of `applied` (InstallAppliedKeyFlags bits).
  void PutBackModes(std::uint8_t applied) const {
    if (!IsFeatureLevel(0)) return;
    if (applied & kAppliedAuthMode) ItemSetValue(context_, item::zdmPrnFuncAuthenticationMode, mode_);
    if (applied & kAppliedSecureMode) ItemSetValue(context_, item::zdmPrnFuncAuthenticationSecureMode, secure_);
  }
  void PutBackDevmode() const { std::memcpy(context_->working_devmode, devmode_.data(), devmode_.size()); }

 private:
  DriverContext* context_;
  std::vector<std::uint8_t> devmode_;
  std::u16string user_id_, owner_, network_key_, user_name_;
  ItemValue mode_ = 0, secure_ = 0;
};

// The package's user code, when the installation set none: an all-digit text of at most eight.
bool TakePackageUserCode(DriverContext* context) {
  char16_t package[MAX_PATH] = {};
  if (context->work->set_user_code_applied != 0 || !InstallGetSystemIniDefaultPackage(package, context)) return false;
  const char16_t* key = ItemGetName(context, item::zdmUserCode);
  char16_t code[kUserCodeChars + 1] = {};
  if (!key || !*key) return false;
  IniReadString(ContextGetLanguageCode(context), key, u"", code, kUserCodeChars + 1, package);
  if (!code[0]) return false;
  std::string ansi;
  for (const char16_t* c = code; *c; ++c) ansi += *c < 0x80 ? static_cast<char>(*c) : '?';
  if (!SysIsAllDigits(ansi)) return false;
  ContextSetInstallUserCodeOff(context);
  return true;
}

// The system install INI's package is consumed: marked done everywhere, its name kept.
void MarkSystemPackageDone(DriverContext* context, const char16_t* name) {
  const char16_t* ini = InstallGetSystemIniPath(context);
  const char16_t* section = ContextGetPrinterSection(context);
  if (!ini || !ini[0]) return;
  PathClearReadOnly(ini);
  InstallSetBatchInstallDone(ini, section, 1);
  InstallSetBatchInstallDoneEverywhere(PathGetSettingsIni(context), ContextGetPrinterName(context), 1, true, context);
  IniWriteString(section, u"DefaultZstName", name, ini);
  // Every line of the key goes: a package named twice would otherwise wait for the next
  // initialisation and be applied over the first.
  IniDeleteKeyAll(section, u"DefaultZst", ini);
}

// A driver file placed for use: with a drive letter copied when the times differ and used where
// it is; in per-user mode used in the driver folder; otherwise copied into the system folder.
bool PlaceForUse(const char16_t* name, char16_t* out, DriverContext* context) {
  out[0] = u'\0';
  if (PathIsAbsolute(name)) {
    PathPlaceDriverFile(name, nullptr, 2, context);
    return PathCopyFits(out, MAX_PATH, name);
  }
  if (!PathIsBareName(name)) return false;
  if (SysIsPerUserMode()) return PathJoinContextDriverDir(out, MAX_PATH, name, context);
  PathCopyDriverFileToSystemDir(name, nullptr, 2, context);
  return PathJoinSystemDir(out, MAX_PATH, name) && out[0];
}

}  // namespace

// A package's file name is a file's: a device name ("NUL.zsb") would be opened as the device.
bool InstallIsPackageFile(const char16_t* path) {
  int length = 0;
  const char16_t* extension = PathGetExtension(path, &length);
  const char16_t* name = PathGetFileName(path);
  return extension && name && extension != name && extension - 1 > name && length >= 1 && length <= 3 &&
         PathIsBareName(name) && PathFileExists(path);
}

bool InstallIsBatchPackageFile(const char16_t* path) {
  int length = 0;
  const char16_t* extension = PathGetExtension(path, &length);
  return extension && extension != PathGetFileName(path) && lstrcmpiW(extension, u"zsb") == 0 &&
         PathIsBareName(PathGetFileName(path)) && PathFileExists(path);
}

namespace {

enum class PackageSource { kSystemIni, kDriverIni };

// Whether the default package `source` names fails its check; `package` is its path then.
bool DamagedPackageOf(PackageSource source, DriverContext* context, char16_t* package) {
  char16_t name[MAX_PATH] = {};
  const bool named = source == PackageSource::kSystemIni ? InstallGetSystemIniDefaultPackage(name, context)
                                                         : InstallGetDriverIniDefaultPackage(name, context);
  if (!named || !PathCopyFits(package, MAX_PATH, name)) return false;
  PathResolveInDriverDir(package, MAX_PATH, context);
  const bool applicable =
      source == PackageSource::kSystemIni ? InstallIsPackageFile(package) : InstallIsBatchPackageFile(package);
  return applicable && PackageCheckVerify(package) == PackageCheckResult::kDamaged;
}

}  // namespace

bool InstallFindDamagedPackage(DriverContext* context, char16_t* package) {
  package[0] = u'\0';
  if (!context || !context->work) return false;
  // The system install INI's package of this printer, then the driver INI's: the set-up applies
  // the first, and the second when the first is not applied.
  for (PackageSource source : {PackageSource::kSystemIni, PackageSource::kDriverIni})
    if (DamagedPackageOf(source, context, package)) return true;
  package[0] = u'\0';
  return false;
}

int InstallApplySystemIniPackage(DriverContext* context, int after_upgrade) {
  if (!context || !context->work) return 0;
  const char16_t* ini = InstallGetSystemIniPath(context);
  const char16_t* section = ContextGetPrinterSection(context);
  const bool idle = InstallIniSectionIsIdle(ini, section);
  const bool terminal_server = TerminalServer(context);
  bool go = !idle;
  if (after_upgrade && terminal_server && IniReadInt(section, IniGetBatchInstallSection(), 0, ini) != 0) go = true;
  if (!go) return 0;
  char16_t name[MAX_PATH] = {};
  const bool named = idle && terminal_server ? InstallGetSettingsIniDefaultPackage(name, context)
                                             : InstallGetSystemIniDefaultPackage(name, context);
  if (!named) {
    PresetInitPrinterKeys(context, kPrinterKeysBatchInst, nullptr);
    return 0;
  }
  char16_t package[MAX_PATH] = {};
  PathCopyFits(package, MAX_PATH, name);
  PathResolveInDriverDir(package, MAX_PATH, context);
  const char16_t* language = ContextGetLanguageCode(context);
  int result = 0;
  if (!language || !language[0] || !InstallIsPackageFile(package)) {
    PresetInitPrinterKeys(context, kPrinterKeysBatchInst, nullptr);
  } else {
    const KeptIdentity kept(context);
    InstallLoadPackageSettings(package, language, context);
    kept.PutBackNames();
    result = InstallImportPackageLists(package, language, kImportMarked, context) ? 1 : 0;
    if (!result) kept.PutBackDevmode();
    kept.PutBackModes(context->work->applied_key_flags);
    PresetInitPrinterKeys(context, kPrinterKeysPackages, package);
    if (result) {
      InstallLoadPackageFreeSizes(package, language, context);
      InstallLoadPackageStamps(package, language, context);
      std::uint32_t mask = kJobCodeMask;
      if (TakePackageUserCode(context)) mask |= kJobCodeUserCode;
      JobCodeWriteFields(context, mask);
      JobCodeSaveItems(context, mask);
      PathClearReadOnly(ini);
      InstallSetDrvInstSet(ini, section, 1);
      if (mask & kJobCodeUserCode) {
        PrnDataWriteItem(context->printer, context, ItemFind(context, item::zdmLogCodeUse));
        PrnDataWriteItem(context->printer, context, ItemFind(context, item::zdmLogCode));
      }
    }
  }
  // The name recorded is the one the install INI gave, as written there.
  MarkSystemPackageDone(context, name);
  return result;
}

int InstallApplyDriverIniPackage(std::uint32_t flags, int type, DriverContext* context) {
  if (!context || !context->work) return 1;
  char16_t package[MAX_PATH] = {};
  if (InstallGetDriverIniDefaultPackage(package, context)) {
    PathResolveInDriverDir(package, MAX_PATH, context);
    const char16_t* language = ContextGetLanguageCode(context);
    if (language && language[0] && InstallIsBatchPackageFile(package)) {
      // The package's device settings carry authentication modes too: the ones the system install
      // INI preset stay, as they do over that INI's own package. Without them the first user's
      // sheet takes authentication as off and drops the preset user name.
      const KeptIdentity kept(context);
      const bool ok = InstallImportPackageLists(package, language, flags, context);
      kept.PutBackModes(context->work->applied_key_flags);
      InstallSetBatchInstallDoneEverywhere(PathGetSettingsIni(context), ContextGetPrinterName(context), ok ? 1 : 0,
                                           type != 2, context);
      if (ok)
        ContextSetBatchInstallDoneOn(context);
      else
        ContextSetBatchInstallDoneOff(context);
      PresetInitPrinterKeys(context, kPrinterKeysDefault, package);
    }
  }
  PresetInitPrinterKeys(context, kPrinterKeysBatchInst, nullptr);
  const char16_t* ini = InstallGetSystemIniPath(context);
  const char16_t* section = ContextGetPrinterSection(context);
  if (ini && ini[0] && PathFileExists(ini)) {
    IniDeleteKeyAll(section, u"DefaultZstName", ini);
    IniDeleteKeyAll(section, IniGetBatchInstallSection(), ini);
  }
  return 1;
}

int InstallPlaceInstallFiles(const char16_t* driver_ini, const char16_t* language, DriverContext* context) {
  const UINT count = IniReadInt(language, u"NumInstallfiles", static_cast<INT>(kNoFiles), driver_ini);
  if (count == kNoFiles || count == 0) return 1;
  for (UINT u = 1; u <= count && u < kNoFiles; ++u) {
    char16_t key[32] = {}, target[MAX_PATH] = {};
    wsprintfW(key, u"Installfiles%u", u);
    IniReadString(language, key, u"", target, MAX_PATH, driver_ini);
    if (target[0] && PathExpandMacros(target, MAX_PATH, context) && target[0])
      PathPlaceDriverFileEx(target, nullptr, 2, context, 1);
  }
  return 1;
}

int InstallApplyFirstRunDefaults(DriverContext* context, std::uint32_t flags) {
  if (!context || !context->work) return 1;
  char16_t damaged[MAX_PATH] = {};
  if (DamagedPackageOf(PackageSource::kDriverIni, context, damaged)) {
    SetLastError(ERROR_INVALID_DATA);
    return 0;
  }
  if (!PresetExtractPackageFiles(context)) return 0;
  const char16_t* language = ContextGetLanguageCode(context);
  char16_t placed[MAX_PATH] = {};
  const char16_t* driver_ini = ModelGetContextRecord(context).driver_ini;
  if (driver_ini && PlaceForUse(driver_ini, placed, context)) InstallPlaceInstallFiles(placed, language, context);
  char16_t package[MAX_PATH] = {};
  if (InstallGetDriverIniDefaultPackage(package, context) && PlaceForUse(package, placed, context)) {
    InstallImportPackagePresets(placed, language, flags | kImportPlace, context);
    InstallImportPackageQualities(placed, language, flags | kImportPlace, context);
  }
  return 1;
}

}  // namespace zema
