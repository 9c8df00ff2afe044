#include "install/system_ini.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "clients/install_secrets.h"
#include "clients/install_services.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "install/install_folders.h"
#include "install/driver_ini_lists.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/unnamed_items.h"
#include "model/model_values.h"
#include "modules/build_features.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr char16_t kSystemIni[] = u"ZEMA.ini";
constexpr char16_t kDefaultZst[] = u"DefaultZst";
constexpr char16_t kSetUserCode[] = u"SetUserCode";
constexpr char16_t kSetUserId[] = u"SetUserID";
constexpr char16_t kSetOwnerId[] = u"SetOwnerID";
constexpr char16_t kAuthMode[] = u"SetAuthenticationMode";
constexpr char16_t kAuthSecureMode[] = u"SetAuthenticationSecureMode";
constexpr char16_t kAuthNetworkKey[] = u"SetAuthenticationNetworkKey";
constexpr char16_t kAuthUserName[] = u"SetAuthenticationUserName";
// Job-code fields and masks of the preset values.
constexpr std::uint32_t kMaskOwner = 0x2, kMaskUserId = 0x8, kMaskUserName = 0x800, kMaskNetworkKey = 0x2000;
constexpr DWORD kFieldAuthenticationUserName = 9;
// InstallAppliedKeyFlags: bit 3 the network key was cleared, bit 5 the user name was cleared.
constexpr std::uint8_t kFlagNetworkKeyCleared = 0x08, kFlagUserNameCleared = 0x20;

bool IsNotSet(const char16_t* value) { return std::u16string_view(value) == kIniNotSet; }

// A key present with any value other than "*" (an empty value counts).
bool IsGiven(const char16_t* ini, const char16_t* section, const char16_t* key) {
  char16_t value[4] = {};
  IniReadString(section, key, kIniNotSet, value, 4, ini);
  return !IsNotSet(value);
}

bool HasText(const char16_t* ini, const char16_t* section, const char16_t* key) {
  char16_t value[4] = {};
  IniReadString(section, key, u"", value, 4, ini);
  return value[0] != u'\0';
}

// Every line of the key goes: a key written twice is applied once, its first value.
void DeleteKey(const char16_t* ini, const char16_t* section, const char16_t* key) {
  IniDeleteKeyAll(section, key, ini);
}

// The value in the machine's code page; empty when it cannot be converted into `size` bytes, or
// when the code page cannot hold one of its characters: such a value is refused (and reported
// under its key's name, never with the value) rather than stored with its characters replaced.
std::string ToAnsi(const char16_t* key, const char16_t* value, int size) {
  if (!SysFitsAnsi(value)) {
    const std::u16string report = std::u16string(u"zema: install INI value refused (") + key +
                                  u"): the machine's code page cannot hold its characters";
    OutputDebugStringW(report.c_str());
    return {};
  }
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  SysWideToAnsi(text.data(), value, size);
  text.resize(std::strlen(text.c_str()));
  return text;
}

void SetText(DriverContext* context, int id, const char16_t* text) {
  if (ModelItem* item = ItemFind(context, id)) ItemDescSetString(context, item, text);
}

void SetUiValue(DriverContext* context, int id, int value) {
  if (ModelItem* item = ItemFind(context, id)) ItemDescSetUiValue(context, item, value);
}

// The user code's items written through to the job-code library, which keeps the code; printer
// data gets only whether a log code is in use, never the code itself.
void StoreUserCode(DriverContext* context, const char16_t* code) {
  SetText(context, item::zdmLogCode, code);
  SetText(context, item::zdmUserCode, code);
  JobCodeWriteFields(context, kJobCodeUserCodeField);
  JobCodeSaveItems(context, kJobCodeUserCodeField);
  if (const ModelItem* item = ItemFind(context, item::zdmLogCodeUse)) PrnDataWriteItem(context->printer, context, item);
}

// A "0", "1" or empty mode value: -1 for anything else.
int ModeValue(const char16_t* value) {
  if (value[0] == u'\0') return 0;
  if (std::u16string_view(value) == u"0") return 0;
  if (std::u16string_view(value) == u"1") return 1;
  return -1;
}

// An authentication text preset by the install INI: a value of letters and digits that fits goes
// into its item, an empty value empties the item, anything else changes nothing.
struct SecretKey {
  const char16_t* key;
  int chars;          // read buffer
  std::size_t limit;  // longest value in the machine's code page
  int item;
  std::uint8_t set_flags, clear_flags;
  std::uint32_t mask;
};
constexpr SecretKey kNetworkKey{kAuthNetworkKey, 34, 32, item::wdmAuthenticationNetworkKey, 0x07, 0x0F, kMaskNetworkKey};
constexpr SecretKey kUserName{kAuthUserName, 130, 128, item::wdmAuthenticationUserName, 0x11, 0x31, kMaskUserName};

