/*
 * Asks the system services for a context's terminal-server and administrator flags and stores them
 * in it.
 */
#include "context/env_flags_seam.h"

#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/sys_services.h"

namespace zema {

void ContextInitEnvFlags(DriverContext* context) {
  if (!context) return;
  const DRIVER_INFO_3W* driver = context->work ? context->work->driver_info3 : nullptr;
  // Without a driver path, the form that takes only the printer answers.
  ContextSetTerminalServer(context, driver && driver->pDriverPath ? SysIsTerminalServerFor(context->printer, driver->pDriverPath)
                                                                  : SysIsTerminalServer(context->printer));
  ContextSetAdministrator(context, SysIsAdminForContext(context));
}

}  // namespace zema
