/*
 * Carries the custom-size and watermark lists from one settings INI to another, and takes custom
 * sizes from a settings package. The list copy first asks whether the target is already current;
 * if not, it copies the counts and entry sections, tells the modules, and writes the version keys
 * last. Item ids become INI keys through their item names, and each entry section is named by
 * index and language code. The package path takes its count from the driver INI instead and marks
 * that INI when it is through.
 */
#include "storage/preset_list_copy.h"

#include <cstdint>
#include <initializer_list>

#include "clients/install_services.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "modules/module_registry.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

// Written by UserListCopyLists after the module event, so handlers still find the target's former
// version and switches in the language section.
constexpr const char16_t* kVersionKeys[] = {u"ZstVersion", u"bIsBIDISupportForZEMAModel", u"bIsBIDISupportForZEMAFont",
                                            u"bIsBIDISupportForZEMA"};

// A key copied as read, an empty value included.
void CopyKey(const char16_t* target, const char16_t* source, const char16_t* section, const char16_t* key) {
  // A key the source lacks also reads as empty, so the target's former value is replaced by an
  // empty one.
  char16_t value[MAX_PATH] = {};
  IniReadString(section, key, u"", value, MAX_PATH, source);
  IniWriteString(section, key, value, target);
}

// List entries keep each item under its name, as settings files do.
const char16_t* KeyOf(DriverContext* context, int id) {
  const char16_t* name = ItemGetName(context, id);
  return name && name[0] ? name : nullptr;
}

// A count of the language section copied when it fits its table; answers the entries to copy.
int CopyCount(const char16_t* target, const char16_t* source, const char16_t* language, const char16_t* key,
              int table) {
  // The cast makes a stored -1 negative again, so it is refused like a count above the table. A
  // FreeSizeCount of 12 against a table of 10 answers 0 and leaves the target's count alone; a
  // count of 3 is written and answers 3.
  const INT count = static_cast<INT>(IniReadInt(language, key, 0, source));
  if (count < 0 || count > table) return 0;
  CopyKey(target, source, language, key);
  return count;
}

// Sections the target already holds at or above the count are not removed; they merely fall
// outside the list.
void CopyEntries(const char16_t* target, const char16_t* source, const char16_t* language, const char16_t* format,
                 int count, const int* items, int item_count, DriverContext* context) {
  char16_t version[MAX_PATH] = {};
  for (int i = 0; i < count; ++i) {
    char16_t section[kIniSectionChars] = {};
    wsprintfW(section, format, i, language);
    // Unlike the item keys below, an empty or absent version is not written, so the target's entry
    // keeps the one it has.
    if (IniReadString(section, u"ZstVersion", u"", version, MAX_PATH, source))
      IniWriteString(section, u"ZstVersion", version, target);
    for (int k = 0; k < item_count; ++k)
      if (const char16_t* key = KeyOf(context, items[k])) CopyKey(target, source, section, key);
  }
}

}  // namespace

// The two lists are independent: a size count out of range does not stop the watermarks. The
// answer 1 says that the inputs were known, not that entries were copied.
int UserListCopyListEntries(const char16_t* target, const char16_t* source, DriverContext* context) {
  if (!target || !source || !context) return 0;
  char16_t language[8] = {};
  lstrcpynW(language, ContextGetLanguageCode(context), 8);
  if (!language[0]) return 0;
  const int sizes = CopyCount(target, source, language, u"FreeSizeCount", kFreeSizeTable);
  CopyEntries(target, source, language, u"FreeSize%d%s", sizes, kFreeSizeListItems, std::size(kFreeSizeListItems),
              context);
  const int stamps = CopyCount(target, source, language, u"StampCount", kStampTable);
  CopyEntries(target, source, language, u"Stamp%d%s", stamps, kStampListItems, std::size(kStampListItems), context);
  return 1;
}

int UserListCopyLists(const char16_t* target, const char16_t* source, DriverContext* context) {
  if (!target || !source || !context || !ContextGetPrinterName(context)[0]) return 0;
  char16_t language[8] = {};
  lstrcpynW(language, ContextGetLanguageCode(context), 8);
  if (!language[0]) return 0;
  // A current target is left untouched, but the modules still get the event, with `unchanged` set
  // to 1.
  if (PathFileExists(target) && !InstallIsSettingsVersionChanged(target, nullptr, nullptr, context)) {
    ListsCopiedEvent event{source, target, 1};
    ModuleBroadcastEvent(context, kEventListsCopied, &event);
    return 1;
  }
  // The result needs no test, since the pointers and the language code it depends on were checked
  // above.
  UserListCopyListEntries(target, source, context);
  ListsCopiedEvent event{source, target, 0};
  ModuleBroadcastEvent(context, kEventListsCopied, &event);
  for (const char16_t* key : kVersionKeys) CopyKey(target, source, language, key);
  return 1;
}

int UserListCopyVersion(const char16_t* target, const char16_t* source, DriverContext* context) {
  if (!target || !source) return 0;
  const char16_t* language = ContextGetLanguageCode(context);
  if (!language[0]) return 0;
  CopyKey(target, source, language, u"ZstVersion");
  return 1;
}

int UserListCopyFreeSizesFrom(const char16_t* package, const char16_t* settings_ini, const char16_t* driver_ini,
                              DriverContext* context, int strict) {
  if (!PathIsAbsolute(package) || !PathIsAbsolute(settings_ini) || !PathIsAbsolute(driver_ini)) return 0;
  char16_t language[8] = {};
  lstrcpynW(language, ContextGetLanguageCode(context), 8);
  // The driver INI decides how many entries are visited, even when the package holds more.
  const int count = UserListReadCount(driver_ini, language, u"FreeSizeCount", kFreeSizeTable);
  for (int i = 0; i < count && i < kFreeSizeTable; ++i) {
    char16_t section[kIniSectionChars] = {};
    wsprintfW(section, u"FreeSize%d%s", i, language);
    for (const int id : kFreeSizeListItems) {
      const char16_t* key = KeyOf(context, id);
      if (!key) continue;
      char16_t value[MAX_PATH] = {};
      // The default \x1 tells an absent key from an empty one: an empty package value overwrites
      // the setting, an absent key leaves it.
      IniReadString(section, key, u"\x1", value, MAX_PATH, package);
      if (value[0] == u'\x1' && value[1] == u'\0') continue;  // the package lacks the key
      IniWriteString(section, key, value, settings_ini);
    }
  }
  // The mark comes after the sizes, so a strict failure answers 0 with the sizes already written.
  if (!IniWriteStringKeepTime(IniGetBatchInstallSection(), IniGetBatchInstallSection(), u"1", driver_ini, strict == 1 ? 1 : 0) &&
      strict == 1)
    return 0;
  return 1;
}

int UserListCopyPackageFreeSizes(const char16_t* settings_ini, const char16_t* driver_ini, DriverContext* context,
                                 int strict) {
  char16_t package[MAX_PATH] = {};
  if (!InstallGetDriverIniDefaultPackage(package, context)) return 0;
  // A relative path with folders in it is refused; a bare name is then placed in the driver
  // folder.
  if (!PathIsBareName(package) && !PathIsAbsolute(package)) return 0;
  PathResolveInDriverDir(package, MAX_PATH, context);
  return UserListCopyFreeSizesFrom(package, settings_ini, driver_ini, context, strict);
}

}  // namespace zema
