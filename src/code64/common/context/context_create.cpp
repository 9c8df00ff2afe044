// Creation of a driver context: a deep copy of the template context filled with the printer's
// records, the model image, the working devmode and the work record, step by step.
#include <cstring>

#include "clients/install_secrets.h"
#include "clients/install_services.h"
#include "clients/outside_clients.h"
#include "context/context_basic.h"
#include "context/context_open.h"
#include "context/context_parts.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "context/model_record.h"
#include "context/open_memo.h"
#include "context/record_copies.h"
#include "devmode/devmode_merge.h"
#include "model/model_cache.h"
#include "texts/languages.h"
#include "system/services.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/item_persistence.h"
#include "storage/printer_data_view.h"
#include "items/item_ids.h"
#include "storage/store_watch.h"

namespace zema {
namespace {

// A4: the printer's default paper until its installation or the user's country sets another.
constexpr std::uint16_t kDefaultPaper = 9;

// The template's rows with a side block of this context each. The side blocks come in one pool
// (see ItemSidesArePooled); when the pool cannot be had, each row gets a block of its own. A
// table that cannot hold every row of the template is no table: null, and the open fails.
ItemTable* CopyItemTable(const ItemTable* source) {
  if (!source) return nullptr;
  auto* table = MemNew<ItemTable>();
  if (!table) return nullptr;
  *table = *source;
  table->rows = nullptr;
  const int count = source->count > 0 ? source->count : 0;
  if (count == 0) return table;
  // Every row and every pooled side is written below, so neither block is zeroed first; rows a
  // failed side leaves unused are zeroed at the end.
  table->rows = static_cast<ModelItem*>(MemAllocUnfilled(sizeof(ModelItem) * count));
  if (!table->rows) {
    // A header that claims rows with none behind it would be read past; the context gets no
    // item table instead.
    MemFree(table);
    return nullptr;
  }
  ItemSide* pool = static_cast<ItemSide*>(MemAllocUnfilled(sizeof(ItemSide) * count));
  for (int i = 0; i < count; ++i) {
    ItemSide* side = pool ? &pool[i] : MemNew<ItemSide>();
    if (!side) {
      // The rows before this one have their own blocks, which go with the table.
      for (int j = 0; j < i; ++j) MemFree(table->rows[j].side);
      MemFree(table->rows);
      MemFree(table);
      return nullptr;
    }
    const ModelItem& t = source->rows[i];
    ModelItem& row = table->rows[i];
    row = t;
    row.state = t.state & kItemStateFieldsMask;
    *side = t.side ? *t.side : ItemSide{};
    row.side = side;
    row.runtime_flags = 0;
  }
  return table;
}

// A page's controls as a copy takes them: none without an array.
int ControlsOf(const UiPage& page) { return page.control_count > 0 && page.controls ? page.control_count : 0; }

// Every page gets its own control array, never the template's. The arrays come in one pool (see
// PageControlPool); when the pool cannot be had, each page gets a block of its own, and a
// page whose block cannot be allocated has no controls. Both are filled from the template at
// once, so neither is zeroed first.
PageTable* CopyPageTable(const PageTable* source) {
  if (!source) return nullptr;
  auto* table = MemNew<PageTable>();
  if (!table) return nullptr;
  table->count = source->count;
  const int count = source->count > 0 ? source->count : 0;
  if (count == 0) return table;
  table->rows = static_cast<UiPage*>(MemAllocUnfilled(sizeof(UiPage) * count));
  if (!table->rows) {
    // A header that counts pages with none behind it would be read past: no table at all.
    MemFree(table);
    return nullptr;
  }
  std::memcpy(static_cast<void*>(table->rows), source->rows, sizeof(UiPage) * count);
  std::size_t total = 0;
  for (int i = 0; i < count; ++i) total += ControlsOf(table->rows[i]);
  UiControl* pool = total ? static_cast<UiControl*>(MemAllocUnfilled(sizeof(UiControl) * total)) : nullptr;
  UiControl* next = pool;
  for (int i = 0; i < count; ++i) {
    UiPage& page = table->rows[i];
    const int controls = ControlsOf(page);
    UiControl* copy = nullptr;
    if (controls && pool) {
      copy = next;
      next += controls;
    } else if (controls) {
      copy = static_cast<UiControl*>(MemAllocUnfilled(sizeof(UiControl) * controls));
    }
    if (copy) std::memcpy(static_cast<void*>(copy), page.controls, sizeof(UiControl) * controls);
    page.controls = copy;
    if (!copy) page.control_count = 0;
  }
  return table;
}

// Once after installation the printer's job-code settings reach the job-code store of the user
// who first opens the printer. The plain fields come from printer data; the secret ones were
// never copied there (storing their empty items would erase them) but sealed for this hand-over.
// A context the initialisation itself opens is not that user's: the hand-over waits.
void FirstInstallCheck(DriverContext* context) {
  const char16_t* ini = InstallGetSystemIniPath(context);
  const char16_t* section = ContextGetPrinterSection(context);
  if (GetInstallationFlag() == 1 || !InstallIsDrvInstSet(ini, section)) return;
  const std::uint32_t plain = JobCodePlainFields(kJobCodeInstallFields);
  JobCodeLoadItems(context, plain);
  JobCodeStoreFields(context, plain);
  InstallHandOverPresetSecrets(context);
  InstallSetDrvInstSet(ini, section, 0);
}

std::uint8_t* NewWorkingSizeBuffer() { return static_cast<std::uint8_t*>(MemAllocZero(DevmodeGetWorkSize())); }

}  // namespace

UiControl* PageControlPool(const PageTable* table) {
  if (!table || !table->rows) return nullptr;
  UiControl* first = nullptr;
  std::size_t total = 0;
  for (int i = 0; i < table->count; ++i) {
    if (!ControlsOf(table->rows[i])) continue;
    if (!first) first = table->rows[i].controls;
    total += static_cast<std::size_t>(table->rows[i].control_count);
  }
  return first && GlobalSize(first) == sizeof(UiControl) * total ? first : nullptr;
}

PageTable* ContextPages(const DriverContext* context) {
  if (!context) return nullptr;
  // The template is read-only and its pages are its own.
  if (context == ModelGetTemplate()) return context->pages;
  // The copy is the template's as it stands (the template never changes), so making it late
  // changes nothing a caller of a const context could see.
  auto* own = const_cast<DriverContext*>(context);
  if (!own->pages && GetCoreVariant() != CoreVariant::Gr) own->pages = CopyPageTable(ModelGetTemplate()->pages);
  return own->pages;
}

bool ItemSidesArePooled(const ItemTable* table) {
  if (!table || !table->rows || table->count <= 1) return false;
  ItemSide* first = table->rows[0].side;
  return first && GlobalSize(first) == sizeof(ItemSide) * static_cast<std::size_t>(table->count);
}

DriverContext* ContextCreate(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class,
                             std::uint32_t match, const PRINTER_INFO_2W* printer_info, const DRIVER_INFO_2W* driver2,
                             const DRIVER_INFO_3W* driver3) {
  if (GetInstallationFlag() == 1) caller_class += kClassInstalling;
  // The open's reads, the printer's record first, are one batch of the system's.
  const StoreReadBatchScope reads;
  // Read before any store is: a context made now holds the stores as they were then, and the
  // cache hands it on only while no store was written since.
  ULONGLONG opened_count = 0;
  const bool counted = StoreWatchLook(&opened_count);
  PRINTER_INFO_2W* fetched = printer_info ? nullptr : static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  const PRINTER_INFO_2W* info = printer_info ? printer_info : fetched;
  if (caller_class == kClassRenderingAsPassed) caller_class = kClassRendering;

  if (DriverContext* reused =
          ContextCacheLookup(printer, printer2, mode, caller_class, match, info, counted ? &opened_count : nullptr)) {
    MemFree(fetched);
    return reused;
  }

  const DriverContext& t = *ModelGetTemplate();
  auto* context = MemNew<DriverContext>();
  if (!context) {
    MemFree(fetched);
    return nullptr;
  }
  // What this open works out once (the printer's record, its driver folder, the resource
  // libraries that are missing), and the printer's data read from one view of it.
  ContextOpenMemo memo(context);
  memo.printer_record = fetched;
  memo.watch_counted = counted;
  memo.watch_generation = opened_count;
  // Named only by the handle's own record: a record the caller gave may be of another printer.
  PrinterDataView printer_data(printer, fetched ? fetched->pPrinterName : nullptr);
  *context = t;
  context->printer = printer;
  context->printer2 = printer2;
  context->items = CopyItemTable(t.items);
  memo.items_as_copied = context->items;
  // The rendering library keeps pointing at the template's pages; it shows none. Others copy
  // them at their first use (ContextPages).
  context->pages = GetCoreVariant() == CoreVariant::Gr ? t.pages : nullptr;
  context->record = MemNew<ModelRecord>();
  if (context->record && t.record) *context->record = *t.record;
  context->working_devmode = nullptr;
  context->image = nullptr;
  context->language_library = nullptr;
  context->common_library = nullptr;
  context->work = MemNew<UiWork>();
  // A context without its item table is no context: every item would read as missing.
  if (!context->work || (t.items && !context->items)) {
    ContextRelease(context, kReleaseDestroy);
    MemFree(fetched);
    return nullptr;
  }
  UiWork* work = context->work;
  work->def_paper = kDefaultPaper;

  ContextTakePrinterInfo(info, context);
  if (driver2 && driver3) {
    work->driver_info2 = CopyDriverInfo2(driver2);
    work->driver_info3 = CopyDriverInfo3(driver3);
  }
  if (printer_info) work->printer_info2 = CopyPrinterInfo2(printer_info);
  // The undo levels get their buffers at their first use (see DevmodePushUndo).

  const int kind = static_cast<int>(mode & kContextKindMask);
  work->settings_lock = (mode & kModeNoSettingsLock) ? 0 : 1;
  work->admin_check = (mode & kModeNoAdminCheck) ? 0 : 1;
  work->kind = static_cast<std::uint16_t>(kind);
  work->caller_class = caller_class;

  if (kind == 0 || kind == 1 || kind == 3) ContextGetDriverName(context);
  const ModelListEntry* entry = ModelFindByName(context, work->driver_name);
  work->model_option_bits = entry ? entry->option_bits : 0;
  if (kind == 1)
    ResGetDriverLanguageCode(context, work->language_code);
  else
    ResGetHelpLanguageCode(context, work->language_code);

  work->saved_devmode = NewWorkingSizeBuffer();
  if (IsFeatureLevel(2)) work->lock_default_devmode = NewWorkingSizeBuffer();
  ModuleStartAll(context);

  if (kind <= 3) {
    context->image = ModelCacheLoadImage(context);
    if (!context->image) {
      context->working_devmode = nullptr;
      ContextRelease(context, kReleaseDestroy);
      MemFree(fetched);
      return nullptr;
    }
    context->working_devmode = DevmodeCreateDefault(context, kind);
    if (!context->working_devmode) {
      ContextRelease(context, kReleaseDestroy);
      MemFree(fetched);
      return nullptr;
    }
    if (kind == 0 || (mode & kModeLoadStoredSettings)) PrnDataLoadForSheets(context);
    if (kind == 0 && GetCoreVariant() == CoreVariant::Ui) FirstInstallCheck(context);
    DevmodeMakeSavedCopy(context);
    ContextKeepFreshState(context, counted ? &opened_count : nullptr);
  }
  MemFree(fetched);
  return context;
}

DriverContext* ContextOpen(HANDLE printer, HANDLE printer2, std::uint32_t caller_class) {
  return ContextCreate(printer, printer2, 0, caller_class, 0, nullptr, nullptr, nullptr);
}

DriverContext* ContextOpenMode(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class) {
  return ContextCreate(printer, printer2, mode, caller_class, 0, nullptr, nullptr, nullptr);
}

DriverContext* ContextOpenWithInfo(HANDLE printer, HANDLE printer2, std::uint32_t caller_class,
                                   const PRINTER_INFO_2W* printer_info, const DRIVER_INFO_2W* driver2,
                                   const DRIVER_INFO_3W* driver3) {
  return ContextCreate(printer, printer2, 0, caller_class, 0, printer_info, driver2, driver3);
}

DriverContext* ContextOpenModeWithInfo(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class,
                                       const PRINTER_INFO_2W* printer_info, const DRIVER_INFO_2W* driver2,
                                       const DRIVER_INFO_3W* driver3) {
  return ContextCreate(printer, printer2, mode, caller_class, 0, printer_info, driver2, driver3);
}

DriverContext* ContextOpenMatchWithInfo(HANDLE printer, HANDLE printer2, std::uint32_t caller_class, std::uint32_t match,
                                        const PRINTER_INFO_2W* printer_info, const DRIVER_INFO_2W* driver2,
                                        const DRIVER_INFO_3W* driver3) {
  return ContextCreate(printer, printer2, 0, caller_class, match, printer_info, driver2, driver3);
}

DriverContext* ContextOpenMatch(HANDLE printer, HANDLE printer2, std::uint32_t mode, std::uint32_t caller_class,
                                std::uint32_t match, const PRINTER_INFO_2W* printer_info) {
  return ContextCreate(printer, printer2, mode, caller_class, match, printer_info, nullptr, nullptr);
}

}  // namespace zema
