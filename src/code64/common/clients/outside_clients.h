// The services of the outside-component clients that the settings core calls: printer
// information, the print-server configuration sync, the job-code client, plug-ins and user codes.
// Each body here is what a machine without that component answers (no bidirectional library,
// no print-server service, no job-code library, no plug-ins); the client work replaces them.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Printer information.
int BidiUpdateSilent(DriverContext* context);
int BidiCanWriteFlag(DriverContext* context);
bool BidiIniGetFlag(DriverContext* context);
int BidiIniImportSection(DriverContext* context);
int BidiIniDeleteSection(DriverContext* context);
void BidiIniCreateFile(DriverContext* context);

// Print-server configuration sync.
int ServerSyncRunVariant0(DriverContext* context);
int ServerSyncRunVariant7(DriverContext* context);
int ServerSyncIsServerType17(HANDLE printer, const char16_t* printer_name);
int ServerSyncCopyPrinterData(HANDLE printer, const char16_t* value_name, DWORD* type, BYTE* buffer,
                              DWORD expected_size, DWORD* size, DWORD write_type, void* sync_record);

// Job-code client. The field operations do nothing without an open session.
inline constexpr std::uint32_t kJobCodeInstallFields = 0x789E;
inline constexpr std::uint32_t kJobCodeUserCodeField = 0x1;
DWORD JobCodeOpen(DriverContext* context);
int JobCodeClose(DriverContext* context);
int JobCodeReadFields(DriverContext* context, std::uint32_t mask);
int JobCodeWriteFields(DriverContext* context, std::uint32_t mask);
DWORD JobCodeFetchFields(DriverContext* context, std::uint32_t mask);
// Empties the masked job-code items of the working devmode (every byte of each text, the line
// number set to 0) without touching the store; every secret item (ItemSecretIds) is emptied
// whatever the mask.
int JobCodeClearItems(DriverContext* context, std::uint32_t mask);
int JobCodeLoadItems(DriverContext* context, std::uint32_t mask);
int JobCodeStoreFields(DriverContext* context, std::uint32_t mask);

// Plug-ins.
bool PluginIsTabPageListed(DriverContext* context);
bool PluginFindTabPagePath(DriverContext* context, char* path);
void PluginQueryUiControls(DriverContext* context);

// User codes (switched off in every build).
int UserCodeLoad(DriverContext* context);
int UserCodeQueryProvider(DriverContext* context);
int UserCodeSave(DriverContext* context);

}  // namespace zema
