// The load and store passes over the item table: which items each pass visits, the items that
// loading fills by other means, and the groups of bit items kept as one stored value.
#include "storage/item_persistence.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "context/driver_context.h"
#include "tables/fixed_tables.h"
#include "context/open_memo.h"
#include "system/services.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/admin_defaults.h"
#include "storage/admin_locks.h"
#include "storage/font_tables.h"
#include "storage/ini_batch.h"
#include "storage/ini_view.h"
#include "storage/paths.h"
#include "storage/printer_data_view.h"
#include "storage/settings_file.h"
#include "storage/settings_stamp.h"
#include "storage/shared_loads.h"
#include "system/library_owned.h"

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

// Items that loading fills by other means (LoadOtherwise).
bool IsLoadedOtherwise(int id) { return (id >= 1203 && id <= 1250) || (id >= 1264 && id <= 1303); }

// Fills an item IsLoadedOtherwise names; true when the item is done with.
bool LoadOtherwise(DriverContext* context, ModelItem* item, int* specials) {
  const int id = item->id;
  if (!IsLoadedOtherwise(id)) return false;
  if (id >= 1203 && id <= 1218) {
    if (ItemArea(*item) == 3 && SysIsBuildFeatureOn(id - 1203)) ++*specials;
    return true;
  }
  if (id >= 1219 && id <= 1234) {
    ItemDescSetValue(context, item, SysIsBuildFeatureOn(id - 1219) ? 1 : 0);
    return true;
  }
  if (id >= 1235 && id <= 1250) {
    if (id == item::wdmLock000Info) ModuleBroadcastAction(context, kActionLockCapture);
    return true;
  }
  if (id == item::wdmPrnInfoFunc0) ItemLoadPrinterInformation(context);
  return true;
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

}  // namespace

// What a load pass read, in the order it wrote it into the items: each a row of the context's
// item table, read alone or as the action group's one value. `replayable` is false once the pass
// did anything else (a printer-data read, a row filled by other means), which is then never
// written again from the record.
struct StoredLoadRecord {
  struct Read {
    int position;
    bool action_group;
    StoredItemValue value;
  };
  SettingsStamp stamp;
  const ItemTable* items = nullptr;
  int area = 0;
  bool uses_ini = false;
  bool replayable = true;
  // Filled by the pass; then kept, unchanged, in `reads`, which other contexts may share.
  std::vector<Read> reading;
  std::shared_ptr<const std::vector<Read>> reads;
};

namespace {

// One load pass over the item table: what it loads each row it visits from, and what it keeps
// for after the rows. With a record, the pass notes in it what it read.
struct LoadPass {
  HANDLE printer;
  DriverContext* context;
  int area;
  std::uint32_t flags;
  void* sync_record;
  bool uses_ini;
  const char16_t* ini;
  StoredLoadRecord* record = nullptr;
  ModelItem* action = nullptr;
  int specials = 0;

