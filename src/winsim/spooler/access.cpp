// Rights on printers and on the print server. Generic rights and MAXIMUM_ALLOWED map as the
// spooler maps them; what a caller holds follows the default security of a printer and of the
// server: administrators hold every right, everyone else may use a printer, enumerate the server
// and read their security.
#include "spooler/handle.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/security.h"

namespace winsim::spooler {
namespace {

GENERIC_MAPPING Mapping(bool server) {
  return server ? GENERIC_MAPPING{SERVER_READ, SERVER_WRITE, SERVER_EXECUTE, SERVER_ALL_ACCESS}
                : GENERIC_MAPPING{PRINTER_READ, PRINTER_WRITE, PRINTER_EXECUTE, PRINTER_ALL_ACCESS};
}

ACCESS_MASK Held(bool server) {
  if (CurrentProfile().administrator) return server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
  return server ? SERVER_READ : PRINTER_READ;
}

}  // namespace

bool GrantAccess(bool server, ACCESS_MASK desired, ACCESS_MASK& granted) {
  GENERIC_MAPPING mapping = Mapping(server);
  ACCESS_MASK wanted = desired & ~MAXIMUM_ALLOWED;
  MapGenericMask(&wanted, &mapping);
  const ACCESS_MASK held = Held(server);
  if ((wanted & held) != wanted) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  granted = (desired & MAXIMUM_ALLOWED) ? held : wanted;
  // A printer handle always allows use; administer brings use with it.
  if (!server) granted |= PRINTER_ACCESS_USE;
  return true;
}

bool HasAccess(const PrinterHandle& handle, ACCESS_MASK right) {
  if ((handle.access & right) == right) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

bool CallerIsAdministrator() {
  if (CurrentProfile().administrator) return true;
  SetLastError(ERROR_ACCESS_DENIED);
  return false;
}

}  // namespace winsim::spooler
