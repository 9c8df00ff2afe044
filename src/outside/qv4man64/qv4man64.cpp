// The port monitor's bidirectional library of the driver package: fills the function table the
// driver calls, opens a port per printer and answers each query from that printer's device
// profile (device_profile.h), as the printer itself would answer over the port. It also answers
// the printer's network address. Every call is noted in a log that tests and tools read through
// QvCallLog.
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../call_log.h"
#include "clients/bidi_interface.h"
#include "device_profile.h"
#include "winsim/export.h"
#include "winsim/win32.h"

namespace {

namespace bd = zema::bidi;

// Hands out port and request handles and answers queries made on them from a copy of the printer's
// profile taken when the port was opened. The expected order is initialize, open a port, start a
// request on it or begin an extended one, query, then close the port, which also ends its
// requests. A query goes from request to port to profile, where a raw answer set for its id wins
// over the computed one. The handle maps sit in one shared state, and the calls that use them hold
// its lock throughout.
struct Port {
  std::string printer;
  device::Profile profile;
};

// Ports and requests draw their handles from the same counter, so a port handle passed where a
// request is expected is not found.
struct State {
  std::recursive_mutex lock;
  std::map<HANDLE, Port> ports;
  std::map<HANDLE, HANDLE> requests;  // request -> its port
  std::uintptr_t next_handle = 0x5156000;
  standin::CallLog log;
};

// Lives with the process: the library is never unmapped (see its build file).
State& Shared() {
  static State state;
  return state;
}

std::string Narrow(const char16_t* text) {
  std::string out;
  // Works per UTF-16 unit, so a character outside the basic plane becomes two question marks. A
  // null text gives an empty string, which OpenFor then refuses.
  for (; text && *text; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

// The counter is raised before use, so the first handle is 0x5156010 and the next 0x5156020. The
// caller must hold the state's lock.
HANDLE NewHandle(State& state) { return reinterpret_cast<HANDLE>(state.next_handle += 0x10); }

BOOL OpenFor(const char16_t* printer, HANDLE* port, DWORD* usable) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  // Both outputs are cleared before the checks, so a refused open leaves a null port and 0 rather
  // than the caller's old values.
  if (port) *port = nullptr;
  if (usable) *usable = 0;
  const std::string name = Narrow(printer);
  if (!port || !usable || name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto profile = device::Load(name);
  const std::string power = profile ? device::Text(*profile, "state", "on") : "none";
  // Noted before the decision, so a refused open shows in the log too, with state "none" when the
  // printer has no profile.
  state.log.Note("open port printer=" + name + " state=" + power);
  // No device behind the queue, or one that is switched off: the port does not open.
  if (!profile || power == "off") {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  const HANDLE handle = NewHandle(state);
  // The port keeps its own copy of the profile. A change to the file takes effect at the next
  // open, not on ports already open. An unreachable device still gets its port and TRUE; just the
  // usable flag tells it apart.
  state.ports[handle] = Port{name, *profile};
  *port = handle;
  *usable = power == "unreachable" ? 0 : 1;
  return TRUE;
}

BOOL WINAPI OpenPort(const char16_t* printer, HANDLE* port, DWORD* usable) { return OpenFor(printer, port, usable); }

void WINAPI ClosePort(HANDLE port) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  // Requests have no closing call of their own, so they go with their port. Erasing returns the
  // next element, which keeps the loop's iterator valid. An unknown port erases nothing and is
  // still noted.
  for (auto it = state.requests.begin(); it != state.requests.end();)
    it = it->second == port ? state.requests.erase(it) : std::next(it);
  state.ports.erase(port);
  state.log.Note("close port");
}

// The pointer leads into the map and holds until that port is erased, so use it under the same
// lock.
Port* FindPort(State& state, HANDLE port) {
  auto it = state.ports.find(port);
  return it == state.ports.end() ? nullptr : &it->second;
}

Port* PortOfRequest(State& state, HANDLE request) {
  auto it = state.requests.find(request);
  return it == state.requests.end() ? nullptr : FindPort(state, it->second);
}

BOOL WINAPI StartRequest(HANDLE port, HANDLE* request, DWORD flags, ULONG_PTR* ignored) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  if (ignored) *ignored = 0;
  Port* open = FindPort(state, port);
  char line[64];
  std::snprintf(line, sizeof line, "start request flags=0x%X", flags);
  state.log.Note(line);
  // The value is read as a number: "refuse-start = 1" refuses, while a word such as "yes" reads as
  // 0 and does not.
  if (!open || !request || device::Number(open->profile, "refuse-start")) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  *request = NewHandle(state);
  state.requests[*request] = port;
  return TRUE;
}

// The request handle is read as well as written, so the caller must set it beforehand, to null if
// it has none. A known handle is kept and serves plain and extended queries alike; otherwise a new
// one is made for this port.
BOOL WINAPI BeginExtended(HANDLE port, HANDLE* request, WORD category, DWORD) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Port* open = FindPort(state, port);
  state.log.Note("begin extended category=" + std::to_string(category));
  if (!open || !request || category != bd::kExtendedCategory || device::Number(open->profile, "no-extended")) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // The extended request goes on under the handle the caller holds.
  if (!state.requests.count(*request)) {
    *request = NewHandle(state);
    state.requests[*request] = port;
  }
  return TRUE;
}

BOOL WINAPI GetModelName(HANDLE port, DWORD, char16_t* buffer, DWORD chars) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Port* open = FindPort(state, port);
  state.log.Note("model name");
  if (!open || !buffer || chars == 0) return FALSE;
  const std::string model = device::Text(open->profile, "model");
  DWORD i = 0;
  // The bound leaves room for the terminator: with 5 characters, "pelora" is cut to "pelo". The
  // cast to unsigned char keeps a byte of 0x80 or above from being sign-extended into a different
  // character.
  for (; i + 1 < chars && i < model.size(); ++i) buffer[i] = static_cast<unsigned char>(model[i]);
  buffer[i] = 0;
  return TRUE;
}

