// The printer's stored default devmode as the starting point of a context's settings. Only the
// public and private part (DevmodeGetSize bytes) is ever copied: the further areas, with the
// in-process pointer slots, are the context's own.
#include <cstring>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "context/open_memo.h"
#include "system/services.h"
#include "devmode/byte_fields.h"
#include "devmode/private_devmode.h"
#include "storage/printer_data.h"
#include "devmode/devmode_convert.h"
#include "devmode/public_layout.h"

namespace zema {

const PRINTER_INFO_2W* DevmodeGetPrinterRecord(DriverContext* context, PRINTER_INFO_2W** fetched) {
  *fetched = nullptr;
  if (!context) return nullptr;
  if (context->work && context->work->printer_info2) return context->work->printer_info2;
  if (const ContextOpenMemo* memo = ContextOpenMemo::Of(context); memo && memo->printer_record)
    return memo->printer_record;
  return *fetched = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(context->printer, 2));
}

bool DevmodeCopyPrinterDefault(DriverContext* context) {
  if (!context || !context->working_devmode) return false;
  PRINTER_INFO_2W* fetched = nullptr;
  const PRINTER_INFO_2W* info = DevmodeGetPrinterRecord(context, &fetched);
  const auto* stored = info ? reinterpret_cast<const std::uint8_t*>(info->pDevMode) : nullptr;
  const bool usable = stored && DevmodeGetSpecVersion(stored) != 0 &&
                      ReadU16(stored, kDmSizeOffset) == DevmodeGetPublicSize() &&
                      ReadU16(stored, dm::kDriverExtra) == DevmodeGetPrivateSize();
  if (usable) std::memcpy(context->working_devmode, stored, DevmodeGetSize());
  MemFree(fetched);
  return usable;
}

bool DevmodeLoadPrinterDefault(DriverContext* context) {
  return DevmodeCopyPrinterDefault(context) && DevmodeIsSameModelAndSize(context->working_devmode);
}

bool DevmodeHasPrinterDefault(HANDLE printer) {
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  const bool has = info && info->pDevMode;
  MemFree(info);
  return has;
}

}  // namespace zema
