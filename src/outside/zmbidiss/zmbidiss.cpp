// The print-server configuration service: it tells the driver which server a printer belongs
// to and brings that server's files, printer data and devmode over. The server is another
// simulated machine. The client machine's HKLM key "Software\ORVEN\ZMBIDISS" configures it:
//   Servers\<server>  REG_SZ "Root"  the server machine's root folder on the host
//                     REG_DWORD "Down" non-zero: the server does not answer
//   Types             REG_DWORD "<printer name>": the server type answered for that printer
//                     (without one, 18 for a printer "\\server\share" of a configured server)
//   Refuse            REG_DWORD "<export name>": that export answers this error
//   Saved             what the service saved for a printer (a data file it copied), until
//                     ZMSaveInformationClear clears it
// The printer's name on the server is its share name. The call log notes every call with its
// arguments and answer.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "../call_log.h"
#include "clients/server_sync_interface.h"
#include "winsim/export.h"
#include "winsim/machine.h"
#include "winsim/remote_machine.h"
#include "winsim/win32.h"

namespace {

namespace ss = zema::serversync;

// Answers a client's questions about a print server by reading another machine's folder on the
// host. ZMGetServerType splits the printer name and remembers the server, a connect call turns
// that server into a session, and the file, printer data and devmode calls take the session's
// handle until ZMPrintConfigDisConnect frees it. Helpers return Windows error codes with 0 for
// success, and the exports pass their answer through Note, which logs and returns it. One lock
// guards the set of live sessions and the remembered server. Data is fetched in pairs of calls,
// first the size and then the content.
constexpr char16_t kConfigKey[] = u"Software\\ORVEN\\ZMBIDISS";
// No server file the service copies is larger.
constexpr std::uintmax_t kLargestFile = 64u * 1024 * 1024;

standin::CallLog& Log() {
  static standin::CallLog log;
  return log;
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  // Used for log lines, where a unit outside ASCII may be lost; names for lookups keep their wide
  // form.
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

std::u16string Wide(const char* text) {
  std::u16string out;
  if (!text) return out;
  // With -1 as the length the count includes the terminator. "abc" gives 4, so the string is sized
  // to 4 for the conversion and then cut to 3. Null text or a failed conversion gives an empty
  // string.
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return out;
  out.resize(static_cast<size_t>(length));
  MultiByteToWideChar(CP_ACP, 0, text, -1, out.data(), length);
  out.resize(static_cast<size_t>(length - 1));
  return out;
}


// An empty subkey reads from the service's own key. The size is the capacity of data in bytes; a
// value that is larger, missing or of another type gives false. The buffer may have been written
// even then, so callers must not use it after a false.
bool ReadValue(const std::u16string& subkey, const std::u16string& name, DWORD wanted, void* data, DWORD size) {
  HKEY key = nullptr;
  const std::u16string path = std::u16string(kConfigKey) + (subkey.empty() ? u"" : u"\\" + subkey);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD type = 0;
  const bool found = RegQueryValueExW(key, name.c_str(), nullptr, &type, static_cast<BYTE*>(data), &size) == ERROR_SUCCESS &&
                     type == wanted;
  RegCloseKey(key);
  return found;
}

DWORD Number(const std::u16string& subkey, const std::u16string& name) {
  DWORD value = 0;
  // A missing value and a stored 0 look the same, which is why 0 stands for "not set" in the
  // Types, Refuse and Down entries.
  return ReadValue(subkey, name, REG_DWORD, &value, sizeof value) ? value : 0;
}

void SetSaved(const std::u16string& printer, bool saved) {
  HKEY key = nullptr;
  const std::u16string path = std::u16string(kConfigKey) + u"\\Saved";
  // Creates the key when it is not there yet. Failures are not reported, and deleting an entry
  // that does not exist has no effect.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;
  DWORD one = 1;
  if (saved)
    RegSetValueExW(key, printer.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  else
    RegDeleteValueW(key, printer.c_str());
  RegCloseKey(key);
}

// The answer a test asked an export to give instead of its own, or 0.
DWORD Refused(const char* export_name) { return Number(u"Refuse", Wide(export_name)); }

// "\\server\share" into its parts; false for any other form.
bool SplitConnection(const std::u16string& printer, std::u16string& server, std::u16string& share) {
  // The shortest valid form has five characters, one each for server and share. In "\\srv\Lab" the
  // dividing backslash is at index 5, so the server is characters 2 to 4 and the share starts at
  // 6. An empty server, an empty share or a further backslash is refused, and the outputs are then
  // left alone.
  if (printer.size() < 5 || printer[0] != u'\\' || printer[1] != u'\\') return false;
  const size_t slash = printer.find(u'\\', 2);
  if (slash == std::u16string::npos || slash == 2 || slash + 1 >= printer.size()) return false;
  if (printer.find(u'\\', slash + 1) != std::u16string::npos) return false;
  server = printer.substr(2, slash - 2);
  share = printer.substr(slash + 1);
  return true;
}

std::filesystem::path ServerRoot(const std::u16string& server) {
  char16_t root[MAX_PATH] = {};
  // The array starts zeroed and one character is held back from the size, so the text is
  // terminated even if the stored value is not. An empty path means the server is not configured.
  if (!ReadValue(u"Servers\\" + server, u"Root", REG_SZ, root, sizeof root - sizeof(char16_t))) return {};
  std::string host;
  for (const char16_t* c = root; *c; ++c) host += static_cast<char>(*c);
  return host;
}

// One open connection to a server; the handle a caller holds is its address.
struct Session {
  // The name as the client gave it; the root is looked up once at connect, so a later change of
  // the configuration does not move an open session.
  std::u16string server;
  std::filesystem::path root;
};

// Guards g_sessions and g_last_server. It is not recursive, so Find and LastServer must not be
// called while it is held.
std::mutex g_lock;
// The sessions that are open now. Open adds one, ZMPrintConfigDisConnect removes and deletes it.
std::set<Session*> g_sessions;
// The server of the last type asked, for the plain connect, which names none. Kept per process, not
// per thread: a library with thread-local objects leaves a stale entry in each thread's TLS vector
// once it is unloaded, which the leak checker then reads at exit.
std::u16string g_last_server;

std::u16string LastServer() {
  std::lock_guard guard(g_lock);
  return g_last_server;
}

Session* Find(ss::Connection connection) {
  std::lock_guard guard(g_lock);
  auto* session = static_cast<Session*>(connection);
  // The handle is compared as a pointer value and not followed until it is found in the set, so a
  // null, foreign or already closed handle gives null.
  return g_sessions.count(session) ? session : nullptr;
}

// Shared by both connect calls. The handle is nulled first, so a failed connect leaves no old
// value in it.
DWORD Open(const std::u16string& server, ss::Connection* connection, BYTE* data) {
  if (!connection) return ERROR_INVALID_PARAMETER;
  *connection = nullptr;
  const std::filesystem::path root = ServerRoot(server);
  std::error_code error;
  // A server without a configured root, one whose folder has no machine.ini and one marked Down
  // give the same answer, so the client sees just an unreachable server.
  if (server.empty() || root.empty() || !std::filesystem::is_regular_file(root / "machine.ini", error) ||
      Number(u"Servers\\" + server, u"Down") != 0)
    return ERROR_BAD_NETPATH;
  auto* session = new Session{server, root};
  {
    std::lock_guard guard(g_lock);
    g_sessions.insert(session);
  }
  *connection = session;
  if (data) {
    // The caller's block must be kConnectionDataBytes long, as the whole of it is cleared. The
    // name then goes to its start, cut to 255 characters.
    std::memset(data, 0, ss::kConnectionDataBytes);
    std::memcpy(data, server.c_str(), std::min<size_t>(server.size(), 255) * sizeof(char16_t));
  }
  return 0;
}

// A file of the server, by its Windows path there.
DWORD ServerFile(Session* session, const char* remote, std::filesystem::path& host) {
  // Callers pass the result of Find straight in, so a dead handle arrives here as null and is
  // answered as an invalid parameter. ServerValue and ServerDevmode work the same way.
  if (!session || !remote) return ERROR_INVALID_PARAMETER;
  return winsim::RemoteHostPath(session->root, Wide(remote), host);
}

DWORD ServerValue(Session* session, const char* printer, const char* key, const char* value, std::vector<BYTE>& data) {
  if (!session || !printer || !key || !value) return ERROR_INVALID_PARAMETER;
  winsim::RemotePrinter found;
  if (DWORD error = winsim::ReadRemotePrinter(session->root, Wide(printer), Wide(key), found)) return error;
  const std::u16string name = Wide(value);
  for (const auto& entry : found.values) {
    // Value names are compared without regard to case, as the registry does.
    if (lstrcmpiW(entry.name.c_str(), name.c_str()) != 0) continue;
    data = entry.data;
    return 0;
  }
  // The printer and key were read, but no value has this name.
  return ERROR_FILE_NOT_FOUND;
}

DWORD ServerDevmode(Session* session, const char* printer, std::vector<BYTE>& devmode) {
  if (!session || !printer) return ERROR_INVALID_PARAMETER;
  winsim::RemotePrinter found;
  // The reader wants a key name, so the driver's data key is given; the values it brings are not
  // used here, just the devmode.
  if (DWORD error = winsim::ReadRemotePrinter(session->root, Wide(printer), u"PrinterDriverData", found)) return error;
  if (found.devmode.empty()) return ERROR_FILE_NOT_FOUND;
  devmode = std::move(found.devmode);
  return 0;
}

// Built by appending: a literal put before a temporary string makes the compiler warn of an
// overlapping copy that cannot happen.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  quoted += text;
  quoted += '"';
  return quoted;
}
// Null is logged bare and text in quotes, so a null argument can be told from an empty string in
// the log.
std::string Text(const char* text) { return text ? Quoted(text) : "null"; }
std::string Text(const char16_t* text) { return text ? Quoted(Narrow(text)) : "null"; }
std::string N(DWORD value) { return std::to_string(value); }

DWORD Note(const std::string& line, DWORD answer) {
  // Gives lines such as: ZMSaveDevmodeClear 1 "Lab" -> 0. Returning the answer lets an export log
  // and return in one statement.
  Log().Note(line + " -> " + N(answer));
  return answer;
}

}  // namespace

extern "C" WINSIM_API DWORD WINAPI ZMGetServerType(const char16_t* printer, DWORD name_bytes, DWORD second_bytes,
                                                  char16_t* server_printer, BYTE* second_answer) {
  const std::string line = "ZMGetServerType " + Text(printer) + " " + N(name_bytes) + " " + N(second_bytes);
  // Both sizes are in bytes and must hold at least one character, the terminator. Answer 0 here
  // means "no server type", not success.
  if (!printer || !server_printer || !second_answer || name_bytes < 2 || second_bytes < 2) return Note(line, 0);
  std::memset(server_printer, 0, name_bytes);
  std::memset(second_answer, 0, second_bytes);
  std::u16string server, share;
  // Comes before the Types lookup, so a local printer name gets 0 even if Types has an entry for
  // it. The buffers are already cleared at this point.
  if (!SplitConnection(printer, server, share)) return Note(line, 0);
  DWORD type = Number(u"Types", printer);
  // An entry in Types wins; without one, a configured server is enough, whether or not it is
  // marked Down.
  if (type == 0) type = ServerRoot(server).empty() ? 0 : ss::kTypeServer;
  if (type == 0) return Note(line, 0);
  // One character is kept free for the terminator that the clearing left behind: 64 bytes take at
  // most 31 characters, and a longer share name is cut.
  std::memcpy(server_printer, share.c_str(), std::min<size_t>(share.size(), name_bytes / 2 - 1) * sizeof(char16_t));
  std::memcpy(second_answer, server.c_str(), std::min<size_t>(server.size(), second_bytes / 2 - 1) * sizeof(char16_t));
  {
    std::lock_guard guard(g_lock);
    // Set just when a type is answered, so a failed question does not change which server the
    // plain connect uses.
    g_last_server = server;
  }
  // The low byte alone is returned, so an entry of 0x112 answers 0x12, which is 18.
  return Note(line, type & 0xFF);
}

extern "C" WINSIM_API DWORD WINAPI ZMSaveInformationClear(const char16_t* printer, DWORD type) {
  const std::string line = "ZMSaveInformationClear " + Text(printer) + " " + N(type);
  if (!printer) return Note(line, ERROR_INVALID_PARAMETER);
  // Checked before anything is changed, so a refused clear leaves the saved entry in place.
  if (DWORD refused = Refused("ZMSaveInformationClear")) return Note(line, refused);
  SetSaved(printer, false);
  return Note(line, 0);
}

extern "C" WINSIM_API DWORD WINAPI ZMPrintConfigConnectEx(DWORD type, ss::Connection* connection, BYTE* data,
                                                         BYTE* second_answer, ULONG_PTR* ignored) {
  std::u16string server;
  if (second_answer) {
    const auto* text = reinterpret_cast<const char16_t*>(second_answer);
    // This block is an input here: it carries the server name that ZMGetServerType wrote as its
    // second answer. Reading stops at the terminator or at the block's fixed size. A null block
    // gives an empty name, which Open answers with ERROR_BAD_NETPATH.
    for (size_t i = 0; i < ss::kSecondAnswerBytes / 2 && text[i]; ++i) server += text[i];
  }
  if (ignored) *ignored = 0;
  const std::string line = "ZMPrintConfigConnectEx " + N(type) + " \"" + Narrow(server) + "\"";
  if (DWORD refused = Refused("ZMPrintConfigConnectEx")) return Note(line, refused);
  return Note(line, Open(server, connection, data));
}

extern "C" WINSIM_API DWORD WINAPI ZMPrintConfigConnect(DWORD type, ss::Connection* connection, BYTE* data) {
  // Depends on an earlier ZMGetServerType that gave a type in this process. Without one the name
  // is empty and the connect fails; after several, the latest server counts.
  const std::u16string server = LastServer();
  const std::string line = "ZMPrintConfigConnect " + N(type) + " \"" + Narrow(server) + "\"";
  if (DWORD refused = Refused("ZMPrintConfigConnect")) return Note(line, refused);
  return Note(line, Open(server, connection, data));
}

extern "C" WINSIM_API DWORD WINAPI ZMPrintConfigDisConnect(ss::Connection connection, BYTE*, DWORD type) {
  const std::string line = "ZMPrintConfigDisConnect " + N(type);
  Session* session = Find(connection);
  if (!session) return Note(line, ERROR_INVALID_HANDLE);
  {
    std::lock_guard guard(g_lock);
    // Taken out of the set before it is deleted, so from here on Find no longer returns it and a
    // second disconnect gets ERROR_INVALID_HANDLE.
    g_sessions.erase(session);
  }
  delete session;
  // A configured refusal is answered after the session is gone, so the handle is spent even when
  // the call reports an error.
  return Note(line, Refused("ZMPrintConfigDisConnect"));
}

extern "C" WINSIM_API DWORD WINAPI ZMClientOSType(ss::Connection connection, DWORD type, OSVERSIONINFOW* version) {
  const std::string line = "ZMClientOSType " + N(type);
  Session* session = Find(connection);
  if (!session || !version) return Note(line, ERROR_INVALID_PARAMETER);
  if (DWORD refused = Refused("ZMClientOSType")) return Note(line, refused);
  const winsim::MachineProfile profile = winsim::ReadMachineProfile(session->root / "machine.ini");
  // The caller need not prepare the structure: it is cleared, which leaves the service pack text
  // empty, and its size field is filled in here.
  std::memset(version, 0, sizeof *version);
  version->dwOSVersionInfoSize = sizeof *version;
  version->dwMajorVersion = profile.major_version;
  version->dwMinorVersion = profile.minor_version;
  version->dwBuildNumber = profile.build_number;
  version->dwPlatformId = profile.platform_id;
  return Note(line + " " + N(profile.major_version) + "." + N(profile.platform_id), 0);
}

extern "C" WINSIM_API DWORD WINAPI ZMRegFileGetSize(ss::Connection connection, DWORD type, const char* remote, DWORD one,
                                                   const char* printer, DWORD* size) {
  const std::string line = "ZMRegFileGetSize " + N(type) + " " + Text(remote) + " " + N(one) + " " + Text(printer);
  if (!size) return Note(line, ERROR_INVALID_PARAMETER);
  *size = 0;
  std::filesystem::path host;
  // A bad handle or path is reported ahead of a configured refusal, so a test of the refusal needs
  // a valid session and path.
  if (DWORD error = ServerFile(Find(connection), remote, host)) return Note(line, error);
  if (DWORD refused = Refused("ZMRegFileGetSize")) return Note(line, refused);
  std::error_code error;
  // A file the server does not have is an empty one to the service.
  if (!std::filesystem::is_regular_file(host, error)) return Note(line + " 0", 0);
  const std::uintmax_t bytes = std::filesystem::file_size(host, error);
  // A size that does not fit a DWORD is an error, rather than being cut to its low 32 bits.
  if (error || bytes > 0xFFFFFFFFu) return Note(line, ERROR_INVALID_DATA);
  *size = static_cast<DWORD>(bytes);
  return Note(line + " " + N(*size), 0);
}

extern "C" WINSIM_API DWORD WINAPI ZMRegFileGetData(ss::Connection connection, DWORD type, const char* remote, DWORD,
                                                   const char*, DWORD size, BYTE* buffer) {
  const std::string line = "ZMRegFileGetData " + N(type) + " " + Text(remote);
  std::filesystem::path host;
  if (DWORD error = ServerFile(Find(connection), remote, host)) return Note(line, error);
  std::ifstream in(host, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading through the buffer iterators does not set the stream's own state, so this test catches
  // a file that could not be opened.
  if (!in.good() && !in.eof()) return Note(line, ERROR_READ_FAULT);
  // A buffer that is missing or too small gets nothing, not a partial copy. The size is checked
  // against what was just read, so a file that grew since it was sized is caught.
  if (!buffer || bytes.size() > size) return Note(line, ERROR_MORE_DATA);
  std::memcpy(buffer, bytes.data(), bytes.size());
  return Note(line, 0);
}

// Copies a server file to a path on the client. The caller states the size it expects, and a file
// of another size is refused before the target is touched.
extern "C" WINSIM_API DWORD WINAPI ZMGetDataFile(ss::Connection connection, DWORD type, const char* remote,
                                                const char* local, DWORD, DWORD, DWORD size) {
  const std::string line = "ZMGetDataFile " + N(type) + " " + Text(remote) + " " + Text(local) + " " + N(size);
  Session* session = Find(connection);
  std::filesystem::path host;
  if (DWORD error = ServerFile(session, remote, host)) return Note(line, error);
  if (!local) return Note(line, ERROR_INVALID_PARAMETER);
  if (DWORD refused = Refused("ZMGetDataFile")) return Note(line, refused);
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(host, error);
  if (error) return Note(line, ERROR_FILE_NOT_FOUND);
  // Compared before the file is read, so the limit also bounds the memory used for the content.
  if (bytes != size || bytes > kLargestFile) return Note(line, ERROR_INVALID_DATA);
  std::ifstream in(host, std::ios::binary);
  std::vector<char> content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Tests the bytes actually read, in case the file changed or reading stopped early after its
  // size was taken.
  if (content.size() != size) return Note(line, ERROR_READ_FAULT);
  char16_t target[MAX_PATH] = {};
  // The local path may contain variables such as %TEMP%. The count returned includes the
  // terminator; a count above MAX_PATH means the result did not fit and target cannot be used.
  const DWORD expanded = ExpandEnvironmentStringsW(Wide(local).c_str(), target, MAX_PATH);
  if (expanded == 0 || expanded > MAX_PATH) return Note(line, ERROR_FILENAME_EXCED_RANGE);
  // Replaces an existing file. With no sharing granted, another process cannot open it while it is
  // half written.
  HANDLE file = CreateFileW(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Note(line, GetLastError());
  DWORD written = 0;
  // An empty file needs no write: written stays 0 and equals the size, so the check below passes.
  const BOOL ok = content.empty() || WriteFile(file, content.data(), size, &written, nullptr);
  // Taken before CloseHandle, which could change the last error. A failure with no error code set
  // is reported as ERROR_WRITE_FAULT, so it cannot pass for success.
  const DWORD failure = ok && written == size ? 0 : (GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
  CloseHandle(file);
  if (failure) {
    // Removes the incomplete file. This has to follow CloseHandle, because the handle was opened
    // without sharing and would block the deletion.
    DeleteFileW(target);
    return Note(line, failure);
  }
  SetSaved(session->server, true);
  return Note(line, 0);
}

extern "C" WINSIM_API DWORD WINAPI ZMGetPrinterDataSize(ss::Connection connection, DWORD type, const char* printer,
                                                       const char* key, const char* value, DWORD* size) {
  const std::string line = "ZMGetPrinterDataSize " + N(type) + " " + Text(printer) + " " + Text(key) + " " + Text(value);
  if (!size) return Note(line, ERROR_INVALID_PARAMETER);
  *size = 0;
  std::vector<BYTE> data;
  // Uses the same lookup as ZMGetPrinterData, so the two agree as long as the server's data does
  // not change between them. A value that exists without data gives size 0 and success.
  if (DWORD error = ServerValue(Find(connection), printer, key, value, data)) return Note(line, error);
  *size = static_cast<DWORD>(data.size());
  return Note(line + " " + N(*size), 0);
}

extern "C" WINSIM_API DWORD WINAPI ZMGetPrinterData(ss::Connection connection, DWORD type, const char* printer,
                                                   const char* key, const char* value, DWORD size, BYTE* buffer) {
  const std::string line = "ZMGetPrinterData " + N(type) + " " + Text(printer) + " " + Text(key) + " " + Text(value);
  std::vector<BYTE> data;
  if (DWORD error = ServerValue(Find(connection), printer, key, value, data)) return Note(line, error);
  // The refusal set for this export does not affect ZMGetPrinterDataSize, so a test can let the
  // sizing succeed and the fetch fail.
  if (DWORD refused = Refused("ZMGetPrinterData")) return Note(line, refused);
  // Reads the value anew, so one that grew since the sizing call gives ERROR_MORE_DATA and nothing
  // is copied. The registry type of the value is not passed on.
  if (!buffer || data.size() > size) return Note(line, ERROR_MORE_DATA);
  std::memcpy(buffer, data.data(), data.size());
  return Note(line, 0);
}

extern "C" WINSIM_API DWORD WINAPI ZMDevmodeSize(ss::Connection connection, DWORD type, const char* printer, DWORD* size) {
  const std::string line = "ZMDevmodeSize " + N(type) + " " + Text(printer);
  if (!size) return Note(line, ERROR_INVALID_PARAMETER);
  *size = 0;
  std::vector<BYTE> devmode;
  // A printer without a devmode is answered with ERROR_FILE_NOT_FOUND, so success does not come
  // with a size of 0.
  if (DWORD error = ServerDevmode(Find(connection), printer, devmode)) return Note(line, error);
  *size = static_cast<DWORD>(devmode.size());
  return Note(line + " " + N(*size), 0);
}

extern "C" WINSIM_API DWORD WINAPI ZMDevmode(ss::Connection connection, DWORD type, const char* printer, DWORD size,
                                            BYTE* buffer) {
  const std::string line = "ZMDevmode " + N(type) + " " + Text(printer) + " " + N(size);
  std::vector<BYTE> devmode;
  if (DWORD error = ServerDevmode(Find(connection), printer, devmode)) return Note(line, error);
  // The size is what ZMDevmodeSize gave. A larger buffer is accepted, and the bytes past the
  // devmode are left as they were.
  if (!buffer || devmode.size() > size) return Note(line, ERROR_MORE_DATA);
  std::memcpy(buffer, devmode.data(), devmode.size());
  return Note(line, 0);
}

// The server side converts and stores the devmode through the named library; here the request
// is recorded, which is what the client can see of it.
extern "C" WINSIM_API DWORD WINAPI ZMSetDevmode(DWORD type, const char16_t* printer, const char16_t* library,
                                               const char16_t* function, DWORD a, DWORD b) {
  const std::string line = "ZMSetDevmode " + N(type) + " " + Text(printer) + " " + Text(library) + " " + Text(function) +
                           " " + N(a) + " " + N(b);
  // The line is built before this check, so a call with a null argument is still recorded, with
  // null in its place.
  if (!printer || !library || !function) return Note(line, ERROR_INVALID_PARAMETER);
  return Note(line, Refused("ZMSetDevmode"));
}

extern "C" WINSIM_API DWORD WINAPI ZMSaveDevmodeClear(DWORD type, const char16_t* printer) {
  // Keeps no state to clear: the call is noted and answered with 0, for a null printer as well.
  return Note("ZMSaveDevmodeClear " + N(type) + " " + Text(printer), 0);
}

extern "C" WINSIM_API DWORD WINAPI ZbsCallLog(char* buffer, DWORD size) { return Log().Copy(buffer, size); }

// Empties the log alone; open sessions and the remembered server stay.
extern "C" WINSIM_API void WINAPI ZbsClearLog() { Log().Clear(); }
