// The record of one sync operation and the steps the sync's files share: binding the service
// library, asking the server type, the sync folder and its paths, the fetch of one file, and the
// printer-data values that wait in the record until the sync has finished.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "clients/export_as.h"
#include "clients/server_sync_interface.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// A value read from the server, written into the local printer data once the sync finished.
struct ServerSyncValue {
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct ServerSyncRecord {
  FARPROC entries[serversync::kExportCount] = {};
  HMODULE library = nullptr;
  std::uint8_t server_type = 0;
  bool answered_19 = false;
  char16_t server_printer[MAX_PATH] = {};
  char server_printer_ansi[MAX_PATH] = {};
  BYTE second_answer[serversync::kSecondAnswerBytes] = {};
  BYTE connection_data[serversync::kConnectionDataBytes] = {};
  serversync::Connection connection = nullptr;
  bool connected = false;
  OSVERSIONINFOW server_os{};
  char key_buffer[MAX_PATH] = {};
  char value_buffer[MAX_PATH] = {};
  char16_t paths[2][MAX_PATH] = {};
  std::vector<ServerSyncValue> pending;
  bool preset_refresh = false;  // "PresetRefresh" to be set when the sync finishes

  template <class F>
  F Entry(serversync::Export which) const {
    return ExportAs<F>(entries[which]);
  }
};

// No file of the server is taken beyond this size.
inline constexpr DWORD kServerSyncLargestFile = 16u * 1024 * 1024;
inline constexpr char16_t kServerSyncBidiIni[] = u"orvbidi.ini";

// The sync is available for `variant`: a terminal server, the service flag 1 and the service
// library in the system folder. `driver_file` may be null (the printer's driver is asked).
bool ServerSyncCanRun(HANDLE printer, const char16_t* driver_file, int variant);
bool ServerSyncCanRunFor(DriverContext* context, int variant);
// Loads the variant's library by full path from the system folder and looks up its exports;
// `all` asks for all fifteen. False, with nothing left loaded, when one is missing.
bool ServerSyncLoadService(ServerSyncRecord* record, int variant, bool all);
void ServerSyncUnloadService(ServerSyncRecord* record);
// Asks the server type of `printer_name`: the raw answer; 19 is kept as 17 and remembered. For
// 17 and 18 the server printer name is also converted to 8 bits.
int ServerSyncAskServerType(ServerSyncRecord* record, const char16_t* printer_name);
// Closes the connection when one was made; the export's answer (0 when there was none).
DWORD ServerSyncDisconnect(ServerSyncRecord* record);

// The sync folder (shared client folder + sanitised printer name) and the sync INI in it.
bool ServerSyncFolder(DriverContext* context, char16_t* out /* MAX_PATH */);
bool ServerSyncIniPath(DriverContext* context, char16_t* out /* MAX_PATH */);
// The bare file name a server path ends in (the whole text without a backslash); empty when it
// ends in no usable name (nothing, ".", "..", a drive or another separator).
std::u16string ServerSyncFileName(const char16_t* path);
// A local path of the service's form with a leading "%SYSTEMDRIVE%" made the Windows folder's drive.
bool ServerSyncExpandLocal(const char16_t* path, char16_t* out /* MAX_PATH */);
// Fetches one file from the server; a size of 0 for the bidirectional INI makes an empty local
// file. True when the last export call answered 0.
bool ServerSyncFetchFile(ServerSyncRecord* record, const char16_t* remote, const char16_t* local, bool bidi_ini);
// The variant-7 copies: the data files, the settings INI and the preset and quality files its
// lists name, all into the sync folder.
bool ServerSyncFetchDataFiles7(ServerSyncRecord* record, DriverContext* context);
// The variant-0 copies: the data files into the "zema" folder of the shared client folder.
bool ServerSyncFetchDataFiles0(ServerSyncRecord* record, DriverContext* context);
// Area 2's device items read from the server into the record's waiting values.
void ServerSyncLoadServerItems(ServerSyncRecord* record, DriverContext* context);
// Writes the waiting values and "PresetRefresh"; on a failed write puts back what it wrote.
bool ServerSyncCommitValues(ServerSyncRecord* record, DriverContext* context);
// The after-copy action of the bidirectional INI; `local` is the copied file's service path.
void ServerSyncApplyDataFiles(ServerSyncRecord* record, DriverContext* context, const char16_t* local_format);
// "PresetRefresh" 1 in printer data and "1" in the settings INI's printer section.
void ServerSyncMarkPresetRefresh(DriverContext* context);
// Merges the fetched settings INI's lists into the user's settings INI and rewrites the preset
// and quality files in the local form; false when the user's INI is the shared folder's own.
bool ServerSyncMergeLists(ServerSyncRecord* record, DriverContext* context);

// DWORD printer-data values of the sync's state.
bool ServerSyncReadState(HANDLE printer, const char16_t* name, DWORD* value);
bool ServerSyncWriteState(HANDLE printer, const char16_t* name, DWORD value);

}  // namespace zema
