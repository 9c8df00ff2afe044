// The copies of the sync: the sync folder and the service's paths into it, the fetch of one
// file, the data files, the settings INI and the preset and quality files its lists name, and
// the server's device items, which wait in the record until the sync has finished. Everything
// from the server is bounded: counts by the lists' tables, files by size, and a preset or
// quality path of the server gives only its bare file name to the local path.
#include <cstring>
#include <string>

#include "clients/server_sync.h"
#include "clients/server_sync_record.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "storage/item_persistence.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/printer_data.h"
#include "storage/printer_data_view.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "system/services.h"

namespace zema {
namespace {

namespace ss = serversync;

// The length excludes the terminator, so at most 259 characters pass and a MAX_PATH buffer holds
// the path with its final zero.
bool Fits(const std::u16string& path) { return !path.empty() && path.size() < MAX_PATH; }

bool CopyOut(const std::u16string& path, char16_t* out) {
  if (!Fits(path)) return false;
  std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(char16_t));
  return true;
}

// "%SystemDrive%\_zema\<file>" for a server of Windows 2000 or later, else "%SystemRoot%\<file>".
std::u16string RemotePath(const ServerSyncRecord& record, const char16_t* file) {
  // The version fields start at zero in a new record, so a server whose version was never filled
  // in is treated as an old one and gets the "%SystemRoot%" form.
  const bool current = record.server_os.dwPlatformId == VER_PLATFORM_WIN32_NT && record.server_os.dwMajorVersion >= 5;
  return std::u16string(current ? u"%SystemDrive%\\_zema\\" : u"%SystemRoot%\\") + file;
}

std::u16string SanitisedPrinter(DriverContext* context) {
  char16_t name[MAX_PATH] = {};
  ServerSyncSanitiseName(ContextGetPrinterName(context), name, MAX_PATH);
  return name;
}

// The service's local path into the sync folder.
std::u16string LocalPath(DriverContext* context, const char16_t* file) {
  // The macro stays unexpanded because the service receives the path in this form. Files fetched
  // to it are later opened through ServerSyncIniPath, which builds on the shared client folder, so
  // both must lead to the same directory.
  return u"%SystemDrive%\\_zema\\" + SanitisedPrinter(context) + u"\\" + file;
}

bool HasBackslash(const char16_t* path) { return std::u16string_view(path).find(u'\\') != std::u16string_view::npos; }

// The files a list of the sync INI names ("Count" / "PresetList%d", "QualityCount" /
// "QualityList%d"). False when a fetch failed or the list is out of bounds; `ended` is set by a
// value without a backslash, which ends the fetching.
bool FetchList(ServerSyncRecord* record, DriverContext* context, const char16_t* ini, const char16_t* count_key,
               bool presets, bool* ended) {
  // The section is the printer's name on the server, not the local one, so ServerSyncAskServerType
  // must have filled it before the lists are read.
  const char16_t* section = record->server_printer;
  const INT count = static_cast<INT>(IniReadInt(section, count_key, 0, ini));
  // The count comes from a fetched file and is read as signed, so a huge unsigned number turns
  // negative and is refused together with one above the table size.
  if (count < 0 || count > kListEntries) return false;
  for (int i = 0; i < count && !*ended; ++i) {
    char16_t key[32] = {};
    if (presets)
      PresetFormatKey(key, i, 0);
    else
      UserListFormatQualityKey(key, i);
    char16_t remote[MAX_PATH] = {};
    IniReadString(section, key, u"", remote, MAX_PATH, ini);
    // An empty value has no backslash either. With a count of 5 and entry 2 blank, entries 0 and 1
    // are fetched and the function returns true. As both lists share `ended`, a stop among the
    // presets also keeps the quality files from being fetched.
    if (!HasBackslash(remote)) {
      *ended = true;
      break;
    }
    const std::u16string name = ServerSyncFileName(remote);
    // A path ending in a backslash yields no name and fails the whole fetch, unlike a value
    // without a backslash, which merely ends it.
    if (name.empty() || !Fits(LocalPath(context, name.c_str()))) return false;
    if (!ServerSyncFetchFile(record, remote, LocalPath(context, name.c_str()).c_str(), false)) return false;
  }
  return true;
}

}  // namespace

