// The capability answers read through the printer handle without a context: duplex from the
// printer's data, the colour device and the locked N-up choices from its default devmode and
// lock bytes, the print rate from the driver INI.
#include "caps/printer_caps.h"

#include <algorithm>
#include <cstring>

#include "devmode/caps_lists.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/model_item.h"
#include "modules/build_features.h"
#include "storage/admin_locks.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "system/memory.h"
#include "system/services.h"
#include "tables/fixed_tables.h"
#include "winsim/spooler.h"

namespace zema::ui {
namespace {

constexpr std::uint8_t kLockDuplexForced = 0x20;
constexpr std::uint8_t kLockNupLocked = 0x08;
constexpr std::uint8_t kLockNupReleased = 0x10;
constexpr int kNupRows = 5;

std::uint32_t DevmodeBytes(const DEVMODEW* d) { return std::uint32_t{d->dmSize} + d->dmDriverExtra; }

}  // namespace

int CapsReadPrinterDevmode(HANDLE printer, std::uint8_t* buffer) {
  if (!buffer) return 0;
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  int copied = 0;
  if (info && info->pDevMode) {
    // The stored devmode is outside input: only the bytes it declares exist behind it.
    const std::uint32_t size = std::min(DevmodeBytes(info->pDevMode), kPrinterDevmodeBytes);
    std::memcpy(buffer, info->pDevMode, size);
    copied = 1;
  }
  MemFree(info);
  return copied;
}

std::int32_t CapsDuplex(HANDLE printer) {
  const ModelItem* item = ItemFind(nullptr, item::zdmSourceOptionTypeDuplex);
  if (!item || !item->value_name || !item->value_name[0]) return -1;
  std::uint32_t value = 0;
  DWORD read = 0;
  if (!PrnDataReadValue(printer, &value, sizeof value, item->value_name, &read) || read != sizeof value) return -1;
  if (value != 0) return 1;
  std::uint8_t lock = 0;
  PrnDataReadLockInfoBit(printer, &lock, item::zdmLock000InfoBitDefault);
  return IsFeatureLevel(2) && (lock & kLockDuplexForced) ? 1 : 0;
}

std::int32_t CapsColorDevice(HANDLE printer) {
  std::uint8_t devmode[kPrinterDevmodeBytes] = {};
  if (!CapsReadPrinterDevmode(printer, devmode)) return -1;
  std::uint8_t lock = 0;
  PrnDataReadLockInfoBit(printer, &lock, item::zdmLock001InfoBitColor);
  return DevmodeCapsIsColorDevice(lock, devmode);
}

std::int32_t CapsNup(HANDLE printer, std::uint8_t lock_byte, std::int32_t* out) {
  int count = 0;
  const NupRow* rows = ModelGetNupTable(&count);
  count = std::min(count, kNupRows);
  const bool locked = IsFeatureLevel(2) && (lock_byte & kLockNupLocked) && !(lock_byte & kLockNupReleased);
  if (!locked) {
    if (out)
      for (int i = 0; i < count; ++i) out[i] = rows[i].pages;
    return count;
  }
  // The administrator fixed the N-up: "one page" and the printer's own choice. The count is the
  // number of rows written, so a printer whose own choice is one page answers one entry, not two
  // with the second left unwritten.
  std::uint8_t devmode[kPrinterDevmodeBytes] = {};
  if (!CapsReadPrinterDevmode(printer, devmode)) return 0;
  const std::int32_t kind = DevmodeGetNUPPOSTKind(devmode);
  int listed = 0;
  for (int i = 0; i < count; ++i) {
    if (rows[i].kind != 0 && rows[i].kind != kind) continue;
    if (out) out[listed] = rows[i].pages;
    ++listed;
  }
  return listed;
}

std::int32_t CapsPrintRatePpm(HANDLE printer) {
  char16_t driver[MAX_PATH + 1] = {};
  char16_t ini[MAX_PATH] = {};
  PathGetHandleDriverName(printer, driver);
  if (!PathGetDriverIniOf(printer, ini) || !driver[0]) return 0;
  return static_cast<std::int32_t>(IniReadInt(driver, u"PPM", 0, ini));
}

std::int32_t CapsPersonality(char16_t* out) {
  if (out) {
    std::fill(out, out + kPersonalityChars, u'\0');
    std::memcpy(out, u"ZEMA", 4 * sizeof(char16_t));
  }
  return 1;
}

}  // namespace zema::ui
