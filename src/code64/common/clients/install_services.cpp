/*
 * Finds and reads the INI files behind installation, and turns the user's locale into default
 * country, unit and paper. The system INI path is rebuilt on each call inside the context's work
 * record, so the pointer handed out belongs to the context and is overwritten by the next call.
 * The three package lookups share one helper and differ only in the INI and section they give it.
 * An unusable system path comes back as an empty string, which that helper turns into "no
 * package".
 */
#include "clients/install_services.h"

#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_conditions.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

constexpr char16_t kSystemIniName[] = u"\\ZEMA.ini";
constexpr char16_t kDrvInstSet[] = u"DrvInstSet";

}  // namespace

const char16_t* InstallGetSystemIniPath(DriverContext* context) {
  if (!context || !context->work) return nullptr;
  char16_t* path = context->work->system_ini_path;
  const int capacity = static_cast<int>(sizeof(context->work->system_ini_path) / sizeof(char16_t));
  const UINT length = GetSystemDirectoryW(path, capacity);
  // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small, so
  // both cases end here. The >= leaves room for the terminator: the name has 9 characters, so with
  // a capacity of 260 a length of 250 passes and 251 does not.
  if (length == 0 || length + lstrlenW(kSystemIniName) >= static_cast<UINT>(capacity)) {
    path[0] = u'\0';
    return path;
  }
  lstrcatW(path, kSystemIniName);
  return path;
}

int InstallIsDrvInstSet(const char16_t* ini_path, const char16_t* section) {
  if (!ini_path || !section) return 0;
  return IniIsKeySet(ini_path, section, kDrvInstSet) ? 1 : 0;
}

int InstallSetDrvInstSet(const char16_t* ini_path, const char16_t* section, int value) {
  char16_t text[16] = {};
  wsprintfW(text, u"%d", value);
  IniWriteString(section, kDrvInstSet, text, ini_path);
  return 1;
}

int InstallHasClientName(HANDLE printer) {
  char16_t name[261] = {};
  // 520 bytes are 260 characters, so the last of the 261 stays zero and ends a value that fills
  // the rest.
  if (!PrnDataReadValue(printer, name, 520, u"ClientName")) return 0;
  return name[0] != u'\0' ? 1 : 0;
}

// Only the first character of the user's country code counts: countries beginning with 1, 2 or
// 5 (North America and much of Latin America) measure in inches on Letter paper, everybody else
// in millimetres on A4.
int InstallGetLocaleCountry(DriverContext*) {
  char16_t text[8] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 8);
  // Code "52" gives 5 and "44" gives 0. A failed query leaves the text empty and also gives 0.
  switch (text[0]) {
    case u'1':
      return 1;
    case u'2':
      return 2;
    case u'5':
      return 5;
    default:
      return 0;
  }
}

void InstallApplyLocaleCountry(DriverContext* context) {
  if (!context || !context->work) return;
  UiWork* work = context->work;
  work->country = InstallGetLocaleCountry(context);
  const bool inch = work->country != 0;
  work->def_unit = inch ? 1 : 0;
  // 1 and 9 are the Windows paper numbers of Letter and A4.
  work->def_paper = inch ? 1 : 9;
  ItemSetValue(context, item::zdmLocaleID, work->country);
}

namespace {

// "DefaultZst" of a section of an INI whose path has a drive letter, into 260 characters; true
// when it is not empty.
bool DefaultPackageIn(const char16_t* ini, const char16_t* section, char16_t* path) {
  if (!path) return false;
  path[0] = u'\0';
  // The first character is tested before the second, so an empty path is not read past its
  // terminator.
  if (!ini || !section || !section[0] || ini[0] == u'\0' || ini[1] != u':') return false;
  IniReadString(section, u"DefaultZst", u"", path, MAX_PATH, ini);
  return path[0] != u'\0';
}

}  // namespace

bool InstallGetDriverIniDefaultPackage(char16_t* path, DriverContext* context) {
  return DefaultPackageIn(PathGetDriverIni(context), ContextGetLanguageCode(context), path);
}
bool InstallGetSystemIniDefaultPackage(char16_t* path, DriverContext* context) {
  return DefaultPackageIn(InstallGetSystemIniPath(context), ContextGetPrinterSection(context), path);
}
bool InstallGetSettingsIniDefaultPackage(char16_t* path, DriverContext* context) {
  return DefaultPackageIn(PathGetSettingsIni(context), ContextGetPrinterSection(context), path);
}

bool InstallIsSettingsVersionChanged(const char16_t* ini_path, const char16_t*, int* missing, DriverContext* context) {
  constexpr INT kAbsent = 0xFFFF;
  const UINT version = IniReadInt(ContextGetLanguageSection(context), u"ZstVersion", kAbsent, ini_path);
  // `missing` is written only here, so the caller must set it to 0 beforehand.
  if (version == static_cast<UINT>(kAbsent)) {
    if (missing) *missing = 1;
    return true;
  }
  const std::int32_t model_version = context && context->record ? context->record->settings_file_version : 0;
  // 1203 against 1250 is unchanged (12 and 12), 1300 against 1250 is changed. Without a model
  // record the comparison is with 0.
  return static_cast<std::int32_t>(version) / 100 != model_version / 100;
}

bool PresetReadFileKey(const char16_t* file, const char16_t* section, const char16_t* key, char16_t* value) {
  if (!file || !section || !key || !value) return false;
  IniReadString(section, key, u"", value, MAX_PATH, file);
  return value[0] != u'\0';
}

}  // namespace zema
