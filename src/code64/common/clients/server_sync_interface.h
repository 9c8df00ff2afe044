// The calling contract between the driver and the print-server configuration service of the
// driver package: the service library of the system folder, its exports as the driver calls them
// and the service flag that says the machine has the service. This header is what both sides
// agree on, so the stand-in builds against it too. It holds declarations only.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema::serversync {

// The two variants: the library file and the machine value that switches the service on.
inline constexpr char16_t kLibrary7[] = u"ZMBIDISS.dll";
inline constexpr char16_t kLibrary0[] = u"RUZIVUDU.dll";
inline constexpr char16_t kFlagKey[] = u"Software\\ORVEN\\Nidra Printer Driver";
inline constexpr char16_t kFlag7[] = u"ZMBIDI_FLG";
inline constexpr char16_t kFlag0[] = u"DELVOS_FLG";

// Server types the driver goes on with; 19 is taken as 17 where the sync runs.
inline constexpr int kTypeMirror = 17;
inline constexpr int kTypeServer = 18;
inline constexpr int kTypeRefused = 19;

// Buffer sizes of the service's answers.
inline constexpr DWORD kServerNameBytes = 520;
inline constexpr DWORD kSecondAnswerBytes = 512;
inline constexpr DWORD kConnectionDataBytes = 514;

// The printer-data key the server's device items are read from.
inline constexpr char kPrinterDataKey[] = "PrinterDriverData";

using Connection = HANDLE;

using RegFileGetSizeFn = DWORD(WINAPI*)(Connection, DWORD type, const char* remote, DWORD one, const char* printer,
                                        DWORD* size);
using RegFileGetDataFn = DWORD(WINAPI*)(Connection, DWORD type, const char* remote, DWORD one, const char* printer,
                                        DWORD size, BYTE* buffer);
using GetPrinterDataFn = DWORD(WINAPI*)(Connection, DWORD type, const char* printer, const char* key,
                                        const char* value, DWORD size, BYTE* buffer);
using GetPrinterDataSizeFn = DWORD(WINAPI*)(Connection, DWORD type, const char* printer, const char* key,
                                            const char* value, DWORD* size);
using DevmodeFn = DWORD(WINAPI*)(Connection, DWORD type, const char* printer, DWORD size, BYTE* buffer);
using DevmodeSizeFn = DWORD(WINAPI*)(Connection, DWORD type, const char* printer, DWORD* size);
using SetDevmodeFn = DWORD(WINAPI*)(DWORD type, const char16_t* printer, const char16_t* library,
                                    const char16_t* function, DWORD, DWORD);
using SaveDevmodeClearFn = DWORD(WINAPI*)(DWORD type, const char16_t* printer);
using GetDataFileFn = DWORD(WINAPI*)(Connection, DWORD type, const char* remote, const char* local, DWORD, DWORD,
                                     DWORD size);
using DisconnectFn = DWORD(WINAPI*)(Connection, BYTE* connection_data, DWORD type);
using ConnectFn = DWORD(WINAPI*)(DWORD type, Connection* connection, BYTE* connection_data);
using ConnectExFn = DWORD(WINAPI*)(DWORD type, Connection* connection, BYTE* connection_data, BYTE* second_answer,
                                   ULONG_PTR* ignored);
using SaveInformationClearFn = DWORD(WINAPI*)(const char16_t* printer, DWORD type);
using ClientOsTypeFn = DWORD(WINAPI*)(Connection, DWORD type, OSVERSIONINFOW* version);
// The answer is the server type; the name is the printer's name on the server (wide).
using GetServerTypeFn = DWORD(WINAPI*)(const char16_t* printer, DWORD name_bytes, DWORD second_bytes,
                                       char16_t* server_printer, BYTE* second_answer);

// The export names in the order of the driver's table of entry points.
inline constexpr int kExportCount = 15;
inline constexpr const char* kExportNames[kExportCount] = {
    "ZMRegFileGetSize", "ZMRegFileGetData",        "ZMGetPrinterData",       "ZMGetPrinterDataSize",
    "ZMDevmode",        "ZMDevmodeSize",           "ZMSetDevmode",           "ZMSaveDevmodeClear",
    "ZMGetDataFile",    "ZMPrintConfigDisConnect", "ZMPrintConfigConnect",   "ZMPrintConfigConnectEx",
    "ZMSaveInformationClear", "ZMClientOSType",    "ZMGetServerType",
};
enum Export : int {
  kRegFileGetSize,
  kRegFileGetData,
  kGetPrinterData,
  kGetPrinterDataSize,
  kDevmode,
  kDevmodeSize,
  kSetDevmode,
  kSaveDevmodeClear,
  kGetDataFile,
  kDisconnect,
  kConnect,
  kConnectEx,
  kSaveInformationClear,
  kClientOsType,
  kGetServerType,
};

}  // namespace zema::serversync
