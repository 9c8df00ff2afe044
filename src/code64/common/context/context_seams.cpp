#include "context/context_seams.h"

#include <cstring>

#include "context/context_basic.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/memory.h"
#include "context/sys_services.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "model/model_cache.h"

namespace zema {
namespace {

constexpr int kFontTablePointerItems[] = {10007, 10009, 10005};

}  // namespace

const ModelImage* ModelLoadImage(DriverContext* context) { return ModelCacheLoadImage(context); }

int PrnDataLoadForSheets(DriverContext*) { return 1; }

int PrnDataLoadItemAlt(DriverContext*, int) { return 0; }

void PrnDataFreeFontTables(DriverContext* context) {
  if (!context || !context->working_devmode) return;
  for (int item : kFontTablePointerItems) {
    std::uint8_t* slot = DevmodeGetItemPointerSlot(context->working_devmode, item);
    if (!slot) continue;
    void* table = nullptr;
    std::memcpy(&table, slot, sizeof(table));
    MemFree(table);
    std::memset(slot, 0, sizeof(table));
  }
}

void PresetCacheValues(DriverContext*, int) {}

}  // namespace zema