// True when the key was given (present and not "*").
bool ApplySecretKey(const char16_t* ini, const char16_t* section, const SecretKey& key, DriverContext* context,
                    std::uint8_t& flags, std::uint32_t& mask) {
  std::u16string value(static_cast<std::size_t>(key.chars), u'\0');
  IniReadString(section, key.key, kIniNotSet, value.data(), static_cast<DWORD>(key.chars), ini);
  const bool given = !IsNotSet(value.c_str());
  if (given && value[0]) {
    std::string text = ToAnsi(key.key, value.c_str(), key.chars);
    if (!text.empty() && SysIsAlphanumeric(text) && text.size() <= key.limit) {
      SetText(context, key.item, value.c_str());
      flags |= key.set_flags;
      mask |= key.mask;
    }
    std::fill(text.begin(), text.end(), '\0');
  } else if (given) {
    SetText(context, key.item, u"");
    flags |= key.clear_flags;
    mask |= key.mask;
  }
  std::fill(value.begin(), value.end(), u'\0');
  return given;
}

// A mode preset by the install INI: "0" or "1", or empty for 0; true when the key was given.
bool ApplyModeKey(const char16_t* ini, const char16_t* section, const char16_t* key, int id, std::uint8_t set_flags,
                  DriverContext* context, std::uint8_t& flags, bool& mode_given) {
  char16_t value[3] = {};
  IniReadString(section, key, kIniNotSet, value, 3, ini);
  if (IsNotSet(value)) return false;
  const int mode = ModeValue(value);
  if (mode >= 0) {
    SetUiValue(context, id, mode);
    flags |= set_flags;
    if (value[0]) mode_given = true;
  }
  return true;
}

}  // namespace

const char16_t* InstallSystemIniName() { return kSystemIni; }

char16_t* InstallBuildSystemIniPath(char16_t* buffer, int size) {
  if (!buffer || size < MAX_PATH) return buffer;
  buffer[0] = u'\0';
  PathJoinSystemDir(buffer, size, InstallSystemIniName());
  return buffer;
}

bool InstallIniSectionIsIdle(const char16_t* ini, const char16_t* section) {
  if (!ini || !section) return true;
  if (HasText(ini, section, kDefaultZst)) return false;
  if (IsGiven(ini, section, kSetUserCode)) return false;
  if (HasText(ini, section, kSetUserId) || HasText(ini, section, kSetOwnerId)) return false;
  if (IsFeatureLevel(0))
    for (const char16_t* key : {kAuthMode, kAuthSecureMode, kAuthNetworkKey, kAuthUserName})
      if (IsGiven(ini, section, key)) return false;
  return !IsGiven(ini, section, u"ZEMADirectory") && !IsGiven(ini, section, u"ZEMADirectoryClient");
}

bool InstallSystemIniHasWork(const char16_t* section) {
  char16_t ini[MAX_PATH];
  InstallBuildSystemIniPath(ini, MAX_PATH);
  return ini[0] && PathFileExists(ini) && !InstallIniSectionIsIdle(ini, section);
}

bool InstallDriverIniHasWork(const char16_t* section, HANDLE printer) {
  char16_t ini[MAX_PATH] = {};
  if (!PathGetDriverIniOf(printer, ini) || !ini[0]) return false;
  return PathFileExists(ini) && !InstallIniSectionIsIdle(ini, section);
}

bool InstallSystemIniHasPrinterWork(HANDLE printer) {
  char16_t ini[MAX_PATH];
  InstallBuildSystemIniPath(ini, MAX_PATH);
  if (!ini[0] || !PathFileExists(ini)) return false;
  char16_t name[kPrinterNameChars] = {};
  PathGetHandlePrinterName(printer, name, kPrinterNameChars);
  if (!name[0]) return false;
  // A section that is empty has nothing to apply.
  char16_t lines[16] = {};
  GetPrivateProfileSectionW(name, lines, 16, ini);
  if (!lines[0]) return false;
  return !InstallIniSectionIsIdle(ini, name);
}

bool InstallSystemIniHasContextWork(DriverContext* context) {
  return context && InstallSystemIniHasWork(ContextGetPrinterSection(context));
}

int InstallSetBatchInstallDone(const char16_t* ini, const char16_t* section, int value) {
  return InstallWriteIntKey(ini, section, value, IniGetBatchInstallSection());
}

int InstallWriteIntKey(const char16_t* ini, const char16_t* section, int value, const char16_t* key) {
  char16_t text[16] = {};
  wsprintfW(text, u"%d", value);
  IniWriteString(section, key, text, ini);
  return 1;
}

