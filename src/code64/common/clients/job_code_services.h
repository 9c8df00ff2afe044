// What the driver asks of the job-code library beyond single fields: whether a session can be
// had, the driver information published at installation, the log code stored as the user code,
// and card authentication (session flags 2 and 3 around attribute 9).
#pragma once

#include <cstdint>

#include "clients/job_code_interface.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// True when a session can be opened, or when the model does not use the common features.
bool JobCodeIsAvailable(DriverContext* context);
// Publishes the page-description language, driver version and display language; run by the
// installation and upgrade steps. Answers the store's result.
DWORD JobCodeRefreshDriverInfo(DriverContext* context);
// Without a library the loaded log code becomes the user code and is stored; answers 1.
int JobCodeStoreLogCode(DriverContext* context);

// Card authentication.
bool JobCodeIsCardAuthentication(DriverContext* context);
// At document start, with no context: lets the library prepare the card login of the printer.
void JobCodePrepareCardAuthentication(HANDLE printer);
// Attribute 9 inside a flag-2 bracket; 0 on failure.
DWORD JobCodeGetAuthFlags(const jobcode::Interface* table, jobcode::Session session);
DWORD JobCodeSetSessionFlags(const jobcode::Interface* table, jobcode::Session session, DWORD set, DWORD clear);
DWORD JobCodeChangeSessionFlags(DriverContext* context, DWORD set, DWORD clear);
DWORD JobCodeQueryAttribute(const jobcode::Interface* table, jobcode::Session session, DWORD attribute, DWORD* value);
DWORD JobCodeQuerySessionAttribute(DriverContext* context, DWORD attribute, DWORD* value);

}  // namespace zema
