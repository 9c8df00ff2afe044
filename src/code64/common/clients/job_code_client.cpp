// The job-code client: binding, negotiation, the session and the operation dispatcher.
#include "clients/job_code_client.h"

#include <cstring>

#include "clients/export_as.h"
#include "clients/job_code_fields.h"
#include "clients/job_code_interface.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "library/switches.h"
#include "modules/build_features.h"
#include "storage/paths.h"

namespace zema {
namespace {

// The versions offered, in order, ending with 0.
constexpr WORD kVersionList[] = {jobcode::kInterfaceVersion, 0};

// A table the driver can call: at least the size of version 517's, every slot filled.
bool JobCodeTableIsSound(const jobcode::Interface* table) {
  // The size is tested first because the slots below may be read only in a table at least this
  // large. A larger table passes.
  if (!table || table->size < sizeof(jobcode::Interface)) return false;
  return table->open_session && table->close_session && table->get_field && table->set_field && table->delete_field &&
         table->set_property && table->change_flags && table->query_attribute && table->field_attributes;
}

}  // namespace

JobCodeClientState* JobCodeClientOf(DriverContext* context) {
  return context && context->work ? &context->work->job_code : nullptr;
}

bool JobCodeHasSession(const JobCodeClientState* client) { return client && client->iface && client->session; }

// Leaves the client either fully bound or without module and table: every failure after the load
// goes through JobCodeUnbind. A client that has a module but no table skips the load and goes on
// with the export lookup.
DWORD JobCodeBindFile(JobCodeClientState* client, const char16_t* path) {
  if (!client) return ERROR_INVALID_PARAMETER;
  // Bound already: the table in hand stays, so no table of the library is ever left undisposed.
  if (client->module && client->iface) return 0;
  if (!client->module) {
    // JobCodeUnbind does not reset the session, so a leftover handle is cleared here. Otherwise
    // JobCodeOpenSession would take it for an open session of the newly loaded library.
    std::memset(client, 0, sizeof(*client));
    // Only a full path into the driver folder: never a search of the other library folders.
    if (!path || !*path) return ERROR_MOD_NOT_FOUND;
    client->module = LoadLibraryW(path);
    if (!client->module) return GetLastError();
  }
  client->get_interface = GetProcAddress(client->module, jobcode::kGetInterfaceName);
  client->dispose_interface = GetProcAddress(client->module, jobcode::kDisposeInterfaceName);
  if (!client->get_interface || !client->dispose_interface) {
    // The error is taken before unbinding, which calls FreeLibrary and could replace it. A zero
    // error is turned into ERROR_PROC_NOT_FOUND below, because 0 would tell the caller that the
    // binding succeeded.
    const DWORD error = GetLastError();
    JobCodeUnbind(client, nullptr);
    return error ? error : ERROR_PROC_NOT_FOUND;
  }
  const auto get_interface = ExportAs<jobcode::GetInterfaceFn>(client->get_interface);
  DWORD result = ERROR_NOT_SUPPORTED;
  // The first accepted version wins and stays in client->version, which JobCodeWriteField tests
  // later. If none is accepted, the result of the last attempt is returned.
  for (const WORD* version = kVersionList; *version; ++version) {
    client->version = *version;
    void* table = nullptr;
    result = get_interface(*version, &table);
    client->iface = static_cast<jobcode::Interface*>(table);
    if (result == 0) break;
  }
  // An accepted version whose table the driver cannot call counts as a missing library.
  if (result == 0 && !JobCodeTableIsSound(client->iface)) result = kJobCodeLibraryFault;
  // A rejected table is still in client->iface at this point, so JobCodeUnbind hands it back to
  // the library before unloading.
  if (result != 0) JobCodeUnbind(client, nullptr);
  return result;
}

DWORD JobCodeBind(JobCodeClientState* client, DriverContext* context) {
  if (!client) return ERROR_INVALID_PARAMETER;
  // The path is needed only for loading; with a module in hand JobCodeBindFile does not look at
  // it.
  const char16_t* path = client->module ? nullptr : PathDriverFile(context, jobcode::kLibraryFileName);
  return JobCodeBindFile(client, path);
}

int JobCodeUnbind(JobCodeClientState* client, DriverContext*) {
  if (!client) return 0;
  // The table must be disposed of while the library is still loaded, so this comes before
  // FreeLibrary. An open session is not closed here: JobCodeCloseSession has to run first, since
  // it needs the table.
  if (client->get_interface && client->dispose_interface && client->iface)
    ExportAs<jobcode::DisposeInterfaceFn>(client->dispose_interface)(client->iface);
  client->get_interface = nullptr;
  client->dispose_interface = nullptr;
  client->iface = nullptr;
  if (client->module) {
    FreeLibrary(client->module);
    client->module = nullptr;
  }
  return 0;
}

DWORD JobCodeOpenSession(DriverContext* context) {
  JobCodeClientState* client = JobCodeClientOf(context);
  if (!client || !client->iface) return ERROR_INVALID_HANDLE;
  if (client->session) return 0;
  jobcode::Session session = 0;
  const DWORD result = client->iface->open_session(ContextGetServerPrinterName(context), &session);
  // A zero handle means "no session" throughout the client, so success with a zero handle is
  // reported as a fault and nothing is stored.
  if (result == 0 && !session) return kJobCodeLibraryFault;
  if (result == 0) client->session = session;
  return result;
}

DWORD JobCodeCloseSession(DriverContext* context) {
  JobCodeClientState* client = JobCodeClientOf(context);
  if (!client || !client->session) return 0;
  const DWORD result = client->iface ? client->iface->close_session(client->session) : 0;
  // The handle is forgotten even when the library reports a failed close, so the next open asks
  // for a new session.
  client->session = 0;
  return result;
}

DWORD JobCodeDropLibrary(DriverContext* context) {
  // The session is closed first, while the table can still be called. Afterwards any reference to
  // the table that a caller holds is dead, so the caller must return at once; JobCodeHasSession is
  // false and the remaining fields of a walk do nothing.
  JobCodeCloseSession(context);
  JobCodeUnbind(JobCodeClientOf(context), context);
  return kJobCodeLibraryFault;
}

namespace {

// The results of the single fields are dropped, so one failing field does not stop the ones after
// it. Any code other than kJobCodeRead is passed on as the write mode.
void WalkFields(DriverContext* context, std::uint32_t code, std::uint32_t mask) {
  for (const JobCodeField& row : kJobCodeFieldTable) {
    if (!(mask & row.mask)) continue;
    if (code == kJobCodeRead)
      JobCodeReadField(context, row.field);
    else
      JobCodeWriteField(context, row.field, code);
  }
}

}  // namespace

DWORD JobCodeDispatch(DriverContext* context, std::uint32_t code, std::uint32_t mask) {
  // At another feature level the install mask 0x789E becomes 0x409E: fields 9, 10 and 11 drop out.
  if (!IsFeatureLevel(0)) mask &= ~kJobCodeAuthenticationFields;
  JobCodeClientState* client = JobCodeClientOf(context);
  switch (code) {
    // These three expect a session opened earlier with kJobCodeOpenOp. Without one each field does
    // nothing, and the answer is 0 either way.
    case kJobCodeRead:
    case kJobCodeWrite:
    case kJobCodeErase:
      WalkFields(context, code, mask);
      return 0;
    // If the session cannot be opened, the library stays bound until kJobCodeCloseOp; another open
    // reuses the table.
    case kJobCodeOpenOp: {
      const DWORD bound = JobCodeBind(client, context);
      return bound ? bound : JobCodeOpenSession(context);
    }
    case kJobCodeCloseOp:
      JobCodeCloseSession(context);
      JobCodeUnbind(client, context);
      return 0;
    case kJobCodeClearProviderOp:
      ContextSetProviderUserCodeOff(context);
      ContextSetProviderUserCode2Off(context);
      return 0;
    case kJobCodeFetch:
    case kJobCodeStore: {
      const DWORD bound = JobCodeBind(client, context);
      if (bound) return bound;
      const DWORD session = JobCodeOpenSession(context);
      // The answer of the whole operation is the result of opening the session, not that of the
      // fields. A fetch walks the fields as a read, a store passes its own code as the write mode.
      if (session == 0) WalkFields(context, code == kJobCodeFetch ? kJobCodeRead : kJobCodeStore, mask);
      JobCodeCloseSession(context);
      JobCodeUnbind(client, context);
      // The provider flags are cleared after a fetch even when no session could be opened, but not
      // when the binding failed, which returned above.
      if (code == kJobCodeFetch) JobCodeDispatch(context, kJobCodeClearProviderOp, 0);
      return session;
    }
    default:
      return 0;
  }
}

namespace {

// The model test sits here and not in JobCodeDispatch, so a direct call of the dispatcher runs
// without it.
DWORD RunJobCode(DriverContext* context, std::uint32_t code, std::uint32_t mask) {
  if (!ModelUsesCommonFeatures()) return 0;
  return JobCodeDispatch(context, code, mask);
}

}  // namespace

DWORD JobCodeOpen(DriverContext* context) { return RunJobCode(context, kJobCodeOpenOp, 0); }
int JobCodeClose(DriverContext* context) { return static_cast<int>(RunJobCode(context, kJobCodeCloseOp, 0)); }
int JobCodeReadFields(DriverContext* context, std::uint32_t mask) {
  return static_cast<int>(RunJobCode(context, kJobCodeRead, mask));
}
int JobCodeWriteFields(DriverContext* context, std::uint32_t mask) {
  return static_cast<int>(RunJobCode(context, kJobCodeWrite, mask));
}
int JobCodeEraseFields(DriverContext* context, std::uint32_t mask) {
  return static_cast<int>(RunJobCode(context, kJobCodeErase, mask));
}
DWORD JobCodeFetchFields(DriverContext* context, std::uint32_t mask) { return RunJobCode(context, kJobCodeFetch, mask); }
DWORD JobCodeStoreFields(DriverContext* context, std::uint32_t mask) { return RunJobCode(context, kJobCodeStore, mask); }
int JobCodeClearProviderFlags(DriverContext* context) {
  return static_cast<int>(RunJobCode(context, kJobCodeClearProviderOp, 0));
}

}  // namespace zema