void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  // Lowest byte first, whatever the host's order: 0x104 is stored as 04 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutText(std::vector<std::uint8_t>& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
  // The terminator is part of the answer and of its size, and it is what separates several names
  // packed one after another.
  bytes.push_back(0);
}

// What the device answers to a plain query: the values and the query's result; no bytes means
// it has nothing to report.
std::uint32_t Answer(const device::Profile& profile, DWORD id, std::vector<std::uint8_t>& bytes) {
  // The tray queries walk the same sorted list, so entry i of the paper, media and attribute
  // answers belongs to entry i of the tray numbers. The custom paper queries line up in the same
  // way.
  const auto trays = device::Trays(profile);
  const auto papers = device::CustomPapers(profile);
  const auto count = [](std::size_t n) { return static_cast<std::uint32_t>(n); };
  switch (id) {
    case bd::kQueryTrays:
      for (const auto& tray : trays) Put32(bytes, tray.number);
      return count(trays.size());
    case bd::kQueryTrayPaper:
      for (const auto& tray : trays) Put32(bytes, tray.paper);
      return count(trays.size());
    case bd::kQueryTrayMedia:
      for (const auto& tray : trays) Put32(bytes, tray.media);
      return count(trays.size());
    case bd::kQueryTrayAttributes:
      for (const auto& tray : trays) Put32(bytes, tray.attributes);
      return count(trays.size());
    case bd::kQueryOptions: {
      const auto options = device::Numbers(device::Text(profile, "options"));
      for (auto option : options) Put32(bytes, option);
      return count(options.size());
    }
    case bd::kQueryMemory:
      // An absent key reports nothing, with result 0 and no bytes, which differs from a stored 0
      // that gives four zero bytes and result 1.
      if (!profile.count("memory")) return 0;
      Put32(bytes, device::Number(profile, "memory"));
      return 1;
    case bd::kQuerySystemVersion:
      if (!profile.count("system-version")) return 0;
      PutText(bytes, device::Text(profile, "system-version"));
      return 1;
    case bd::kQueryTwoColour:
    case bd::kQueryMarking: {
      const char* key = id == bd::kQueryTwoColour ? "two-colour" : "marking";
      if (!profile.count(key)) return 0;
      Put32(bytes, device::Number(profile, key));
      return 1;
    }
    case bd::kQueryCustomCount:
      // These are positions counted from 1, not the numbers in the keys: custom.5 and custom.9 are
      // reported as 1 and 2.
      for (std::size_t i = 0; i < papers.size(); ++i) Put32(bytes, static_cast<std::uint32_t>(i + 1));
      return count(papers.size());
    case bd::kQueryCustomTypes:
      for (const auto& paper : papers) Put32(bytes, paper.media);
      return count(papers.size());
    case bd::kQueryCustomNames:
      for (const auto& paper : papers) PutText(bytes, paper.name);
      return count(papers.size());
    case bd::kQueryCustomCharsets:
      for (const auto& paper : papers) Put32(bytes, paper.charset);
      return count(papers.size());
    default:
      return 0;
  }
}

// False means the id is unknown. A known id whose key is absent returns true with no bytes, and
// ExtendedQuery relies on that difference.
bool ExtendedAnswer(const device::Profile& profile, DWORD id, std::vector<std::uint8_t>& bytes) {
  switch (id) {
    case bd::kExtendedMemoryType:
      if (!profile.count("memory-type")) return true;
      Put32(bytes, device::Number(profile, "memory-type"));
      return true;
    case bd::kExtendedEmulationVersion:
      if (profile.count("emulation-version")) PutText(bytes, device::Text(profile, "emulation-version"));
      return true;
    case bd::kExtendedOther:
      if (profile.count("other")) PutText(bytes, device::Text(profile, "other"));
      return true;
    default:
      return false;
  }
}

void CopyOut(const std::vector<std::uint8_t>& bytes, void* buffer, DWORD size) {
  // Copies no more than the smaller of the two sizes. A raw answer may be longer than the buffer,
  // because it skips the size check that computed answers pass through.
  if (buffer && !bytes.empty()) std::memcpy(buffer, bytes.data(), std::min<std::size_t>(size, bytes.size()));
}

