// The job-code services that open and close a session by themselves: availability, the driver
// information, the log code, and card authentication.
#include "clients/job_code_services.h"

#include <cstring>

#include "clients/job_code_client.h"
#include "clients/job_code_fields.h"
#include "clients/outside_clients.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/switches.h"
#include "modules/build_features.h"
#include "storage/paths.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr DWORD kFlagAuthenticationQuery = 2;
constexpr DWORD kFlagCardLogin = 3;
constexpr DWORD kFieldAuthenticationUserName = 9;
// Eight characters and the terminator.
constexpr int kLogCodeChars = 9;

bool HasVersion517(const JobCodeClientState* client) {
  return JobCodeHasSession(client) && client->version >= jobcode::kInterfaceVersion;
}

}  // namespace

// A null table is answered here, so callers can pass their table on unchecked.
DWORD JobCodeSetSessionFlags(const jobcode::Interface* table, jobcode::Session session, DWORD set, DWORD clear) {
  return table ? table->change_flags(session, set, clear) : ERROR_INVALID_HANDLE;
}

// Writes the caller's value only on success; after any other result it still holds what the caller
// put there.
DWORD JobCodeQueryAttribute(const jobcode::Interface* table, jobcode::Session session, DWORD attribute, DWORD* value) {
  if (!table || !value) return ERROR_INVALID_PARAMETER;
  DWORD answer = 0, written = 0;
  const DWORD result = table->query_attribute(session, attribute, 1, 4, &answer, sizeof answer, &written);
  // Only a 4-byte answer is an answer.
  if (result == 0 && written <= sizeof answer) *value = answer;
  // The library's own error comes first. With result 0, a reported length of 8 gives
  // kJobCodeLibraryFault, while 4 or less gives 0.
  return result != 0 ? result : written <= sizeof answer ? 0 : kJobCodeLibraryFault;
}

// Sets the query flag, reads the attribute and clears the flag again even when the read failed, so
// the session does not stay in query mode. A null table ends in 0, since both helpers check for
// it.
DWORD JobCodeGetAuthFlags(const jobcode::Interface* table, jobcode::Session session) {
  JobCodeSetSessionFlags(table, session, kFlagAuthenticationQuery, 0);
  DWORD value = 0;
  if (JobCodeQueryAttribute(table, session, jobcode::kAttributeAuthentication, &value) != 0) value = 0;
  JobCodeSetSessionFlags(table, session, 0, kFlagAuthenticationQuery);
  return value;
}

// Without a session of version 517 or later nothing is called and the answer is 0, the same number
// the library gives for success.
DWORD JobCodeChangeSessionFlags(DriverContext* context, DWORD set, DWORD clear) {
  JobCodeClientState* client = JobCodeClientOf(context);
  if (!HasVersion517(client)) return 0;
  return JobCodeSetSessionFlags(client->iface, client->session, set, clear);
}

// The 0 answered without a suitable session leaves the value unwritten, so a caller must preset
// it, as JobCodeIsCardAuthentication does.
DWORD JobCodeQuerySessionAttribute(DriverContext* context, DWORD attribute, DWORD* value) {
  JobCodeClientState* client = JobCodeClientOf(context);
  if (!HasVersion517(client)) return 0;
  return JobCodeQueryAttribute(client->iface, client->session, attribute, value);
}

bool JobCodeIsAvailable(DriverContext* context) {
  if (!ModelUsesCommonFeatures()) return true;
  JobCodeClientState* client = JobCodeClientOf(context);
  // A caller's own binding and session stay as they are.
  if (JobCodeHasSession(client)) return true;
  // Remembered before the bind, so that only a binding made for this probe is undone at the end.
  const bool was_bound = client && client->iface;
  if (JobCodeBind(client, context) != 0) return false;
  jobcode::Session session = 0;
  // The probe session stays in a local variable and is closed at once; the client record never
  // holds it.
  const bool available = client->iface->open_session(ContextGetServerPrinterName(context), &session) == 0 && session;
  if (session) client->iface->close_session(session);
  if (!was_bound) JobCodeUnbind(client, context);
  return available;
}

