// The terminal-server test of the driver package: answers 1 when the machine runs as a terminal
// server, which the machine profile records.
#include "winsim/export.h"
#include "winsim/machine.h"

extern "C" WINSIM_API int _IsTSE_WMICOM_ZEMA_Printer_Driver() {
  return winsim::CurrentProfile().terminal_server ? 1 : 0;
}
