// Printer events go to the printer driver's configuration library (its DrvPrinterEvent export).
#include "spooler/handle.h"

namespace winsim::spooler {

void SendPrinterEvent(const PrinterRecord& printer, const State& state, int event) {
  // Loading the configuration library needs the module loader; until a printer's driver is a
  // library this machine can load, an event has nobody to go to.
  (void)printer;
  (void)state;
  (void)event;
}

}  // namespace winsim::spooler
