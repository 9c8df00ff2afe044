// The ten named custom sizes as entries of the settings INI: section "FreeSize%d%s" (entry,
// display-language code) holds the keys of the custom-size items, the driver INI the defaults in
// the same layout. The slots of a context are loaded once, inside one undo level, so that the
// working settings are as before when the walk ends.
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "texts/strings.h"
#include "items/item_access.h"
#include "modules/undo.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

struct SizeSection {
  SizeSection(DriverContext* context, int entry) { UserListFormatFreeSizeSection(text, entry, context); }
  char16_t text[kUserListSectionChars] = {};
};

bool IsEntry(int entry) { return entry >= 0 && entry < kUserFreeSizeSlots; }

void ClearItems(DriverContext* context, int first, int last) {
  for (int id = first; id <= last; ++id) {
    ModelItem* item = ItemFind(context, id);
    if (!item) continue;
    if (id == first)
      ItemDescSetString(context, item, u"");
    else
      ItemDescSetValue(context, item, 0);
  }
}

// A slot as the driver INI sets it, else as an A4 portrait sheet on tray 4; `named`, with its own
// name.
void LoadDefaultSlot(DriverContext* context, int slot, bool named) {
  const char16_t* driver_ini = PathGetDriverIni(context);
  struct Key {
    int item;
    const char16_t* fallback_name;
    int fallback;
  };
  // An A4 portrait sheet in 1/1200 inch on tray 4.
  constexpr Key kKeys[] = {{item::wdmFreeSizeWidth, u"wdmFreeSizeWidth", 9921},
                           {item::wdmFreeSizeLength, u"wdmFreeSizeLength", 14031},
                           {item::wdmFreeSizeTray, u"wdmFreeSizeTray", 4},
                           {item::wdmFreeSizeOrient, u"wdmFreeSizeOrient", 1}};
  FreeSizeSlot& s = context->work->free_sizes[slot];
  char16_t name[64] = {};
  if (named) ResLoadString(context, kFreeSizeFirstNameString + slot, name, 64, 0);
  lstrcpynW(s.name, name, 64);
  const SizeSection section(context, slot);
  std::int32_t values[4] = {};
  for (int i = 0; i < 4; ++i) {
    const char16_t* key = ItemGetName(context, kKeys[i].item);
    if (!key || !*key) key = kKeys[i].fallback_name;
    values[i] = static_cast<std::int32_t>(IniReadInt(section.text, key, kKeys[i].fallback, driver_ini));
  }
  s.width = values[0];
  s.length = values[1];
  s.tray = static_cast<std::uint16_t>(values[2]);
  s.orientation = static_cast<std::uint16_t>(values[3]);
}

}  // namespace

void UserListFormatFreeSizeSection(char16_t* buffer, int entry, DriverContext* context) {
  if (!buffer) return;
  char16_t language[4] = {};
  if (const char16_t* code = ContextGetLanguageCode(context)) lstrcpynW(language, code, 4);
  wsprintfW(buffer, u"FreeSize%d%s", entry, language);
}

int UserListGetFreeSizeSlots(DriverContext*) { return kUserFreeSizeSlots; }
int UserListGetUserFreeSizeSlots(DriverContext*) { return kUserFreeSizeSlots; }
int UserListGetAllFreeSizeSlots(DriverContext*) { return kAllFreeSizeSlots; }

int UserListGetDefaultFreeSizeCount(DriverContext* context) {
  return UserListReadCount(PathGetDriverIni(context), ContextGetLanguageCode(context), u"FreeSizeCount",
                           kUserFreeSizeSlots);
}

void UserListSetFreeSizeCount(DriverContext* context, int count) {
  if (count < 0 || count > kUserFreeSizeSlots) return;
  char16_t text[8] = {};
  wsprintfW(text, u"%d", count);
  IniWriteString(ContextGetLanguageCode(context), u"FreeSizeCount", text, PathGetSettingsIni(context));
}

