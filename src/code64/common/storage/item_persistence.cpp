// The load and store passes over the item table: which items each pass visits, the items that
// loading fills by other means, and the groups of bit items kept as one stored value.
#include "storage/item_persistence.h"

#include <cstring>
#include <optional>

#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/core_variant.h"
#include "context/driver_context.h"
#include "context/fixed_tables.h"
#include "context/sys_services.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/admin_defaults.h"
#include "storage/admin_locks.h"
#include "storage/font_tables.h"
#include "storage/paths.h"
#include "storage/printer_data_view.h"
#include "storage/settings_file.h"

namespace zema {
namespace {

constexpr int kFirstVisited = 34;  // table position of item 35
constexpr int kFirstModelPosition = 719, kLastModelPosition = 744;
constexpr int kFixedListFontItems = 2;

// Bit items whose whole word is stored as one value under a name of its own.
struct PackedGroup {
  int first, last;
  const char16_t* name;
  std::uint32_t kind;
};
constexpr PackedGroup kLockGroups[] = {
    {10386, 10417, u"zdmLockInfo", kKindUInt32},
    {10418, 10425, u"zdmLock000InfoBit", kKindUInt8},
    {10426, 10433, u"zdmLock001InfoBit", kKindUInt8},
};
constexpr PackedGroup kActionGroup = {211, 226, u"zdmAction", kKindUInt16};

const PackedGroup* LockGroupOf(int id) {
  for (const PackedGroup& group : kLockGroups)
    if (id >= group.first && id <= group.last) return &group;
  return nullptr;
}

bool InActionGroup(int id) { return id >= kActionGroup.first && id <= kActionGroup.last; }

// The settings INI is read only by contexts that show or keep settings, never by the device
// capability and document-without-interface callers, nor by a kind-1 context.
bool UsesSettingsIni(DriverContext* context) {
  const UiWork* work = context->work;
  return work->kind != 1 && !(work->caller_class & (kClassCapabilities | kClassDocumentNoUi | kClassRenderingAsPassed));
}

// Items that loading fills by other means; true when the item is done with.
bool LoadOtherwise(DriverContext* context, ModelItem* item, int* specials) {
  const int id = item->id;
  if (id >= 1203 && id <= 1218) {
    if (ItemArea(*item) == 3 && SysIsBuildFeatureOn(id - 1203)) ++*specials;
    return true;
  }
  if (id >= 1219 && id <= 1234) {
    ItemDescSetValue(context, item, SysIsBuildFeatureOn(id - 1219) ? 1 : 0);
    return true;
  }
  if (id >= 1235 && id <= 1250) {
    if (id == 1235) ModuleBroadcastAction(context, kActionLockCapture);
    return true;
  }
  if (id >= 1264 && id <= 1303) {
    if (id == 1264) ItemLoadPrinterInformation(context);
    return true;
  }
  return false;
}

bool SameAsSaved(DriverContext* context, const ModelItem* item) {
  if (ItemIsBitKind(ItemKind(*item))) return ItemDescGetValue(context, item) == ItemDescGetSavedValue(context, item);
  const std::uint8_t* now = ItemDescGetValuePtr(context, item);
  const std::uint8_t* saved = ItemDescGetSavedValuePtr(context, item);
  return now && saved && std::memcmp(now, saved, ItemSize(*item)) == 0;
}

// The settings INI path, copied: the context's path buffer is rebuilt by every path call.
struct IniPath {
  explicit IniPath(DriverContext* context) {
    if (const char16_t* path = PathGetSettingsIni(context)) lstrcpynW(text, path, MAX_PATH);
  }
  char16_t text[MAX_PATH] = {};
};

// Module event 18 and 23 argument: the area and flags of the pass.
struct PassEvent {
  std::int32_t area;
  std::uint32_t flags;
};

}  // namespace

int PrnDataLoadPackedGroup(HANDLE printer, DriverContext* context, ModelItem* first, int store, std::uint32_t kind,
                           const char16_t* name, int first_id, int last_id) {
  if (!context || !first) return 1;
  const bool in_ini = store == 1 || store == 3;
  // The settings INI path only for a group kept there: working it out costs more than the load.
  std::optional<IniPath> ini;
  if (in_ini) ini.emplace(context);
  auto load = [&](ModelItem* item) {
    return in_ini ? IniReadItem(context, item, ini->text, nullptr, nullptr) : PrnDataLoadItem(printer, context, item, 0, nullptr);
  };
  int loaded = 0;
  {
    ItemStoredAs group(first, name, kind);
    loaded = load(first);
  }
  if (!loaded) {
    // No group value yet: the members' own values make it, and it is stored for next time.
    for (int id = first_id; id <= last_id; ++id)
      if (ModelItem* member = ItemFind(context, id); member && member->value_name) load(member);
    PrnDataSaveItemAs(printer, context, first, kind, name);
  }
  return 1;
}

int PrnDataLoadItems(HANDLE printer, DriverContext* context, int area, std::uint32_t flags, void* sync_record) {
  if (!context || !context->work || !context->items || !context->items->rows) return 1;
  SettingsLock lock(context);
  const IniPath ini(context);
  const bool uses_ini = UsesSettingsIni(context);
  ModelItem* action = nullptr;
  int specials = 0;
  for (int position = kFirstVisited; position < context->items->count; ++position) {
    if (position >= kFirstModelPosition && position <= kLastModelPosition) continue;
    ModelItem* item = &context->items->rows[position];
    if (flags == kLoadAlternate) {
      ModuleItemEvent query{flags, item, 0};
      ModuleBroadcastEvent(context, kEventLoadItem, &query);
      if (query.veto == 1) continue;
      item->value_name = ItemGetName(context, item->id);
      item->storage = 2;
    }
    const int item_area = static_cast<int>(ItemArea(*item));
    if (area != kAreaAll && item_area != area) continue;
    if (LoadOtherwise(context, item, &specials)) continue;
    if (item_area == 1 || item_area == 3) {
      if (item->storage != 2 || !uses_ini) continue;
      if (InActionGroup(item->id)) {
        if (item->id == kActionGroup.first) action = item;
        continue;
      }
      IniReadItem(context, item, ini.text, nullptr, nullptr);
    } else if (item->storage == 1) {
      if (const PackedGroup* group = LockGroupOf(item->id)) {
        if (item->id == group->first)
          PrnDataLoadPackedGroup(printer, context, item, 2, group->kind, group->name, group->first, group->last);
        continue;
      }
      PrnDataLoadItem(printer, context, item, flags, sync_record);
    } else if (item->storage == 2 && uses_ini) {
      IniReadItem(context, item, ini.text, nullptr, nullptr);
    }
  }
  if (action) {
    ItemStoredAs group(action, kActionGroup.name, kActionGroup.kind);
    IniReadItem(context, action, ini.text, nullptr, nullptr);
  }
  PassEvent pass{area, flags};
  ModuleBroadcastEvent(context, kEventItemsLoaded, &pass);
  if (ItemIsDefaultLocked(context)) PrnDataReadLockDefaultData(printer, context);
  if (specials) {
    ItemLoadUserInformation(context);
    ItemLoadDriverSettingsEnabled(context);
  }
  return 1;
}

int PrnDataLoadSection(HANDLE printer, DriverContext* context, int area, std::uint32_t flags) {
  return PrnDataLoadItems(printer, context, area, flags, nullptr);
}

int PrnDataLoadSettings(HANDLE printer, int which, DriverContext* context) {
  switch (which) {
    case -1:
      PrnDataLoadSection(printer, context, kAreaAll, 0);
      PrnDataLoadFontTables(printer, context);
      return 1;
    case 1:
      PrnDataLoadSection(printer, context, 3, 0);
      PrnDataLoadSection(printer, context, 1, 0);
      return 1;
    case 2:
      PrnDataLoadSection(printer, context, 2, 0);
      PrnDataLoadFontTables(printer, context);
      return 1;
    default: return 1;
  }
}

int PrnDataLoadForSheets(DriverContext* context) {
  if (!context) return 1;
  // The stored values are read from one view of the printer's data (a context open has one
  // already, which this one then serves).
  PrinterDataView view(context->printer);
  PrnDataLoadSettings(context->printer, -1, context);
  if (SysIsConnection(context) || !BidiIniGetFlag(context)) return 1;
  BidiIniImportSection(context);
  // The rendering library only reads what the bidirectional INI brought; the user-interface
  // library also keeps it in printer data and takes the section out of the shared file.
  if (GetCoreVariant() == CoreVariant::Gr) return 1;
  if (BidiCanWriteFlag(context)) {
    PrnDataSaveItems(context->printer, context, 2, kSaveForced | kSavePrinterItems);
    BidiIniDeleteSection(context);
  }
  return 1;
}

int PrnDataSaveItem(HANDLE printer, DriverContext* context, ModelItem* item, const char16_t* ini) {
  if (!context || !item) return 1;
  const std::uint32_t area = ItemArea(*item);
  if ((area == 2 || area == 0) && item->storage == 1) return PrnDataWriteItem(printer, context, item);
  if (item->storage == 2) {
    const IniPath own(context);
    return IniWriteItem(printer, context, item, ini ? ini : own.text, nullptr) ? 1 : 0;
  }
  return 1;
}

int PrnDataSaveItemAs(HANDLE printer, DriverContext* context, ModelItem* item, std::uint32_t kind,
                      const char16_t* name) {
  if (!item) return 1;
  ItemStoredAs as(item, name, kind);
  return PrnDataSaveItem(printer, context, item, nullptr);
}

// Every store write is counted: a pass answers 0 when any of its writes failed.
int PrnDataSaveItems(HANDLE printer, DriverContext* context, int area, std::uint32_t flags) {
  if (!context || !context->work || !context->items || !context->items->rows) return 0;
  int result = 1;
  {
    SettingsLock lock(context);
    const bool forced = (flags & kSaveForced) != 0;
    const std::uint32_t plain = flags & ~kSaveForced;
    const IniPath ini(context);
    const bool changed_only = !forced && context->work->kind == 0 && area == 2 && context->work->saved_devmode;
    const bool connection_without_log = SysIsConnection(context) && ItemGetValue(context, 10001, nullptr) == 0;
    ModelItem* action = nullptr;
    for (int position = 0; position < context->items->count; ++position) {
      ModelItem* item = &context->items->rows[position];
      const int id = item->id;
      if ((plain & kSaveCustomFuncs) && (id < 1549 || id > 1580)) continue;
      if ((plain & kSavePrinterItems) && !SettingsFileIsPrinterItem(id) && !SettingsFileIsCustomMediaItem(context, id))
        continue;
      if (plain == kSaveAlternate) {
        ModuleItemEvent query{kSaveAlternate, item, 0};
        ModuleBroadcastEvent(context, kEventSaveItem, &query);
        if (query.veto == 1) continue;
        item->value_name = ItemGetName(context, id);
        item->storage = 2;
      }
      if (static_cast<int>(ItemArea(*item)) != area || ModelIsInFixedList(kFixedListFontItems, id)) continue;
      if (const PackedGroup* group = LockGroupOf(id)) {
        if (id == group->first) result &= PrnDataSaveItemAs(printer, context, item, group->kind, group->name);
        continue;
      }
      if ((id == 10002 || id == 10003) && connection_without_log) continue;
      if (changed_only && SameAsSaved(context, item)) continue;
      if (InActionGroup(id)) {
        if (id == kActionGroup.first) action = item;
        continue;
      }
      result &= PrnDataSaveItem(printer, context, item, ini.text);
    }
    if (action) result &= PrnDataSaveItemAs(printer, context, action, kActionGroup.kind, kActionGroup.name);
    PassEvent pass{area, plain};
    ModuleBroadcastEvent(context, kEventItemsSaved, &pass);
  }
  if (area == 3 && flags == 0) result &= PrnDataSaveItems(printer, context, 3, kSaveAlternate);
  return result;
}

int PrnDataSaveUserSections(DriverContext* context) {
  if (!context) return 0;
  const int user = PrnDataSaveItems(context->printer, context, 3, 0);
  const int devmode = PrnDataSaveItems(context->printer, context, 1, 0);
  return user && devmode ? 1 : 0;
}

int PrnDataSaveDeviceItems(HANDLE printer, DriverContext* context) {
  const int items = PrnDataSaveItems(printer, context, 2, 0);
  const int fonts = PrnDataWriteFontTables(printer, context);
  return items && fonts ? 1 : 0;
}

int PrnDataSaveDeviceAtInstall(HANDLE printer, DriverContext* context) {
  const int items = PrnDataSaveItems(printer, context, 2, 0);
  const int fonts = PrnDataWriteModelFontTables(printer, context);
  return items && fonts ? 1 : 0;
}

int PrnDataStoreDeviceSection(DriverContext* context) {
  return context ? PrnDataSaveDeviceItems(context->printer, context) : 0;
}

}  // namespace zema
