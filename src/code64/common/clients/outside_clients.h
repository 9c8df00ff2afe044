// The services of the outside-component clients that the settings core calls: printer
// information, the print-server configuration sync, the job-code client, plug-ins and user codes.
// The bidirectional, job-code and sync clients have headers of their own.
#pragma once

#include <cstdint>

#include "clients/bidi_client.h"
#include "clients/job_code_client.h"
#include "clients/job_code_fields.h"
#include "clients/job_code_services.h"
#include "clients/server_sync.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Printer information: clients/bidi_client.h.

// Print-server configuration sync: clients/server_sync.h.

// Job-code client: clients/job_code_client.h, job_code_fields.h and job_code_services.h.

// Plug-ins (clients/plugin_ui_controls.cpp; discovery in clients/plugin_registry.h).
bool PluginIsTabPageListed(DriverContext* context);
bool PluginFindTabPagePath(DriverContext* context, char* path);
void PluginQueryUiControls(DriverContext* context);
// The printer-data value "ZCapability" (REG_DWORD) that tells the plug-ins what the installed
// printer offers; written at installation when the plug-ins are built in.
bool PluginSetCapability(DriverContext* context, DWORD value);

// User codes (clients/user_code.cpp). The set-up at printer installation settles the user-code
// INI; like the next three it does nothing (and answers 1) unless the model keeps user codes.
int UserCodeInitialise(DriverContext* context);
// The first three do nothing unless the model keeps user
// codes (`ModelUsesUserCodeStore`); the query answers 1 when the provider supplied an answer.
int UserCodeLoad(DriverContext* context);
int UserCodeQueryProvider(DriverContext* context);
int UserCodeSave(DriverContext* context);
// The user code the job-code client stores: 0 for a printer connection; else 1 with the log-code
// items from printer data when the print server sets them ("ServerUse"), or from the INI.
int UserCodeLoadForJob(DriverContext* context);

}  // namespace zema
