// The spooler runs a driver's calls for a client as that client; RevertToPrinterSelf switches the
// thread to the spooler's own identity and ImpersonatePrinterClient back. Nothing is enforced on
// this machine, but the switch is recorded so tests can check that the driver undoes it.
#include "internal/handles.h"
#include "winsim/errors.h"
#include "winsim/handles.h"
#include "winsim/spooler.h"
#include "winsim/testing_spooler.h"

namespace winsim::spooler {
namespace {

thread_local bool t_as_self = false;

struct ClientToken : internal::KernelObject {
  internal::ObjectKind Kind() const override { return internal::ObjectKind::Token; }
};

}  // namespace
}  // namespace winsim::spooler

WINSIM_API HANDLE WINAPI RevertToPrinterSelf(void) {
  winsim::spooler::t_as_self = true;
  return winsim::internal::InsertHandle(std::make_shared<winsim::spooler::ClientToken>());
}

WINSIM_API BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken) {
  if (!winsim::internal::LookupHandleAs<winsim::spooler::ClientToken>(hToken)) return FALSE;
  CloseHandle(hToken);  // the token is consumed by the switch back
  winsim::spooler::t_as_self = false;
  return TRUE;
}

namespace winsim::testing {
bool ThreadRunsAsSpooler() { return spooler::t_as_self; }
}  // namespace winsim::testing
