// The items that describe the printer's environment rather than a setting: the user-information
// functions (wdmSpecial1 to 16) from the user-information file the driver INI names, the
// printer-information functions (wdmPrnInfoFunc0 to 7 and their support bits) from the driver
// INI, and the per-user switch of the driver's settings.
#include <cstdio>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "system/services.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "storage/admin_locks.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/paths.h"

namespace zema {
namespace {

constexpr int kFirstSpecialItem = 1203, kSpecialItems = 16;
constexpr int kFirstPrnInfoFunc = 1264, kFirstPrnInfoSupport = 1272, kPrnInfoFuncs = 8;
constexpr int kSwitchSettingsEnabled = 1;
constexpr int kUserNameChars = 256;
static_assert(kIniSectionChars > kUserNameChars);

// "Function%d" and the like, formatted as the INI key.
void FormatKey(char16_t* key, int size, const char* format, int number) {
  char narrow[32] = {};
  std::snprintf(narrow, sizeof(narrow), format, number);
  int i = 0;
  for (; narrow[i] && i < size - 1; ++i) key[i] = static_cast<char16_t>(narrow[i]);
  key[i] = u'\0';
}

// The user-information file and the section of it that applies to this caller. The driver INI
// is the model's driver INI in the driver folder, whatever its record says; the file it names
// must be absolute or start at the system drive or folder.
bool FindUserSection(DriverContext* context, char16_t* file, char16_t* section) {
  const ModelRecord& record = ModelGetContextRecord(context);
  if (!record.driver_ini || !PathIsBareName(record.driver_ini)) return false;
  char16_t driver_ini[MAX_PATH] = {};
  lstrcpynW(driver_ini, PathDriverFile(context, record.driver_ini), MAX_PATH);
  if (!driver_ini[0]) return false;
  char16_t printer[kIniSectionChars] = {};
  lstrcpynW(printer, ContextGetPrinterName(context), kIniSectionChars);
  if (IniReadString(printer, u"UserInfomationFile", u"", file, MAX_PATH, driver_ini) == 0) return false;
  if (!PathExpandSystemMacros(file, MAX_PATH, context)) return false;
  char16_t kind[16] = {};
  IniReadString(u"Common", u"SectionName", u"", kind, 16, file);
  if (SysEqualNoCase(kind, u"User")) {
    DWORD size = kUserNameChars;
    return GetUserNameW(section, &size) && section[0];
  }
  if (SysEqualNoCase(kind, u"Driver")) {
    ContextGetDriverName(context);
    lstrcpynW(section, context->work->driver_name, kIniSectionChars);
    return section[0] != u'\0';
  }
  if (SysEqualNoCase(kind, u"Printer")) {
    lstrcpynW(section, ContextGetPrinterName(context), kIniSectionChars);
    return section[0] != u'\0';
  }
  return false;
}

}  // namespace

void ItemLoadUserInformation(DriverContext* context) {
  if (!context || !context->work) return;
  char16_t file[MAX_PATH] = {};
  char16_t section[kIniSectionChars] = {};  // room for a user name too
  bool looked = false, usable = false;
  for (int n = 0; n < kSpecialItems; ++n) {
    std::int32_t value = 0;
    if (SysIsBuildFeatureOn(n)) {
      // The file is found once, on the first function this build has; when it cannot be used,
      // every later function is off too.
      if (!looked) {
        looked = true;
        usable = FindUserSection(context, file, section);
      }
      if (usable) {
        char16_t key[16] = {};
        FormatKey(key, 16, "Function%d", n + 1);
        value = static_cast<std::int32_t>(IniReadInt(section, key, 0, file));
      }
    }
    ItemSetValue(context, kFirstSpecialItem + n, value);
  }
}

void ItemLoadPrinterInformation(DriverContext* context) {
  if (!context || !context->work) return;
  char16_t ini[MAX_PATH] = {};
  lstrcpynW(ini, PathGetDriverIni(context), MAX_PATH);
  std::uint32_t support = 0;
  if (PathIsAbsolute(ini)) {
    char16_t language[kIniSectionChars] = {};
    lstrcpynW(language, ContextGetLanguageCode(context), kIniSectionChars);
    support = IniReadInt(language, u"PrnInfoFuncSupport", 0, ini);
    ContextGetDriverName(context);
  }
  for (int i = 0; i < kPrnInfoFuncs; ++i) {
    const bool supported = (support >> i) & 1;
    std::int32_t value = 0;
    if (supported) {
      char16_t key[16] = {};
      FormatKey(key, 16, "PrnInfoFunc%d", i);
      value = static_cast<std::int32_t>(IniReadInt(context->work->driver_name, key, 0, ini));
    }
    ItemSetValue(context, kFirstPrnInfoSupport + i, supported ? 1 : 0);
    ItemSetValue(context, kFirstPrnInfoFunc + i, value);
  }
}

int SysReadDriverSettingsEnabled(std::int32_t* value) {
  if (!value) return 0;
  *value = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\ORVEN\\DRIVER\\SETTINGS", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return 0;
  DWORD type = 0, stored = 0, size = sizeof(stored);
  const LSTATUS status = RegQueryValueExW(key, u"Enabled", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(stored)) return 0;
  *value = stored == 1 ? 2 : stored == 0 ? 1 : 0;
  return 1;
}

void ItemLoadDriverSettingsEnabled(DriverContext* context) {
  if (!context || !SysIsBuildFeatureOn(kSwitchSettingsEnabled)) return;
  std::int32_t value = 0;
  SysReadDriverSettingsEnabled(&value);
  ItemSetValue(context, item::wdmSpecial2, value);
}

}  // namespace zema