bool InstallIsBatchInstallDone(HANDLE printer) {
  DWORD value = 0, read = 0;
  return PrnDataReadValue(printer, &value, sizeof value, IniGetBatchInstallSection(), &read) && read == sizeof value &&
         value != 0;
}

int InstallSetBatchInstallDoneEverywhere(const char16_t* settings_ini, const char16_t* printer_name, int value,
                                         bool also_printer_data, DriverContext* context) {
  if (settings_ini && *settings_ini && printer_name) InstallSetBatchInstallDone(settings_ini, printer_name, value);
  if (also_printer_data && context) {
    // Inside a set-up the mark waits for its end: written now, it would call a set-up cut short
    // done.
    if (context->work && context->work->setup_running) {
      context->work->setup_done_value = value;
      context->work->setup_done_set = 1;
      return 1;
    }
    const DWORD number = static_cast<DWORD>(value);
    PrnDataWriteBinary(context->printer, &number, sizeof number, IniGetBatchInstallSection());
  }
  return 1;
}

int InstallApplySetUserCode(const char16_t* ini, const char16_t* section, int* changed, DriverContext* context) {
  UiWork* work = context->work;
  work->set_user_code_applied = 0;
  *changed = 0;
  char16_t value[9] = {};
  IniReadString(section, kSetUserCode, kIniNotSet, value, 9, ini);
  if (value[0] != u'\0' && !IsNotSet(value)) {
    const std::string digits = ToAnsi(kSetUserCode, value, 9);
    *changed = 1;
    if (!digits.empty() && SysIsAllDigits(digits)) {
      ItemSetValue(context, item::zdmLogCodeUse, 1);
      StoreUserCode(context, value);
      // The store written here is the installing user's; the sealed copy reaches the user who
      // first opens the printer.
      if (InstallKeepPresetSecrets(context, kJobCodeUserCodeField)) {
        PathClearReadOnly(ini);
        InstallSetDrvInstSet(ini, section, 1);
      }
      work->set_user_code_applied = 1;
      ContextSetInstallUserCodeOn(context);
      DeleteKey(ini, section, kSetUserCode);
      return 1;
    }
  } else if (value[0] == u'\0') {
    // Present and empty: the user code is cleared.
    InstallWriteUserCodeKeys(ContextGetPrinterSection(context), 2, context);
    ItemSetValue(context, item::zdmLogCodeUse, 0);
    ItemSetValue(context, item::kUserCodeFix, 0);
    *changed = 1;
    work->set_user_code_applied = 1;
    StoreUserCode(context, u"");
    InstallKeepPresetSecrets(context, kJobCodeUserCodeField);  // a code kept before goes
    ContextSetInstallUserCodeOff(context);
    DeleteKey(ini, section, kSetUserCode);
    return 1;
  }
  work->set_user_code_applied = 0;
  ContextSetInstallUserCodeOff(context);
  DeleteKey(ini, section, kSetUserCode);
  return 1;
}

