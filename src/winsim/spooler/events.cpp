// Printer events go to the printer driver's configuration library, as the spooler sends them.
#include "spooler/config_library.h"
#include "spooler/handle.h"
#include "winsim/printer_ui.h"

namespace winsim::spooler {

void SendPrinterEvent(const PrinterRecord& printer, const State& state, int event) {
  const DriverRecord* driver = const_cast<State&>(state).FindDriver(printer.driver, u"");
  if (!driver) return;
  ConfigLibrary library(*driver);
  auto on_event = library.Export<PFN_DrvPrinterEvent>("DrvPrinterEvent");
  if (!on_event) return;  // a driver without the export takes no events
  std::u16string name = printer.FullName();
  on_event(name.data(), event, 0, 0);
}

}  // namespace winsim::spooler