int UserListLoadFreeSizeSection(DriverContext* context, const char16_t* section) {
  if (!context) return 0;
  ClearItems(context, 938, 942);
  const int loaded = UserListLoadEntry(context, PathGetSettingsIni(context), section, kZstFreeSize);
  UserListCopyFreeSizeToSlotItems(context, section);
  return loaded;
}

int UserListLoadSourceFreeSizeSection(DriverContext* context, const char16_t* section) {
  if (!context) return 0;
  ClearItems(context, 943, 947);
  return UserListLoadEntry(context, PathGetSettingsIni(context), section, kZstSourceFreeSize);
}

int UserListSaveFreeSizeSection(DriverContext* context, const char16_t* section) {
  if (!context) return 0;
  const int saved = UserListSaveEntry(context, PathGetSettingsIni(context), section, kZstFreeSize);
  UserListCopyFreeSizeToSlotItems(context, section);
  return saved;
}

int UserListLoadDefaultFreeSizeSection(DriverContext* context, const char16_t* section) {
  if (!context) return 0;
  // Tray and orientation keep their values where the driver INI has no key for them.
  ClearItems(context, 938, 940);
  return UserListLoadEntry(context, PathGetDriverIni(context), section, kZstFreeSize);
}

int UserListLoadFreeSize(DriverContext* context, int entry) {
  if (!IsEntry(entry)) return 0;
  return UserListLoadFreeSizeSection(context, SizeSection(context, entry).text);
}
int UserListLoadSourceFreeSize(DriverContext* context, int entry) {
  if (!IsEntry(entry)) return 0;
  return UserListLoadSourceFreeSizeSection(context, SizeSection(context, entry).text);
}
int UserListSaveFreeSize(DriverContext* context, int entry) {
  if (!IsEntry(entry)) return 0;
  return UserListSaveFreeSizeSection(context, SizeSection(context, entry).text);
}
int UserListLoadDefaultFreeSize(DriverContext* context, int entry) {
  if (!IsEntry(entry)) return 0;
  return UserListLoadDefaultFreeSizeSection(context, SizeSection(context, entry).text);
}

void UserListLoadFreeSizes(DriverContext* context) {
  if (!context || !context->work || (ItemGetChangeFlags(context) & kChangeFreeSizesLoaded)) return;
  DevmodePushUndo(context);
  // A size never saved starts from the driver's default size (a slot of zeros names no paper and
  // no orientation for the dialog to show), without a name: no one made it, so no paper list
  // offers it.
  for (int slot = 0; slot < kUserFreeSizeSlots; ++slot) {
    if (UserListLoadFreeSize(context, slot))
      UserListStoreFreeSize(context, slot);
    else
      LoadDefaultSlot(context, slot, false);
  }
  DevmodePopUndo(context, true);
  for (int slot = 0; slot < kUserFreeSizeSlots; ++slot) UserListApplyFreeSizeSlot(context, slot);
  ItemRaiseChangeFlags(context, kChangeFreeSizesLoaded);
}

void UserListSaveFreeSizes(DriverContext* context) {
  if (!context || !context->work) return;
  DevmodePushUndo(context);
  for (int slot = 0; slot < kUserFreeSizeSlots; ++slot) {
    UserListSelectFreeSize(context, slot);
    UserListSaveFreeSize(context, slot);
  }
  DevmodePopUndo(context, true);
}

void UserListRefreshFreeSizes(DriverContext* context) {
  if (!context || !context->work) return;
  DevmodePushUndo(context);
  // An entry that cannot be read now is left as stored: saving it would write the values of
  // the entry before it in its place.
  for (int slot = 0; slot < kUserFreeSizeSlots; ++slot)
    if (UserListLoadFreeSize(context, slot)) UserListSaveFreeSize(context, slot);
  DevmodePopUndo(context, true);
}

void UserListLoadDefaultFreeSizes(DriverContext* context) {
  if (!context || !context->work) return;
  for (int slot = 0; slot < kUserFreeSizeSlots; ++slot) LoadDefaultSlot(context, slot, true);
}

}  // namespace zema