DWORD WINAPI Query(HANDLE request, DWORD id, void* buffer, DWORD size, DWORD* needed) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Port* open = PortOfRequest(state, request);
  char line[80];
  std::snprintf(line, sizeof line, "query %u size=%u", id, buffer ? size : 0);
  state.log.Note(line);
  if (needed) *needed = 0;
  if (!open || !needed) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A raw answer goes out as set up, with no size check: the needed size and the result come from
  // the profile even if they disagree with the bytes copied.
  if (auto raw = device::Raw(open->profile, std::to_string(id))) {
    *needed = raw->needed;
    CopyOut(raw->bytes, buffer, size);
    return raw->result;
  }
  std::vector<std::uint8_t> bytes;
  const std::uint32_t result = Answer(open->profile, id, bytes);
  *needed = static_cast<DWORD>(bytes.size());
  // Callers ask for the size first and then for the data. Trays 51 and 60 need 8 bytes; a null or
  // shorter buffer gets that size, result 0 and no data. With 8 bytes the buffer receives 33 00 00
  // 00 3C 00 00 00 and the result is 2.
  if (!buffer || size < bytes.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  CopyOut(bytes, buffer, size);
  return result;
}

BOOL WINAPI ExtendedQuery(HANDLE request, WORD category, DWORD id, void* buffer, DWORD size, DWORD* needed) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  Port* open = PortOfRequest(state, request);
  char line[80];
  std::snprintf(line, sizeof line, "extended query %u size=%u", id, buffer ? size : 0);
  state.log.Note(line);
  if (needed) *needed = 0;
  if (!open || !needed || category != bd::kExtendedCategory) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The "x" keeps extended ids apart from plain ones, so "answer.x5" and "answer.5" can be set
  // separately.
  if (auto raw = device::Raw(open->profile, "x" + std::to_string(id))) {
    *needed = raw->needed;
    CopyOut(raw->bytes, buffer, size);
    return raw->result ? TRUE : FALSE;
  }
  std::vector<std::uint8_t> bytes;
  if (!ExtendedAnswer(open->profile, id, bytes)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  *needed = static_cast<DWORD>(bytes.size());
  // A sizing call is refused for access, as the port monitor does, and still says the size.
  if (!buffer || size < bytes.size()) {
    SetLastError(ERROR_ACCESS_DENIED);
    // Version text "E2.05" needs 6 bytes with its terminator, so a sizing call gets 6 and FALSE.
    // When there is nothing to report the size is 0 and the call returns TRUE.
    return bytes.empty() ? TRUE : FALSE;
  }
  CopyOut(bytes, buffer, size);
  return TRUE;
}

}  // namespace

// Must run before calls through the table, as it sets the entries. The slot named unused is nulled
// too, so it does not keep whatever the caller's memory held.
extern "C" WINSIM_API BOOL WINAPI OrvenInitializeBidiApiV2W(bd::FunctionTable* table) {
  Shared().log.Note("initialize");
  if (!table) return FALSE;
  table->open_port = OpenPort;
  table->close_port = ClosePort;
  table->start_request = StartRequest;
  table->begin_extended = BeginExtended;
  table->get_model_name = GetModelName;
  table->unused = nullptr;
  table->query = Query;
  table->extended_query = ExtendedQuery;
  return TRUE;
}

// Does the same as the table's open_port, so its handles work with the table's functions; the last
// two arguments are ignored.
extern "C" WINSIM_API BOOL WINAPI OrvenOpenPort2ExW(const char16_t* printer, HANDLE* port, DWORD* usable, DWORD,
                                                   DWORD) {
  return OpenFor(printer, port, usable);
}

extern "C" WINSIM_API DWORD WINAPI PMGetWinPrnAddr(const char* printer, DWORD, DWORD size, char* buffer, DWORD) {
  State& state = Shared();
  std::lock_guard guard(state.lock);
  // The name is read up to its terminator or the fixed limit, so a field filled to its end without
  // a terminator is not read past.
  const std::string name = printer ? std::string(printer, strnlen(printer, bd::kAnsiPrinterNameBytes)) : "";
  state.log.Note("address printer=" + name);
  // Reads the file afresh and needs no open port. The state key is not looked at, so a printer
  // that is switched off still gives its address. Success is 0 here, unlike the BOOL calls above.
  auto profile = device::Load(name);
  if (!profile || !buffer || size == 0) return ERROR_NOT_FOUND;
  const std::string address = device::Text(*profile, "address");
  // As the port monitor does: the text as far as it fits, always terminated.
  std::snprintf(buffer, size, "%s", address.c_str());
  return 0;
}

extern "C" WINSIM_API DWORD WINAPI QvCallLog(char* buffer, DWORD size) { return Shared().log.Copy(buffer, size); }

// Clears just the log; open ports and requests stay as they are.
extern "C" WINSIM_API void WINAPI QvClearLog() { Shared().log.Clear(); }
