// The sync of a printer with its print server, in the order the service expects its calls:
// type, clearing of what it saved, connection, server version, the copies, the server's device
// items, disconnection and (variant 7) the server's devmode request. Nothing of the user's
// settings is written until every call succeeded, so a failed sync leaves the printer as it was
// and the next installation or sheet tries again. Also the server's devmode for the devmode
// conversion.
#include <cstring>
#include <string>

#include "clients/server_sync.h"
#include "clients/server_sync_record.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "storage/ini_access.h"
#include "storage/paths.h"

namespace zema {
namespace {

namespace ss = serversync;

constexpr char16_t kConfigLibrary[] = u"zemaui.dll";

// Any other server type ends the sync before anything is cleared or connected.
bool TypeGoesOn(const ServerSyncRecord& record) {
  return record.server_type == ss::kTypeMirror || record.server_type == ss::kTypeServer;
}

// Steps common to both variants up to the server's version: type, clearing, connection.
bool Connect(ServerSyncRecord* record, DriverContext* context, int variant) {
  const char16_t* printer = ContextGetPrinterName(context);
  ServerSyncAskServerType(record, printer);
  if (!TypeGoesOn(*record)) return false;
  const auto clear = record->Entry<ss::SaveInformationClearFn>(ss::kSaveInformationClear);
  // The clearing has to succeed before a connection is tried. A non-zero answer ends the sync, and
  // so does answered_19 on the record, even when the clearing itself returned 0.
  if (clear(printer, record->server_type) != 0 || record->answered_19) return false;
  DWORD answer = 0;
  // Both connect calls fill record->connection and report success as 0. The variant 7 form also
  // passes second_answer and needs a place for one more result, which is not used afterwards.
  if (variant == 7) {
    ULONG_PTR ignored = 0;
    answer = record->Entry<ss::ConnectExFn>(ss::kConnectEx)(record->server_type, &record->connection,
                                                            record->connection_data, record->second_answer, &ignored);
  } else {
    answer = record->Entry<ss::ConnectFn>(ss::kConnect)(record->server_type, &record->connection,
                                                        record->connection_data);
  }
  if (answer != 0) return false;
  // Set as soon as the connection exists, because the version query below can still fail and the
  // callers run ServerSyncDisconnect whatever Connect returned.
  record->connected = true;
  // The structure carries its own size, which has to be filled in before the call that receives
  // it.
  record->server_os.dwOSVersionInfoSize = sizeof record->server_os;
  return record->Entry<ss::ClientOsTypeFn>(ss::kClientOsType)(record->connection, record->server_type,
                                                               &record->server_os) == 0;
}

bool CopyFromServer7(ServerSyncRecord* record, DriverContext* context) {
  // The && chain skips the copies when the connection failed, and the server items are loaded only
  // after the copies arrived. The disconnection runs in either case, and its own failure turns a
  // good copy into a failed sync, so nothing is committed.
  bool ok = Connect(record, context, 7) && ServerSyncFetchDataFiles7(record, context);
  if (ok) ServerSyncLoadServerItems(record, context);
  if (ServerSyncDisconnect(record) != 0) ok = false;
  if (!ok) return false;
  char16_t library[MAX_PATH] = {};
  if (!PathJoinContextDriverDir(library, MAX_PATH, kConfigLibrary, context)) return false;
  // This request names the server type and printer instead of the connection, which is already
  // closed here. It still comes before the commit, so a refusal leaves the user's values
  // unwritten.
  const auto set_devmode = record->Entry<ss::SetDevmodeFn>(ss::kSetDevmode);
  if (set_devmode(record->server_type, ContextGetPrinterName(context), library, u"DrvConvertDevMode", 0, 0) != 0)
    return false;
  char16_t ini[MAX_PATH] = {};
  // The INI path is worked out before the commit, so a path that cannot be built stops the sync
  // while nothing is written. DelvosFlg follows only a commit that returned true.
  if (!ServerSyncIniPath(context, ini) || !ServerSyncCommitValues(record, context)) return false;
  return IniWriteString(u"delvos", u"DelvosFlg", u"1", ini) != FALSE;
}

bool CopyFromServer0(ServerSyncRecord* record, DriverContext* context) {
  bool ok = Connect(record, context, 0) && ServerSyncFetchDataFiles0(record, context);
  if (ok) ServerSyncLoadServerItems(record, context);
  if (ServerSyncDisconnect(record) != 0) ok = false;
  if (!ok || !ServerSyncCommitValues(record, context)) return false;
  // Comes after the commit, so the copied files are applied only when the values were taken. The
  // call's outcome does not change the result, and the folder is handed over with its environment
  // variable unexpanded.
  ServerSyncApplyDataFiles(record, context, u"%SystemDrive%\\_zema\\zema\\");
  return true;
}

int Run(DriverContext* context, int variant) {
  const int state = ServerSyncGetStateFor(context, variant);
  // Only state 2 starts a sync; any other state is handed back to the caller unchanged.
  if (state != 2) return state;
  auto record = std::make_unique<ServerSyncRecord>();
  if (!ServerSyncLoadService(record.get(), variant, false)) return 0;
  const bool ok = variant == 7 ? CopyFromServer7(record.get(), context) : CopyFromServer0(record.get(), context);
  // The copy functions have disconnected already, so this call meets a record whose connection was
  // ended or never made. Unloading stays last because the record's entry points belong to the
  // loaded service.
  ServerSyncDisconnect(record.get());
  ServerSyncUnloadService(record.get());
  if (!ok) return 0;
  // Recorded only after a complete sync; a failed one returns 0 above and leaves the stored states
  // alone.
  ServerSyncWriteState(context->printer, u"DelvosConnection", 1);
  if (variant == 7) ServerSyncWriteState(context->printer, u"DelvosIni", 1);
  return 1;
}

}  // namespace

int ServerSyncRunVariant7(DriverContext* context) { return context ? Run(context, 7) : 0; }
int ServerSyncRunVariant0(DriverContext* context) { return context ? Run(context, 0) : 0; }

// Connects only to fetch the devmode: no clearing, no copies and no commit. The devmode buffer
// must have room for DevmodeGetSize() bytes.
bool ServerSyncGetServerDevmode(DriverContext* context, std::uint8_t* devmode, int* server_type) {
  if (!context || !devmode || !ServerSyncCanRunFor(context, 7)) return false;
  auto record = std::make_unique<ServerSyncRecord>();
  if (!ServerSyncLoadService(record.get(), 7, false)) return false;
  const int raw = ServerSyncAskServerType(record.get(), ContextGetPrinterName(context));
  // Handed out before the type is judged, so a caller can see the type even when the function
  // returns false. The early returns above leave it untouched.
  if (server_type) *server_type = raw;
  bool taken = false;
  // Narrower than TypeGoesOn: a mirror passes there but gives no devmode here.
  if (raw == ss::kTypeServer) {
    ULONG_PTR ignored = 0;
    if (record->Entry<ss::ConnectExFn>(ss::kConnectEx)(record->server_type, &record->connection,
                                                       record->connection_data, record->second_answer, &ignored) == 0) {
      record->connected = true;
      const DWORD wanted = DevmodeGetSize();
      DWORD size = 0;
      // The size is asked first and must equal this driver's own. With a larger or smaller one the
      // && chain stops before the devmode call, so the caller's buffer is neither overrun nor
      // partly filled by it.
      taken = record->Entry<ss::DevmodeSizeFn>(ss::kDevmodeSize)(record->connection, record->server_type,
                                                                 record->server_printer_ansi, &size) == 0 &&
              size == wanted &&
              record->Entry<ss::DevmodeFn>(ss::kDevmode)(record->connection, record->server_type,
                                                         record->server_printer_ansi, size, devmode) == 0;
    }
  }
  ServerSyncDisconnect(record.get());
  ServerSyncUnloadService(record.get());
  return taken;
}

}  // namespace zema