bool InstallApplySetIdentityKeys(const char16_t* ini, const char16_t* section, DriverContext* context) {
  UiWork* work = context->work;
  std::uint8_t& flags = work->applied_key_flags;
  flags = 0;
  std::uint32_t mask = 0;
  bool result = false, mode_given = false;

  char16_t user_id[10] = {};
  IniReadString(section, kSetUserId, u"", user_id, 10, ini);
  if (user_id[0]) {
    result = true;
    const std::string text = ToAnsi(kSetUserId, user_id, 10);
    if (!text.empty() && SysIsAlphanumeric(text) && text.size() <= 8) {
      SetText(context, item::zdmUserID, user_id);
      mask |= kMaskUserId;
    }
  }
  DeleteKey(ini, section, kSetUserId);

  char16_t owner[18] = {};
  IniReadString(section, kSetOwnerId, u"", owner, 18, ini);
  if (owner[0]) {
    result = true;
    const std::string text = ToAnsi(kSetOwnerId, owner, 18);
    if (!text.empty() && text.size() <= 16) {
      SetText(context, item::zdmOwnerName, owner);
      mask |= kMaskOwner;
    }
  }
  DeleteKey(ini, section, kSetOwnerId);

  if (IsFeatureLevel(0)) {
    if (ApplySecretKey(ini, section, kNetworkKey, context, flags, mask)) {
      SetUiValue(context, item::zdmPrnFuncAuthenticationSecureMode, 1);
      SetUiValue(context, item::zdmPrnFuncAuthenticationMode, 1);
      DeleteKey(ini, section, kAuthSecureMode);
      DeleteKey(ini, section, kAuthMode);
      result = true;
      // The secret's text leaves the file before the key goes, from every line of the key.
      for (int line = 0; line < 4096 && HasText(ini, section, kAuthNetworkKey); ++line)
        if (!IniWriteString(section, kAuthNetworkKey, u" ", ini) || !IniWriteString(section, kAuthNetworkKey, nullptr, ini))
          break;
    }
    DeleteKey(ini, section, kAuthNetworkKey);

    if (ApplyModeKey(ini, section, kAuthSecureMode, item::zdmPrnFuncAuthenticationSecureMode, 0x03, context, flags,
                     mode_given)) {
      SetUiValue(context, item::zdmPrnFuncAuthenticationMode, 1);
      DeleteKey(ini, section, kAuthMode);
      result = true;
    }
    DeleteKey(ini, section, kAuthSecureMode);

    if (ApplySecretKey(ini, section, kUserName, context, flags, mask)) {
      SetUiValue(context, item::zdmPrnFuncAuthenticationMode, 1);
      DeleteKey(ini, section, kAuthMode);
      result = true;
    }
    DeleteKey(ini, section, kAuthUserName);

    if (ApplyModeKey(ini, section, kAuthMode, item::zdmPrnFuncAuthenticationMode, 0x01, context, flags, mode_given))
      result = true;
    DeleteKey(ini, section, kAuthMode);
  }

  // The installing user's store is written below; sealed copies reach the first user's.
  InstallKeepPresetSecrets(context, mask & (kMaskNetworkKey | kMaskUserName));
  if (mask || mode_given) {
    if (mask) {
      if (flags & kFlagNetworkKeyCleared) {
        SetText(context, item::wdmAuthenticationNetworkKey, u"");
        JobCodeWriteFields(context, kMaskNetworkKey);
        mask &= ~kMaskNetworkKey;
      }
      if (flags & kFlagUserNameCleared) {
        JobCodeDeleteField(context, kFieldAuthenticationUserName);
        mask &= ~kMaskUserName;
      }
      JobCodeWriteFields(context, mask);
      JobCodeSaveItems(context, mask);
    }
    PathClearReadOnly(ini);
    InstallSetDrvInstSet(ini, section, 1);
  }
  return result;
}

void InstallTakeWaitingPresetModes(DriverContext* context) {
  if (!context || !context->work || !IsFeatureLevel(0) || context->work->applied_key_flags != 0) return;
  if (!InstallIsDrvInstSet(InstallGetSystemIniPath(context), ContextGetPrinterSection(context))) return;
  for (int id : {item::zdmPrnFuncAuthenticationMode, item::zdmPrnFuncAuthenticationSecureMode})
    if (ModelItem* item = ItemFind(context, id)) PrnDataLoadItem(context->printer, context, item, 0, nullptr);
}

int InstallApplySystemIni(DriverContext* context) {
  if (!context || !context->work) return 0;
  const char16_t* ini = InstallGetSystemIniPath(context);
  if (!ini || !*ini || !PathFileExists(ini)) return 0;
  const char16_t* section = ContextGetPrinterSection(context);
  int result = 1;
  if (!InstallIniSectionIsIdle(ini, section)) {
    char16_t package[MAX_PATH] = {};
    IniReadString(section, kDefaultZst, u"", package, MAX_PATH, ini);
    if (package[0]) {
      // The package is the default-package step's; its import follows the resolved name. Its
      // preset and quality files lie beside it: in the driver folder for a package delivered
      // there, in the package's own folder for one named where its export wrote it.
      if (InstallGetSystemIniDefaultPackage(package, context) && PathResolveInDriverDir(package, MAX_PATH, context) &&
          package[0]) {
        constexpr std::uint32_t kFlags = kImportMarked | kImportPlace | kImportFromPackageFolder;
        InstallImportPackagePresets(package, ContextGetLanguageCode(context), kFlags, context);
        InstallImportPackageQualities(package, ContextGetLanguageCode(context), kFlags, context);
      }
      result = 1;
    } else {
      PathClearReadOnly(ini);
      InstallSetBatchInstallDone(ini, section, 1);
      InstallSetBatchInstallDoneEverywhere(PathGetSettingsIni(context), ContextGetPrinterName(context), 1, true,
                                           context);
      result = 0;
    }
  }
  int changed = 0;
  InstallApplySetUserCode(ini, section, &changed, context);
  InstallApplySetIdentityKeys(ini, section, context);
  context->work->user_code_from_ini = ContextGetInstallUserCode(context) || changed == 1 ? 1 : 0;
  const char16_t* driver_ini = PathGetDriverIni(context);
  if (driver_ini && *driver_ini) {
    const std::u16string driver_copy(driver_ini);
    InstallApplySpoolDirectory(driver_copy.c_str(), section, context, 1);
  }
  InstallApplySpoolDirectory(ini, section, context, 0);
  return result;
}

}  // namespace zema
