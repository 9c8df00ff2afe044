// The package main file's settings, custom sizes and watermark entries, loaded into a context
// and saved into the printer's own lists.
#include "install/package_load.h"

#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/settings_file.h"
#include "storage/user_lists.h"

namespace zema {

int InstallLoadPackageSettings(const char16_t* package, const char16_t*, DriverContext* context) {
  if (!context) return 1;
  SettingsFileLoad(context->printer, package, kZstPackage, context);
  SettingsFileReadPrnSection(package, kZstPackage, context);
  // Read after both loads, so that the context's mode follows the value the package brought and
  // not the one it had before.
  if (ItemGetValue(context, item::zdmUIModeChange, nullptr) != 0)
    ContextSetUiModeChangeOn(context);
  else
    ContextSetUiModeChangeOff(context);
  return 1;
}

int InstallLoadPackageFreeSizes(const char16_t* package, const char16_t* language, DriverContext* context) {
  if (!context || !language) return 1;
  // The printer's own number of slots is handed in as the bound, so the index given to
  // UserListSaveFreeSize stays within them.
  const int count = UserListReadCount(package, language, u"FreeSizeCount", UserListGetFreeSizeSlots(context));
  for (int i = 0; i < count; ++i) {
    char16_t section[64] = {};
    wsprintfW(section, u"FreeSize%d%s", i, language);
    // The items are emptied before each entry, so that a key missing from this section does not
    // inherit the size of the entry before. The loop relies on the ids from width to orientation
    // being consecutive.
    ItemDescSetString(context, ItemFind(context, item::wdmFreeSizeName), u"");
    for (int id = item::wdmFreeSizeWidth; id <= item::wdmFreeSizeOrient; ++id) ItemSetValue(context, id, 0);
    if (UserListLoadEntry(context, package, section, kZstFreeSize)) UserListSaveFreeSize(context, i);
  }
  return 1;
}

int InstallLoadPackageStamps(const char16_t* package, const char16_t* language, DriverContext* context) {
  if (!context || !language) return 1;
  const int count = UserListGetStampCountIn(package, language);
  // The list only grows: with five entries of its own and three in the package, the printer keeps
  // five and the first three are overwritten.
  if (UserListGetStampCount(context) < count) UserListSetStampCount(context, count);
  // The entries pass through the context's current watermark items, so the selected id is
  // remembered here and put back after the loop.
  const ItemValue kept = ItemGetValue(context, item::zdmWmID, nullptr);
  for (int i = 0; i < count; ++i)
    if (UserListLoadStampFrom(package, i, context)) UserListSaveStamp(context, i);
  ItemSetValue(context, item::zdmWmID, kept);
  return 1;
}

}  // namespace zema