// The load must come first, because it fills the log-code items read below. If the use switch is
// 0, an item is missing or the text is empty, the user code stays as it was.
int JobCodeStoreLogCode(DriverContext* context) {
  if (!UserCodeLoadForJob(context)) return 1;
  if (!ItemGetValue(context, item::zdmLogCodeUse, nullptr)) return 1;
  ModelItem* log_code = ItemFind(context, item::zdmLogCode);
  ModelItem* user_code = ItemFind(context, item::zdmUserCode);
  if (!log_code || !user_code) return 1;
  char16_t text[kLogCodeChars] = {};
  ItemDescGetString(context, log_code, text, kLogCodeChars);
  if (!text[0]) return 1;
  ItemDescSetString(context, user_code, text);
  std::memset(text, 0, sizeof text);
  // The store call receives no text, only the context and the field choice, so the user-code item
  // has to be set before it.
  JobCodeStoreFields(context, kJobCodeUserCodeField);
  return 1;
}

// The driver information is stored whether or not a session can be had, and only that result is
// returned; the log code's outcome is dropped.
DWORD JobCodeRefreshDriverInfo(DriverContext* context) {
  if (!JobCodeIsAvailable(context)) {
    JobCodeClearProviderFlags(context);
    JobCodeStoreLogCode(context);
  }
  return JobCodeStoreFields(context, kJobCodeDriverInfoFields);
}

bool JobCodeIsCardAuthentication(DriverContext* context) {
  if (!ModelUsesCommonFeatures() || !IsFeatureLevel(0)) return false;
  JobCodeOpen(context);
  bool card = false;
  // The result of the open is not looked at: this check decides, and without a session the answer
  // stays false. The close below runs either way.
  if (HasVersion517(JobCodeClientOf(context))) {
    JobCodeChangeSessionFlags(context, kFlagAuthenticationQuery, 0);
    DWORD value = 0;
    if (JobCodeQuerySessionAttribute(context, jobcode::kAttributeAuthentication, &value) != 0) value = 0;
    JobCodeChangeSessionFlags(context, 0, kFlagAuthenticationQuery);
    // Other bits do not matter: 0x300 counts as card authentication, 0x200 does not.
    card = (value & jobcode::kCardAuthentication) != 0;
  }
  JobCodeClose(context);
  return card;
}

// Works on a client record of its own, since there is no context to hold one. Failures are silent:
// each simply skips the steps that depend on it.
void JobCodePrepareCardAuthentication(HANDLE printer) {
  if (!ModelUsesCommonFeatures() || !IsFeatureLevel(0)) return;
  auto* name = static_cast<char16_t*>(MemAllocZero(kPrinterNameChars * sizeof(char16_t)));
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  char16_t path[MAX_PATH] = {};
  JobCodeClientState client{};
  // The order of the tests matters: the bind needs the path, and the version is read only after
  // the bind has answered 0.
  if (name && info && PathDriverFileOf(printer, path, jobcode::kLibraryFileName) &&
      JobCodeBindFile(&client, path) == 0 && client.version >= jobcode::kInterfaceVersion) {
    PathGetInfoServerPrinterName(printer, name, kPrinterNameChars, info);
    jobcode::Session session = 0;
    if (client.iface->open_session(name, &session) == 0 && session) {
      if (JobCodeGetAuthFlags(client.iface, session) & jobcode::kCardAuthentication) {
        JobCodeSetSessionFlags(client.iface, session, kFlagCardLogin, 0);
        DWORD needed = 0;
        // Called for its effect inside the library: no buffer is passed, and both the result and
        // the length are ignored. It must stay between the two flag changes.
        client.iface->get_field(session, kFieldAuthenticationUserName, jobcode::kValueText, nullptr, 0, &needed);
        JobCodeSetSessionFlags(client.iface, session, 0, kFlagCardLogin);
      }
      client.iface->close_session(session);
    }
  }
  // Reached on every path, after any session has been closed through the table.
  JobCodeUnbind(&client, nullptr);
  MemFree(info);
  MemFree(name);
}

}  // namespace zema