// Keeps what follows the last backslash, so "C:\data\a.dat" gives "a.dat". A result such as
// "C:a.dat" is refused for its colon, because appended to a local folder it must stay a plain name
// inside that folder. Null gives an empty name.
std::u16string ServerSyncFileName(const char16_t* path) {
  const std::u16string_view text(path ? path : u"");
  const size_t slash = text.rfind(u'\\');
  std::u16string name(slash == std::u16string_view::npos ? text : text.substr(slash + 1));
  return PathIsBareName(name.c_str()) && name.find_first_of(u":/") == std::u16string::npos ? name : u"";
}

bool ServerSyncFolder(DriverContext* context, char16_t* out) {
  char16_t shared[MAX_PATH] = {};
  if (PathGetSharedDir(shared, MAX_PATH, context) <= 0) return false;
  const std::u16string name = SanitisedPrinter(context);
  // An empty printer name is refused, as the path would otherwise be the shared folder itself with
  // a trailing backslash and different printers would share it.
  return !name.empty() && CopyOut(std::u16string(shared) + u"\\" + name, out);
}

bool ServerSyncIniPath(DriverContext* context, char16_t* out) {
  char16_t folder[MAX_PATH] = {};
  const char16_t* settings = PathGetSettingsIni(context);
  if (!settings || !settings[0] || !ServerSyncFolder(context, folder)) return false;
  // The sync INI carries the same file name as the user's settings INI but lies in the sync
  // folder, so the two are told apart by directory alone.
  return CopyOut(std::u16string(folder) + u"\\" + PathGetFileName(settings), out);
}

bool ServerSyncExpandLocal(const char16_t* path, char16_t* out) {
  constexpr std::u16string_view kMacro = u"%SYSTEMDRIVE%";
  std::u16string text(path);
  // Only a leading macro is replaced, in either case of letters: with Windows in "C:\Windows",
  // "%SystemDrive%\_zema\a.ini" becomes "C:\_zema\a.ini". Text without the macro is copied as it
  // is.
  if (text.size() >= kMacro.size() && SysEqualNoCase(std::u16string_view(text).substr(0, kMacro.size()), kMacro)) {
    char16_t windows[MAX_PATH] = {};
    PathGetWindowsDir(windows, MAX_PATH);
    // The first two characters serve as the drive, so a Windows folder that does not start with a
    // letter and colon form ends the expansion.
    if (!windows[0] || windows[1] != u':') return false;
    text = std::u16string(windows, 2) + text.substr(kMacro.size());
  }
  return CopyOut(text, out);
}

