// Printer events go to the printer driver's configuration library, as the spooler sends them.
#include <algorithm>

#include "spooler/config_library.h"
#include "spooler/handle.h"
#include "winsim/printer_ui.h"

namespace winsim::spooler {

std::optional<DriverTarget> TargetOf(const PrinterRecord& printer, const State& state) {
  const DriverRecord* driver = state.FindDriver(printer.driver, u"");
  if (!driver) return std::nullopt;
  return DriverTarget{printer.FullName(), *driver};
}

void SendPrinterEvent(const DriverTarget& target, int event) {
  ConfigLibrary library(target.driver);
  auto on_event = library.Export<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  if (!on_event) return;  // a driver without the export takes no events
  std::u16string name = target.printer;
  on_event(name.data(), event, 0, 0);
}

std::vector<BYTE> DriverDefaultDevmode(const DriverTarget& target) {
  ConfigLibrary library(target.driver);
  auto convert = library.Export<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  if (!convert) return {};
  std::u16string name = target.printer;
  // The size first: the driver answers FALSE with ERROR_INSUFFICIENT_BUFFER and the size it needs.
  LONG needed = 0;
  if (convert(name.data(), nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT) || needed < static_cast<LONG>(sizeof(DEVMODEW)) ||
      needed > 0x10000)
    return {};
  std::vector<BYTE> devmode(static_cast<size_t>(needed));
  LONG size = needed;
  if (!convert(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(devmode.data()), &size, CDM_DRIVER_DEFAULT)) return {};
  devmode.resize(static_cast<size_t>(std::min(size, needed)));
  return devmode;
}

size_t LargestDevmodeOf(const DriverTarget& target) {
  const DWORD error = GetLastError();
  ConfigLibrary library(target.driver);
  auto convert = library.Export<PFN_DrvConvertDevMode>("DrvConvertDevMode");
  std::u16string name = target.printer;
  LONG needed = 0;
  const bool told = convert && !convert(name.data(), nullptr, nullptr, &needed, CDM_DRIVER_DEFAULT) &&
                    needed >= static_cast<LONG>(offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) &&
                    static_cast<size_t>(needed) <= kLargestDevmode;
  // The question is the spooler's own: the caller's last error stays as the caller's call leaves it.
  SetLastError(error);
  return told ? static_cast<size_t>(needed) : kLargestDevmode;
}

}  // namespace winsim::spooler
