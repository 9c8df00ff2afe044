// The repair of the custom-size and watermark lists of the settings INI from the driver INI's
// defaults, run when an entry lacks a key it cannot do without.
#include <cstdint>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/undo.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_list_copy.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

// Item 938 of kFreeSizeListItems is left out, so an entry lacking only that key does not count as
// broken.
constexpr int kSizeKeys[] = {939, 940, 941, 942};
constexpr int kStampChar = 952, kStampImage = 953, kStampCharName = 954, kStampImageName = 955;

// Absent and empty keys are treated alike, and four characters suffice because only a length of
// zero matters. An item without a name answers false, so it cannot set off a repair.
bool EmptyKey(const char16_t* ini, const char16_t* section, DriverContext* context, int id) {
  const char16_t* key = ItemGetName(context, id);
  if (!key || !key[0]) return false;
  char16_t value[4] = {};
  return IniReadString(section, key, u"", value, 4, ini) == 0;
}

// All ten sections are checked whatever the stored count: a list with sections 0 to 8 intact but
// no section 9 is broken.
bool SizesBroken(const char16_t* ini, const char16_t* language, DriverContext* context) {
  for (int i = 0; i < kFreeSizeTable; ++i) {
    char16_t section[kIniSectionChars] = {};
    wsprintfW(section, u"FreeSize%d%s", i, language);
    for (const int id : kSizeKeys)
      if (EmptyKey(ini, section, context, id)) return true;
  }
  return false;
}

// The text keys count only for the kind that shows them: characters (1) or a picture (2).
bool StampBroken(const char16_t* ini, const char16_t* section, DriverContext* context) {
  const char16_t* kind_key = ItemGetName(context, item::zdmWmKind);
  const INT kind = kind_key ? static_cast<INT>(IniReadInt(section, kind_key, 0, ini)) : 0;
  for (const int id : kStampListItems) {
    if (!EmptyKey(ini, section, context, id)) continue;
    if (id == kStampChar || id == kStampCharName) {
      if (kind == 1) return true;
    } else if (id == kStampImage || id == kStampImageName) {
      if (kind == 2) return true;
    } else {
      // Every other listed key is required for each kind, item 117 at the head of the list
      // included.
      return true;
    }
  }
  return false;
}

}  // namespace

int UserListValidateLists(DriverContext* context) {
  if (!context || !context->work) return 0;
  char16_t driver_ini[MAX_PATH] = {}, settings_ini[MAX_PATH] = {}, language[8] = {};
  lstrcpynW(driver_ini, PathGetDriverIni(context), MAX_PATH);
  lstrcpynW(settings_ini, PathGetSettingsIni(context), MAX_PATH);
  lstrcpynW(language, ContextGetLanguageCode(context), 8);
  if (!driver_ini[0] || !settings_ini[0] || !language[0] || !ContextGetPrinterName(context)[0]) return 0;

  if (SizesBroken(settings_ini, language, context)) {
    // The defaults are taken whole or not at all: a driver INI with 6 sizes gives 0 here, and the
    // list is emptied.
    const int defaults = UserListGetDefaultFreeSizeCount(context) == kFreeSizeTable ? kFreeSizeTable : 0;
    // Loading and saving entries goes through the working settings, so they are pushed here and
    // must be popped once the loop is done.
    DevmodePushUndo(context);
    UserListSetFreeSizeCount(context, defaults);
    for (int i = 0; i < defaults; ++i) {
      // Name, width and length are cleared first so that a default that leaves one unset cannot
      // inherit it from the previous round.
      if (ModelItem* name = ItemFind(context, item::wdmFreeSizeName)) ItemDescSetString(context, name, u"");
      ItemSetValue(context, item::wdmFreeSizeWidth, 0);
      ItemSetValue(context, item::wdmFreeSizeLength, 0);
      UserListLoadDefaultFreeSize(context, i);
      UserListSaveFreeSize(context, i);
    }
    DevmodePopUndo(context, true);
  }

  // The counts as the watermark list reads them: one it cannot read is an empty list to repair.
  int count = UserListGetStampCount(context);
  const int defaults = UserListGetDefaultStampCount(context);
  bool broken = count < 1;
  for (int i = 0; i < count && !broken; ++i) {
    char16_t section[kIniSectionChars] = {};
    wsprintfW(section, u"Stamp%d%s", i, language);
    broken = StampBroken(settings_ini, section, context);
  }
  if (broken) {
    DevmodePushUndo(context);
    // The list may grow to the number of defaults but never shrinks: 3 entries against 5 defaults
    // become 5, while 12 stay 12.
    if (count < defaults) {
      UserListSetStampCount(context, defaults);
      count = defaults;
    }
    for (int i = 0; i < count; ++i) {
      // The order matters: the default fills the working settings, the user's present keys go over
      // it, and the result is saved. With 5 defaults, entries 5 and up have no default of their
      // own and start from entry 0.
      UserListLoadDefaultStamp(context, i < defaults ? i : 0);
      UserListLoadStamp(context, i);
      UserListSaveStamp(context, i);
    }
    DevmodePopUndo(context, true);
  }
  return 1;
}

}  // namespace zema
