// The device sheet's devmode settings (the tab-only view, the printable area, the nearest
// standard size, the printout notice, ...) live in the devmode, not in the printer's data: the
// device sheet's own store of printer settings passes them over, so they are written into the
// printer's default devmode here.
#include "sheets/device_defaults.h"

#include <cstring>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "items/item_access.h"
#include "items/model_item.h"
#include "sheets/sheet_common.h"
#include "system/memory.h"
#include "system/services.h"
#include "tables/model_tables.h"

namespace zema::ui {
namespace {

constexpr std::uint32_t kDevmodeArea = 1;

// Each devmode setting a device-sheet page shows, from the sheet's working devmode into the
// devmode `target` (made the context's for the copy).
void CopyShownSettings(DriverContext* context, const PageTable& pages, std::uint8_t* target) {
  std::uint8_t* sheet = context->working_devmode;
  for (int i = 0; i < pages.count; ++i) {
    const UiPage& page = pages.rows[i];
    if (!SheetKeepsDevicePage(page)) continue;
    for (int c = 0; c < page.control_count; ++c) {
      const ModelItem* item = page.controls[c].item;
      if (!item || ItemArea(*item) != kDevmodeArea) continue;
      context->working_devmode = sheet;
      const ItemValue value = ItemGetValue(context, item->id, nullptr);
      context->working_devmode = target;
      ItemSetValue(context, item->id, value);
    }
  }
  context->working_devmode = sheet;
}

}  // namespace

bool SheetStoreDeviceDefaults(DriverContext* context) {
  const PageTable* pages = context ? ContextPages(context) : nullptr;
  if (!pages || !context->working_devmode) return false;
  // The stored default (or the model's when the printer has none) with the sheet's values in it:
  // the sheet's own environment bytes never become the printer's.
  std::uint8_t* stored = DevmodeCreateDefault(context, 0);
  if (!stored) return false;
  CopyShownSettings(context, *pages, stored);
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(context->printer, 2));
  bool written = false;
  if (info) {
    const bool same = info->pDevMode && info->pDevMode->dmSize + info->pDevMode->dmDriverExtra == DevmodeGetSize() &&
                      std::memcmp(info->pDevMode, stored, DevmodeGetSize()) == 0;
    info->pDevMode = reinterpret_cast<DEVMODEW*>(stored);
    written = same || SetPrinterW(context->printer, 2, reinterpret_cast<LPBYTE>(info), 0) != FALSE;
  }
  MemFree(info);
  MemFree(stored);
  return written;
}

}  // namespace zema::ui
