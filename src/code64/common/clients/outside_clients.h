// The services of the outside-component clients that the settings core calls: printer
// information, the print-server configuration sync, the job-code client, plug-ins and user codes.
// The bidirectional and job-code clients have headers of their own; each body here is what a
// machine without that component answers (no print-server service, no plug-ins).
#pragma once

#include <cstdint>

#include "clients/bidi_client.h"
#include "clients/job_code_client.h"
#include "clients/job_code_fields.h"
#include "clients/job_code_services.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Printer information: clients/bidi_client.h.

// Print-server configuration sync. Its state: 1 while the settings come from the server.
int ServerSyncGetState(DriverContext* context);
int ServerSyncRunVariant0(DriverContext* context);
int ServerSyncRunVariant7(DriverContext* context);
int ServerSyncIsServerType17(HANDLE printer, const char16_t* printer_name);
int ServerSyncCopyPrinterData(HANDLE printer, const char16_t* value_name, DWORD* type, BYTE* buffer,
                              DWORD expected_size, DWORD* size, DWORD write_type, void* sync_record);

// Job-code client: clients/job_code_client.h, job_code_fields.h and job_code_services.h.

// Plug-ins (clients/plugin_ui_controls.cpp; discovery in clients/plugin_registry.h).
bool PluginIsTabPageListed(DriverContext* context);
bool PluginFindTabPagePath(DriverContext* context, char* path);
void PluginQueryUiControls(DriverContext* context);

// User codes (clients/user_code.cpp). The first three do nothing unless the model keeps user
// codes (`ModelUsesUserCodeStore`); the query answers 1 when the provider supplied an answer.
int UserCodeLoad(DriverContext* context);
int UserCodeQueryProvider(DriverContext* context);
int UserCodeSave(DriverContext* context);
// The user code the job-code client stores: 0 for a printer connection; else 1 with the log-code
// items from printer data when the print server sets them ("ServerUse"), or from the INI.
int UserCodeLoadForJob(DriverContext* context);

}  // namespace zema
