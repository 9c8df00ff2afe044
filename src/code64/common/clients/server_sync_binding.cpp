// Binding the print-server configuration service: when the sync is available, the library
// loaded by full path from the system folder with the exports of its variant, the server type,
// and the state values of the sync in printer data.
#include <cstring>

#include "clients/server_sync.h"
#include "clients/server_sync_record.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "modules/build_features.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "system/services.h"

namespace zema {
namespace {

namespace ss = serversync;

// Variant 0 selects one library and every other number the other, so a caller has to rule out the
// -1 of ActiveVariant before it gets here.
const char16_t* LibraryOf(int variant) { return variant == 0 ? ss::kLibrary0 : ss::kLibrary7; }

// The variant's library in the system folder, by full path.
bool LibraryPath(int variant, char16_t* out) {
  return PathJoinSystemDir(out, MAX_PATH, LibraryOf(variant)) && out[0];
}

// Only a stored value of exactly 1 counts as on; a value that cannot be read, 0 or 2 all mean the
// service is off.
bool FlagOn(int variant) {
  DWORD value = 0, type = 0;
  if (!PrnDataReadMachineValue(ss::kFlagKey, variant == 0 ? ss::kFlag0 : ss::kFlag7, &value, sizeof value, &type))
    return false;
  return value == 1;
}

// The variant's exports it does without.
bool Optional(int variant, int which) {
  // Variant 7 has no optional exports. For variant 0 these three entries may stay null after a
  // successful load, so code that uses them there must test them first.
  return variant == 0 && (which == ss::kSetDevmode || which == ss::kSaveDevmodeClear || which == ss::kConnectEx);
}

// Feature 7 wins when both build features are on. The -1 for neither must be caught before it is
// used as a variant, because LibraryOf and FlagOn would treat it as 7.
int ActiveVariant() {
  if (SysIsBuildFeatureOn(7)) return 7;
  if (SysIsBuildFeatureOn(0)) return 0;
  return -1;
}

}  // namespace

bool ServerSyncCanRun(HANDLE printer, const char16_t* driver_file, int variant) {
  // The flag first: a machine without the service answers after one registry read, not after
  // loading the terminal-server library.
  if (!FlagOn(variant)) return false;
  char16_t path[MAX_PATH] = {};
  // Only the presence of the file is tested here; nothing is loaded, so ServerSyncLoadService can
  // still fail after this function answered true.
  if (!LibraryPath(variant, path) || GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return false;
  return (driver_file ? SysIsTerminalServerFor(printer, driver_file) : SysIsTerminalServer(printer)) != 0;
}

bool ServerSyncCanRunFor(DriverContext* context, int variant) {
  if (!context || !context->printer) return false;
  // The driver path comes from the context's work data when that is there; otherwise null is
  // passed and the printer handle alone decides the terminal-server question.
  const DRIVER_INFO_3W* driver = context->work ? context->work->driver_info3 : nullptr;
  return ServerSyncCanRun(context->printer, driver ? driver->pDriverPath : nullptr, variant);
}

// The record is reset before anything else, so a record that still holds a library or a connection
// must be disconnected and unloaded first, or its handles are lost. Server type, names and waiting
// values start empty again.
bool ServerSyncLoadService(ServerSyncRecord* record, int variant, bool all) {
  *record = ServerSyncRecord{};
  char16_t path[MAX_PATH] = {};
  if (!LibraryPath(variant, path)) return false;
  record->library = LoadLibraryW(path);
  if (!record->library) return false;
  for (int i = 0; i < ss::kExportCount; ++i) {
    record->entries[i] = GetProcAddress(record->library, ss::kExportNames[i]);
    // With `all` false a missing optional export is tolerated and its entry stays null. A required
    // one that is missing undoes the load at once, so a false return leaves no library to free.
    if (!record->entries[i] && (all || !Optional(variant, i))) {
      ServerSyncUnloadService(record);
      return false;
    }
  }
  return true;
}

// The entries are cleared because they point into the library just freed. The connection is not
// closed here: ServerSyncDisconnect needs its export and so has to run before this.
void ServerSyncUnloadService(ServerSyncRecord* record) {
  if (record->library) FreeLibrary(record->library);
  record->library = nullptr;
  std::memset(record->entries, 0, sizeof record->entries);
}

// The return value and the record differ on purpose: a service answer of 19 is returned as 19 but
// stored as server_type 17 with answered_19 set. Without the export or a printer name the result
// is 0 and the record is left as it was.
int ServerSyncAskServerType(ServerSyncRecord* record, const char16_t* printer_name) {
  const auto ask = record->Entry<ss::GetServerTypeFn>(ss::kGetServerType);
  if (!ask || !printer_name) return 0;
  std::memset(record->server_printer, 0, sizeof record->server_printer);
  // Only the low byte of the answer is the type, so 0x0113 gives 0x13, which is 19. The 520 bytes
  // offered for the name are the 260 wide characters of server_printer.
  const int raw = static_cast<int>(ask(printer_name, ss::kServerNameBytes, ss::kSecondAnswerBytes,
                                       record->server_printer, record->second_answer) & 0xFF);
  // The name is the service's answer: it ends inside its buffer whatever the service wrote.
  record->server_printer[MAX_PATH - 1] = 0;
  record->answered_19 = raw == ss::kTypeRefused;
  record->server_type = static_cast<std::uint8_t>(raw == ss::kTypeRefused ? ss::kTypeMirror : raw);
  if (record->server_type == ss::kTypeMirror || record->server_type == ss::kTypeServer) {
    SysWideToAnsi(record->server_printer_ansi, record->server_printer, MAX_PATH);
    record->server_printer_ansi[MAX_PATH - 1] = 0;
  }
  return raw;
}

DWORD ServerSyncDisconnect(ServerSyncRecord* record) {
  if (!record->connected) return 0;
  // The flag is dropped before the call, so a second call returns 0 and does not close the same
  // connection again.
  record->connected = false;
  const auto disconnect = record->Entry<ss::DisconnectFn>(ss::kDisconnect);
  return disconnect(record->connection, record->connection_data, record->server_type);
}

bool ServerSyncReadState(HANDLE printer, const char16_t* name, DWORD* value) {
  *value = 0;
  DWORD read = 0;
  // A stored value of another size than a DWORD is refused, so false covers both a missing value
  // and one of the wrong length.
  return PrnDataReadValue(printer, value, sizeof *value, name, &read) && read == sizeof *value;
}

bool ServerSyncWriteState(HANDLE printer, const char16_t* name, DWORD value) {
  return PrnDataWriteValue(printer, &value, sizeof value, REG_DWORD, name);
}

// Answers 0 when the sync is not available, 1 when "DelvosConnection" holds 1, and 2 when the sync
// is available but that value is missing or different.
int ServerSyncGetStateFor(DriverContext* context, int variant) {
  if (!ServerSyncCanRunFor(context, variant)) return 0;
  DWORD connection = 0;
  return ServerSyncReadState(context->printer, u"DelvosConnection", &connection) && connection == 1 ? 1 : 2;
}

int ServerSyncGetState(DriverContext* context) {
  const int variant = ActiveVariant();
  return variant < 0 ? 0 : ServerSyncGetStateFor(context, variant);
}

bool ServerSyncClearSavedInfo(DriverContext* context) {
  const int variant = ActiveVariant();
  if (variant < 0 || !context) return false;
  auto record = std::make_unique<ServerSyncRecord>();
  if (!ServerSyncLoadService(record.get(), variant, false)) return false;
  const char16_t* printer = ContextGetPrinterName(context);
  ServerSyncAskServerType(record.get(), printer);
  bool cleared = false;
  if (record->server_type == ss::kTypeMirror || record->server_type == ss::kTypeServer) {
    const auto clear = record->Entry<ss::SaveInformationClearFn>(ss::kSaveInformationClear);
    // An answer of 19 still sends the clear call, with type 17, but the result is then reported as
    // false even if the export returned 0.
    cleared = clear(printer, record->server_type) == 0 && !record->answered_19;
  }
  ServerSyncUnloadService(record.get());
  return cleared;
}

bool ServerSyncGetServerType(HANDLE printer, const char16_t* printer_name, std::uint8_t* type) {
  if (!printer || !printer_name || !type) return false;
  const int variant = ActiveVariant();
  if (variant < 0 || !ServerSyncCanRun(printer, nullptr, variant)) return false;
  auto record = std::make_unique<ServerSyncRecord>();
  // This asks for the complete export table, so for variant 0 the three otherwise optional exports
  // must be present as well.
  if (!ServerSyncLoadService(record.get(), variant, true)) return false;
  *type = static_cast<std::uint8_t>(ServerSyncAskServerType(record.get(), printer_name));
  ServerSyncUnloadService(record.get());
  return true;
}

int ServerSyncIsServerType17(HANDLE printer, const char16_t* printer_name) {
  std::uint8_t type = 0;
  // The type compared is the raw answer, so a server that answered 19 gives 0 here although its
  // record would hold 17.
  return ServerSyncGetServerType(printer, printer_name, &type) && type == ss::kTypeMirror ? 1 : 0;
}

// Forbidden characters are dropped, not replaced: "\\srv\Laser" becomes "srvLaser". Different
// printer names can therefore end up equal. A null name gives an empty string, and a long one is
// cut so that the terminator still fits in `capacity`.
void ServerSyncSanitiseName(const char16_t* name, char16_t* out, int capacity) {
  if (!out || capacity <= 0) return;
  int at = 0;
  for (const char16_t* c = name; c && *c && at + 1 < capacity; ++c) {
    if (std::u16string_view(u"\"*/<>?\\|").find(*c) != std::u16string_view::npos) continue;
    out[at++] = *c;
  }
  out[at] = 0;
}

}  // namespace zema