// Asks for the size first and then copies, passing that size on to the copy export. The record
// needs a loaded library, an open connection and the server type; the exports are called without a
// null test, since a successful load guarantees these two.
bool ServerSyncFetchFile(ServerSyncRecord* record, const char16_t* remote, const char16_t* local, bool bidi_ini) {
  char remote_ansi[MAX_PATH] = {};
  char local_ansi[MAX_PATH] = {};
  if (!Fits(remote) || !Fits(local)) return false;
  SysWideToAnsi(remote_ansi, remote, MAX_PATH);
  SysWideToAnsi(local_ansi, local, MAX_PATH);
  // Both buffers start zeroed, so a last byte that is not zero means the converted text filled the
  // buffer and has no terminator. This can happen though the wide path fitted, because one
  // character may take several bytes.
  if (remote_ansi[MAX_PATH - 1] || local_ansi[MAX_PATH - 1]) return false;
  const auto get_size = record->Entry<ss::RegFileGetSizeFn>(ss::kRegFileGetSize);
  DWORD size = 0;
  DWORD answer = get_size(record->connection, record->server_type, remote_ansi, 1, nullptr, &size);
  if (answer != 0) return false;
  if (size > kServerSyncLargestFile) return false;
  if (size != 0) {
    const auto get_file = record->Entry<ss::GetDataFileFn>(ss::kGetDataFile);
    answer = get_file(record->connection, record->server_type, remote_ansi, local_ansi, 0, 0, size);
  } else if (bidi_ini) {
    char16_t path[MAX_PATH] = {};
    if (!ServerSyncExpandLocal(local, path)) return false;
    // CREATE_NEW refuses an existing file, so an old copy has to go first. If the deletion fails,
    // the creation fails too and the caller gets false instead of old contents taken for the empty
    // file.
    DeleteFileW(path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
  }
  // For a file other than the bidirectional INI, size 0 copies nothing and still returns true,
  // because `answer` keeps the 0 of the size call.
  return answer == 0;
}

// The order matters: the folder must exist before the service writes into it, and the settings INI
// must be there before FetchList can read the names of the preset and quality files from it. A
// failure returns at once and leaves the files fetched so far in place.
bool ServerSyncFetchDataFiles7(ServerSyncRecord* record, DriverContext* context) {
  char16_t folder[MAX_PATH] = {};
  if (!ServerSyncFolder(context, folder)) return false;
  PathCreateSharedDir(context);
  // A failed creation counts only when nothing exists at that path, so a folder left by an earlier
  // sync is accepted.
  if (!PathCreateDir(folder) && GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) return false;
  if (!ServerSyncFetchFile(record, RemotePath(*record, kServerSyncBidiIni).c_str(),
                           LocalPath(context, kServerSyncBidiIni).c_str(), true))
    return false;
  const char16_t* settings = PathGetSettingsIni(context);
  if (!settings || !settings[0]) return false;
  const char16_t* settings_name = PathGetFileName(settings);
  if (!ServerSyncFetchFile(record, RemotePath(*record, settings_name).c_str(), LocalPath(context, settings_name).c_str(),
                           false))
    return false;
  char16_t ini[MAX_PATH] = {};
  if (!ServerSyncIniPath(context, ini)) return false;
  bool ended = false;
  // The quality list is not read when the preset list failed.
  return FetchList(record, context, ini, u"Count", true, &ended) &&
         FetchList(record, context, ini, u"QualityCount", false, &ended);
}

// Variant 0 uses one fixed folder for all printers instead of one per printer name, and takes only
// the bidirectional INI, so there is no list to follow.
bool ServerSyncFetchDataFiles0(ServerSyncRecord* record, DriverContext* context) {
  char16_t shared[MAX_PATH] = {};
  if (PathGetSharedDir(shared, MAX_PATH, context) <= 0) return false;
  const std::u16string folder = std::u16string(shared) + u"\\zema";
  if (!Fits(folder)) return false;
  PathCreateSharedDir(context);
  if (!PathCreateDir(folder.c_str()) && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  return ServerSyncFetchFile(record, RemotePath(*record, kServerSyncBidiIni).c_str(),
                             (std::u16string(u"%SystemDrive%\\_zema\\zema\\") + kServerSyncBidiIni).c_str(), true);
}

void ServerSyncLoadServerItems(ServerSyncRecord* record, DriverContext* context) {
  // The record travels along as the source of the values. The refresh flag is set whatever was
  // loaded, and ServerSyncCommitValues turns it into a "PresetRefresh" value of its own.
  PrnDataLoadItems(context->printer, context, 2, kLoadServerSync, record);
  record->preset_refresh = true;
}

// Reads one value from the server for the caller and also queues it in `pending`; the local
// printer data stays unchanged until ServerSyncCommitValues. It returns 1 on success and 0
// otherwise, and on 0 neither `buffer` nor the queue has been touched.
int ServerSyncCopyPrinterData(HANDLE, const char16_t* value_name, DWORD* type, BYTE* buffer, DWORD expected_size,
                              DWORD* size, DWORD write_type, void* sync_record) {
  auto* record = static_cast<ServerSyncRecord*>(sync_record);
  if (!record || !record->connected || !value_name || !buffer || expected_size == 0) return 0;
  SysWideToAnsi(record->value_buffer, value_name, MAX_PATH);
  if (record->value_buffer[MAX_PATH - 1]) return 0;
  std::memcpy(record->key_buffer, ss::kPrinterDataKey, sizeof ss::kPrinterDataKey);
  const auto get_size = record->Entry<ss::GetPrinterDataSizeFn>(ss::kGetPrinterDataSize);
  const auto get = record->Entry<ss::GetPrinterDataFn>(ss::kGetPrinterData);
  DWORD server_size = 0;
  // The size must match exactly: if the caller expects 4 bytes and the server holds 8, the value
  // is refused and not cut.
  if (get_size(record->connection, record->server_type, record->server_printer_ansi, record->key_buffer,
               record->value_buffer, &server_size) != 0 ||
      server_size != expected_size)
    return 0;
  // The server's bytes land in a temporary first, so a read that fails halfway cannot leave the
  // caller's buffer partly overwritten.
  std::vector<BYTE> data(expected_size);
  if (get(record->connection, record->server_type, record->server_printer_ansi, record->key_buffer,
          record->value_buffer, expected_size, data.data()) != 0)
    return 0;
  std::memcpy(buffer, data.data(), expected_size);
  // The type is the one the caller wants written, since the export reports no type of its own.
  if (type) *type = write_type;
  if (size) *size = expected_size;
  record->pending.push_back({value_name, write_type, std::move(data)});
  return 1;
}

// Works as one step: each value's former state is saved just before its write, and the first
// failed write undoes the earlier ones. The settings INI is touched only after every printer-data
// write succeeded.
bool ServerSyncCommitValues(ServerSyncRecord* record, DriverContext* context) {
  HANDLE printer = context->printer;
  if (record->preset_refresh) {
    const DWORD one = 1;
    // This must be queued before the loop, because Before keeps pointers into `pending` and a
    // later push could move its elements. The two pointers are a begin and end that yield the 4
    // bytes of the DWORD.
    record->pending.push_back({u"PresetRefresh", REG_DWORD, {reinterpret_cast<const BYTE*>(&one),
                                                             reinterpret_cast<const BYTE*>(&one) + sizeof one}});
  }
  // What each value was before, to put back when a later write fails.
  struct Before {
    const ServerSyncValue* value;
    bool existed;
    DWORD type;
    std::vector<BYTE> data;
  };
  std::vector<Before> written;
  bool ok = true;
  for (const ServerSyncValue& value : record->pending) {
    Before before{&value, false, 0, {}};
    DWORD needed = 0;
    // The call without a buffer only asks for the length. When it reports 0, `existed` stays false
    // and a rollback deletes the value.
    GetPrinterDataW(printer, const_cast<LPWSTR>(value.name.c_str()), &before.type, nullptr, 0, &needed);
    if (needed > 0) {
      before.data.resize(needed);
      before.existed = GetPrinterDataW(printer, const_cast<LPWSTR>(value.name.c_str()), &before.type,
                                       before.data.data(), needed, &needed) == ERROR_SUCCESS;
    }
    if (SetPrinterDataW(printer, const_cast<LPWSTR>(value.name.c_str()), value.type,
                        const_cast<BYTE*>(value.data.data()), static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS) {
      ok = false;
      break;
    }
    // Recorded only after the write succeeded, so the value that failed is not part of the
    // rollback.
    written.push_back(std::move(before));
  }
  if (!ok) {
    // Going backwards matters when a name was queued twice: with A replaced by B and then C, the
    // second entry restores B and the first restores A. Forwards, B would remain.
    for (auto it = written.rbegin(); it != written.rend(); ++it) {
      auto* name = const_cast<LPWSTR>(it->value->name.c_str());
      if (it->existed)
        SetPrinterDataW(printer, name, it->type, it->data.data(), static_cast<DWORD>(it->data.size()));
      else
        DeletePrinterDataW(printer, name);
    }
  }
  // The values went to the spooler directly (their codes decide the rollback): a view taken
  // before answers from the printer's data as it is now.
  PrnDataViewsChanged();
  // The views are invalidated before this return because a rollback also wrote to the printer's
  // data.
  if (!ok) return false;
  if (record->preset_refresh) {
    const char16_t* ini = PathGetSettingsIni(context);
    if (ini && ini[0]) IniWriteString(ContextGetPrinterSection(context), u"PresetRefresh", u"1", ini);
  }
  return true;
}

// Unlike the preset_refresh flag of the record, this takes effect at once and does not wait for
// ServerSyncCommitValues. The INI part is skipped when there is no settings INI path.
void ServerSyncMarkPresetRefresh(DriverContext* context) {
  ServerSyncWriteState(context->printer, u"PresetRefresh", 1);
  const char16_t* ini = PathGetSettingsIni(context);
  if (ini && ini[0]) IniWriteString(ContextGetPrinterSection(context), u"PresetRefresh", u"1", ini);
}

}  // namespace zema