  void Row(ModelItem* item);
  // What Row does with a row the plan names as a printer value, for its value a view found.
  void PrinterValue(ModelItem* item, const PRINTER_ENUM_VALUESW& value) {
    NotReplayable();
    PrnDataLoadItemFrom(context, item, value);
  }
  // IniReadItem, noted in the record.
  void ReadIni(ModelItem* item, bool action_group);
  void NotReplayable() {
    if (record) record->replayable = false;
  }
};

void LoadPass::ReadIni(ModelItem* item, bool action_group) {
  if (!item->value_name || !ini[0] || ini[1] != u':') return;
  StoredItemValue read = IniReadItemValue(context, item, ini, nullptr, nullptr);
  ItemApplyStoredValue(context, item, read);
  if (!record || !read.stored) return;
  try {
    record->reading.push_back({static_cast<int>(item - context->items->rows), action_group, std::move(read)});
  } catch (const std::bad_alloc&) {
    record->replayable = false;
  }
}

// A row of the pass: loaded from the settings INI or printer data as its area and storage say,
// or filled by other means.
void LoadPass::Row(ModelItem* item) {
  if (flags == kLoadAlternate) {
    NotReplayable();
    ModuleItemEvent query{flags, item, 0};
    ModuleBroadcastEvent(context, kEventLoadItem, &query);
    if (query.veto == 1) return;
    item->value_name = ItemGetName(context, item->id);
    item->storage = 2;
  }
  const int item_area = static_cast<int>(ItemArea(*item));
  if (area != kAreaAll && item_area != area) return;
  if (IsLoadedOtherwise(item->id)) NotReplayable();
  if (LoadOtherwise(context, item, &specials)) return;
  if (item_area == 1 || item_area == 3) {
    if (item->storage != 2 || !uses_ini) return;
    if (InActionGroup(item->id)) {
      if (item->id == kActionGroup.first) action = item;
      return;
    }
    ReadIni(item, false);
  } else if (item->storage == 1) {
    NotReplayable();
    if (const PackedGroup* group = LockGroupOf(item->id)) {
      if (item->id == group->first)
        PrnDataLoadPackedGroup(printer, context, item, 2, group->kind, group->name, group->first, group->last);
      return;
    }
    PrnDataLoadItem(printer, context, item, flags, sync_record);
  } else if (item->storage == 2 && uses_ini) {
    ReadIni(item, false);
  }
}

// What LoadPass::Row does with a row on a plain pass (flags 0) of its area, whatever the pass's
// INI use: nothing, a read from printer data under the row's own value name and nothing else,
// or something else.
enum class RowLoad { kNothing, kPrinterValue, kOther };

RowLoad PlainLoadOf(const ModelItem& row) {
  const int id = row.id;
  if (IsLoadedOtherwise(id)) return (id <= 1235 || id == item::wdmPrnInfoFunc0) ? RowLoad::kOther : RowLoad::kNothing;
  const std::uint32_t area = ItemArea(row);
  if (area == 1 || area == 3) {
    if (row.storage != 2) return RowLoad::kNothing;
    return InActionGroup(id) && id != kActionGroup.first ? RowLoad::kNothing : RowLoad::kOther;
  }
  if (row.storage == 2) return RowLoad::kOther;
  if (row.storage != 1) return RowLoad::kNothing;
  if (const PackedGroup* group = LockGroupOf(id)) return id == group->first ? RowLoad::kOther : RowLoad::kNothing;
  return row.value_name ? RowLoad::kPrinterValue : RowLoad::kNothing;
}

// The rows of the template's item table a plain load pass does something with, in table order,
// with what the template says of each: a pass over rows still as the template made them reads
// only these, and a printer value whose name the printer does not hold not even that. The
// template's table is fixed for the process.
struct LoadPlan {
  struct Step {
    std::uint16_t position;
    std::uint8_t area;
    bool printer_value;
    std::uint32_t key;  // a printer value's name in `printer_values`
  };
  int rows = 0;
  std::vector<Step> steps;
  std::u16string keys;
  // The printer values' folded names (views of `keys`), which a view of the printer's data looks
  // up once per enumeration of it.
  PrinterDataView::NameList printer_values;
};

const LoadPlan& TemplateLoadPlan() {
  // Filled where it stays: the list's views point into its `keys`.
  static LoadPlan made;
  static const bool filled = [] {
    struct KeySpan {
      std::size_t at, length;
      std::uint32_t hash;
    };
    std::vector<KeySpan> spans;
    const ItemTable* table = ModelGetTemplate()->items;
    made.rows = table->count;
    for (int position = kFirstVisited; position < table->count; ++position) {
      if (position >= kFirstModelPosition && position <= kLastModelPosition) continue;
      const ModelItem& row = table->rows[position];
      const RowLoad load = PlainLoadOf(row);
      if (load == RowLoad::kNothing) continue;
      LoadPlan::Step step{static_cast<std::uint16_t>(position), static_cast<std::uint8_t>(ItemArea(row)), false, 0};
      if (load == RowLoad::kPrinterValue) {
        step.printer_value = true;
        step.key = static_cast<std::uint32_t>(spans.size());
        const std::size_t at = made.keys.size();
        const std::uint32_t hash = FoldNameAppend(row.value_name, made.keys);
        spans.push_back({at, made.keys.size() - at, hash});
      }
      made.steps.push_back(step);
    }
    // The views are taken once `keys` is whole: appending may move it.
    for (const KeySpan& span : spans)
      made.printer_values.names.push_back({std::u16string_view(made.keys).substr(span.at, span.length), span.hash});
    return true;
  }();
  (void)filled;
  return made;
}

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

namespace {

// What a load does after its rows: the module event, the administrator-default copy and the
// items filled from the user and printer information.
void FinishLoad(HANDLE printer, DriverContext* context, int area, std::uint32_t flags, int specials) {
  ModulePassEvent pass_event{area, flags};
  ModuleBroadcastEvent(context, kEventItemsLoaded, &pass_event);
  if (ItemIsDefaultLocked(context)) PrnDataReadLockDefaultData(printer, context);
  if (specials) {
    ItemLoadUserInformation(context);
    ItemLoadDriverSettingsEnabled(context);
  }
}

int LoadItems(HANDLE printer, DriverContext* context, int area, std::uint32_t flags, void* sync_record,
              StoredLoadRecord* record) {
  if (!context || !context->work || !context->items || !context->items->rows) return 1;
  if (flags == kLoadAlternate) {
    ContextOpenMemo::ItemStorageChanged(context);
    SharedLoadsExcludeContext(context);
    PrnDataForgetLoad(context);
  }
  SettingsLock lock(context);
  // The pass reads the settings INI for each row kept there: a file missing at its first read is
  // not looked for again in the pass (a write of the core's own makes the view look again).
  IniFilesView ini_files;
  const IniPath ini(context);
  LoadPass pass{printer, context, area, flags, sync_record, UsesSettingsIni(context), ini.text, record};
  // The rows kept in the printer's section of the settings INI are read from one read of the
  // whole section.
  const bool ini_usable = pass.uses_ini && ini.text[0] && ini.text[1] == u':';
  IniSectionReads printer_section(ini_usable ? ini.text : nullptr, ContextGetPrinterName(context));
  if (record) record->uses_ini = pass.uses_ini;
  ModelItem* rows = context->items->rows;
  const ContextOpenMemo* memo = ContextOpenMemo::Of(context);
  const LoadPlan& plan = TemplateLoadPlan();
  if (flags == 0 && memo && memo->items_as_copied == context->items && context->items->count == plan.rows) {
    // The rows are the template's: only those the plan names are read, and a printer value is
    // looked up in the printer's data view by the name the plan folded (one the printer does not
    // hold is passed over as its read would leave it), found by its place in the plan's list.
    PrinterDataView* view = PrinterDataView::Of(printer);
    for (const LoadPlan::Step& step : plan.steps) {
      if (area != kAreaAll && step.area != area) continue;
      if (step.printer_value && view) {
        bool answered = false;
        const PRINTER_ENUM_VALUESW* value = view->FindListed(plan.printer_values, step.key, &answered);
        if (answered) {
          if (value) pass.PrinterValue(&rows[step.position], *value);
          continue;
        }
      }
      pass.Row(&rows[step.position]);
    }
  } else {
    for (int position = kFirstVisited; position < context->items->count; ++position)
      if (position < kFirstModelPosition || position > kLastModelPosition) pass.Row(&rows[position]);
  }
  if (pass.action) {
    ItemStoredAs group(pass.action, kActionGroup.name, kActionGroup.kind);
    pass.ReadIni(pass.action, true);
  }
  if (pass.specials) pass.NotReplayable();
  FinishLoad(printer, context, area, flags, pass.specials);
  return 1;
}

// Writes what `record` read into the items again, in the order the load wrote it.
void ReplayLoad(DriverContext* context, const StoredLoadRecord& record) {
  for (const StoredLoadRecord::Read& read : *record.reads) {
    ModelItem* item = &context->items->rows[read.position];
    if (read.action_group) {
      ItemStoredAs group(item, kActionGroup.name, kActionGroup.kind);
      ItemApplyStoredValue(context, item, read.value);
    } else {
      ItemApplyStoredValue(context, item, read.value);
    }
  }
}

}  // namespace

int PrnDataLoadItems(HANDLE printer, DriverContext* context, int area, std::uint32_t flags, void* sync_record) {
  return LoadItems(printer, context, area, flags, sync_record, nullptr);
}

namespace {

// The loads of the stored settings the contexts of this process made, shared between them: a
// context's first merge replays what another context of the printer read under the same stamp
// of the stores instead of reading them again. The stamp says the stores are as that load found
// them (any write since, by any handle or process, changes it); what the reads were depends
// besides only on the printer (its section), the area and INI use of the pass and the rows,
// which are the template's (fixed for the process) until an alternate pass gives a context rows
// of its own. A few printers' loads are kept; made on first use and freed at the library's
// detach, after its contexts are gone.
struct SharedLoad {
  std::u16string printer;
  int area = 0;
  bool uses_ini = false;
  SettingsStamp stamp;
  std::shared_ptr<const std::vector<StoredLoadRecord::Read>> reads;
};

struct SharedLoadTable {
  static constexpr std::size_t kLoads = 8;
  std::mutex lock;
  std::vector<SharedLoad> loads;  // oldest first
  // The work records of the contexts whose rows are their own.
  std::unordered_set<const UiWork*> own_rows;
};

LibraryOwned<SharedLoadTable> shared_loads;
// Set when a context could not be noted as having rows of its own.
std::atomic<bool> sharing_off{false};

// Whether the context's rows load as the template's rows do; under the table's lock.
bool HasTemplateRows(const SharedLoadTable& table, const DriverContext* context) {
  const DriverContext* t = ModelGetTemplate();
  return t && t->items && context->items->count == t->items->count && !table.own_rows.contains(context->work);
}

bool SameLoad(const SharedLoad& load, const std::u16string_view printer, int area, bool uses_ini) {
  return load.area == area && load.uses_ini == uses_ini && load.printer == printer;
}

// The reads another context made under `stamp`, or null.
std::shared_ptr<const std::vector<StoredLoadRecord::Read>> FindSharedLoad(DriverContext* context, int area,
                                                                          bool uses_ini, const SettingsStamp& stamp) {
  SharedLoadTable* table = shared_loads.Peek();
  if (!table || sharing_off.load(std::memory_order_acquire)) return nullptr;
  const std::u16string_view printer = ContextGetPrinterName(context);
  std::lock_guard hold(table->lock);
  if (!HasTemplateRows(*table, context)) return nullptr;
  for (const SharedLoad& load : table->loads)
    if (SameLoad(load, printer, area, uses_ini) && load.stamp == stamp) return load.reads;
  return nullptr;
}

void ShareLoad(DriverContext* context, const StoredLoadRecord& record) {
  if (sharing_off.load(std::memory_order_acquire)) return;
  SharedLoadTable* table = shared_loads.Get();
  if (!table) return;
  try {
    SharedLoad made{std::u16string(ContextGetPrinterName(context)), record.area, record.uses_ini, record.stamp,
                    record.reads};
    std::lock_guard hold(table->lock);
    if (!HasTemplateRows(*table, context)) return;
    std::erase_if(table->loads, [&](const SharedLoad& load) {
      return SameLoad(load, made.printer, made.area, made.uses_ini);
    });
    if (table->loads.size() == SharedLoadTable::kLoads) table->loads.erase(table->loads.begin());
    table->loads.push_back(std::move(made));
  } catch (const std::bad_alloc&) {
    // Not shared: another context reads the stores itself.
  }
}

}  // namespace

void SharedLoadsExcludeContext(const DriverContext* context) {
  SharedLoadTable* table = shared_loads.Get();
  bool noted = false;
  if (table) {
    std::lock_guard hold(table->lock);
    try {
      table->own_rows.insert(context->work);
      noted = true;
    } catch (const std::bad_alloc&) {
      table->loads.clear();
    }
  }
  // Unnoted, the context could take or give a load read under rows it no longer has: the process
  // shares none from then on.
  if (!noted) sharing_off.store(true, std::memory_order_release);
}

void SharedLoadsForgetContext(const DriverContext* context) {
  SharedLoadTable* table = shared_loads.Peek();
  if (!table || !context) return;
  std::lock_guard hold(table->lock);
  table->own_rows.erase(context->work);
}

void SharedLoadsFreeAll() { shared_loads.Free(); }

int PrnDataReloadSection(HANDLE printer, DriverContext* context, int area) {
  if (!context || !context->work || !context->items || !context->items->rows) return 1;
  // The stamp is taken before the stores are read, so a write that meets the load is seen as a
  // change by the next one. The load reads the settings INI and printer data, not the shared
  // bidirectional INI.
  SettingsStamp now = SettingsStampTake(context, StampFiles::kSettingsOnly);
  const bool uses_ini = UsesSettingsIni(context);
  const StoredLoadRecord* kept = context->work->stored_load;
  if (kept && kept->replayable && kept->stamp == now && kept->items == context->items && kept->area == area &&
      kept->uses_ini == uses_ini) {
    ReplayLoad(context, *kept);
    FinishLoad(printer, context, area, 0, 0);
    return 1;
  }
  PrnDataForgetLoad(context);
  if (!now.known) return LoadItems(printer, context, area, 0, nullptr, nullptr);
  auto* record = new (std::nothrow) StoredLoadRecord;
  if (!record) return LoadItems(printer, context, area, 0, nullptr, nullptr);
  record->stamp = now;
  record->items = context->items;
  record->area = area;
  if ((record->reads = FindSharedLoad(context, area, uses_ini, now))) {
    record->uses_ini = uses_ini;
    context->work->stored_load = record;
    ReplayLoad(context, *record);
    FinishLoad(printer, context, area, 0, 0);
    return 1;
  }
  const int loaded = LoadItems(printer, context, area, 0, nullptr, record);
  if (record->replayable) {
    try {
      record->reads = std::make_shared<const std::vector<StoredLoadRecord::Read>>(std::move(record->reading));
    } catch (const std::bad_alloc&) {
      record->replayable = false;
    }
  }
  if (record->replayable) {
    context->work->stored_load = record;
    ShareLoad(context, *record);
  } else {
    delete record;
  }
  return loaded;
}

void PrnDataForgetLoad(DriverContext* context) {
  if (!context || !context->work) return;
  delete context->work->stored_load;
  context->work->stored_load = nullptr;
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

int PrnDataSaveIniItem(HANDLE printer, DriverContext* context, ModelItem* item) {
  if (!context || !item || item->storage != 2) return 1;
  const std::uint32_t area = ItemArea(*item);
  if (area != 1 && area != 3) return 1;
  // The load reads the action word only through its first item, under the group's name.
  if (InActionGroup(item->id))
    return PrnDataSaveItemAs(printer, context, ItemFind(context, kActionGroup.first), kActionGroup.kind,
                             kActionGroup.name);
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
    if (plain == kSaveAlternate) {
      ContextOpenMemo::ItemStorageChanged(context);
      SharedLoadsExcludeContext(context);
      PrnDataForgetLoad(context);
    }
    const IniPath ini(context);
    // The settings INI is put in place once for the whole pass, however many of its keys change.
    IniWriteBatch batch;
    batch.Hold(ini.text);
    const bool changed_only = !forced && context->work->kind == 0 && area == 2 && context->work->saved_devmode;
    const bool connection_without_log =
        SysIsConnection(context) && ItemGetValue(context, item::zdmServerLogCode, nullptr) == 0;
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
      if ((id == item::zdmLogCodeUse || id == item::zdmLogCode) && connection_without_log) continue;
      // The chapter limits are the printer's, set in its settings by the package or an
      // administrator; the driver only reads them, and a context that never read them would
      // write its zero over them.
      if (id == item::wdmChapterMax || id == item::wdmChapterTrayMax) continue;
      if (changed_only && SameAsSaved(context, item)) continue;
      if (InActionGroup(id)) {
        if (id == kActionGroup.first) action = item;
        continue;
      }
      result &= PrnDataSaveItem(printer, context, item, ini.text);
    }
    if (action) result &= PrnDataSaveItemAs(printer, context, action, kActionGroup.kind, kActionGroup.name);
    ModulePassEvent pass{area, plain};
    ModuleBroadcastEvent(context, kEventItemsSaved, &pass);
    if (!batch.Commit()) result = 0;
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
