// Release and destruction of a driver context.
#include "clients/page_services.h"
#include "context/context_open.h"
#include "context/context_parts.h"
#include "library/core_variant.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "context/record_copies.h"
#include "texts/strings.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "items/builtin_items.h"
#include "storage/font_tables.h"
#include "storage/item_persistence.h"
#include "storage/settings_stamp.h"
#include "storage/shared_loads.h"

namespace zema {
namespace {

void FreeItemTable(ItemTable* table) {
  if (!table) return;
  // Pooled sides lie in one block that starts at the first row's side, so a single free covers the
  // table; freeing row by row would pass pointers into the middle of that block.
  if (table->rows && ItemSidesArePooled(table)) {
    MemFree(table->rows[0].side);
  } else if (table->rows) {
    for (int i = 0; i < table->count; ++i) MemFree(table->rows[i].side);
  }
  MemFree(table->rows);
  MemFree(table);
}

void FreePageTable(PageTable* table) {
  if (!table) return;
  // With a pool, one block carries the controls of all pages; without it, each page's own array is
  // freed.
  if (UiControl* pool = PageControlPool(table)) {
    MemFree(pool);
  } else if (table->rows) {
    for (int i = 0; i < table->count; ++i) MemFree(table->rows[i].controls);
  }
  MemFree(table->rows);
  MemFree(table);
}

void FreeWork(DriverContext* context, CoreVariant variant) {
  UiWork* work = context->work;
  if (!work) return;
  for (auto& level : work->undo) MemFree(level);
  MemFree(work->pending_font_table);
  work->pending_font_table = nullptr;
  MemFree(work->preset_kept_values);
  work->preset_kept_values = nullptr;
  // Modules end while the work record still exists, because their rows hang off it.
  ModuleEndAll(context);
  if (variant == CoreVariant::Ui) PageDeleteBrushes(context);
  FreeDriverInfo2(work->driver_info2);
  FreeDriverInfo3(work->driver_info3);
  FreePrinterInfo2(work->printer_info2);
  MemFree(work);
  context->work = nullptr;
}

}  // namespace

void ContextDestroy(DriverContext* context, int mode) {
  if (!context) return;
  const CoreVariant variant = GetCoreVariant();
  if (UiWork* work = context->work) {
    // The saved copy's own font lists are reached through the block freed further down, so they go
    // first.
    DevmodeFreeSavedCopy(context);
    ContextFreeFreshState(context);
    PrnDataForgetLoad(context);
    SharedLoadsForgetContext(context);
    SettingsStampForget(context);
    BuiltinFreePassPlans(context);
    MemFree(work->saved_devmode);
    work->saved_devmode = nullptr;
    MemFree(work->model_default_devmode);
    work->model_default_devmode = nullptr;
    if (IsFeatureLevel(2)) {
      MemFree(work->lock_default_devmode);
      work->lock_default_devmode = nullptr;
    }
  }
  // Mode 1 (kReleaseKeepFonts) skips this and leaves the font tables allocated.
  if (mode == kReleaseCache || mode == kReleaseCache1 || mode == kReleaseDestroy) PrnDataFreeFontTables(context);
  if (variant != CoreVariant::Gr) ResFreeModules(context);
  FreeItemTable(context->items);
  // A rendering context shares the template's page table and must not free it.
  if (variant != CoreVariant::Gr) FreePageTable(context->pages);
  MemFree(context->record);
  MemFree(context->working_devmode);
  // FreeWork still passes the context to the module and brush clean-up, so the freed blocks are
  // nulled before it runs.
  context->items = nullptr;
  context->pages = nullptr;
  context->record = nullptr;
  context->working_devmode = nullptr;
  FreeWork(context, variant);
  MemFree(context);
}

void ContextRelease(DriverContext* context, int mode) {
  if (!context) return;
  // The store may answer a different context: releasing B with mode 4 can evict an older A, which
  // is then destroyed under B's mode while B stays cached. On null, nothing is destroyed.
  DriverContext* doomed = mode == kReleaseDestroy ? context : ContextCacheStore(context, mode);
  if (doomed) ContextDestroy(doomed, mode);
}

void ContextClose(DriverContext* context) { ContextRelease(context, kReleaseCache); }

void ContextCloseMode(DriverContext* context, int mode) { ContextRelease(context, mode); }

}  // namespace zema
