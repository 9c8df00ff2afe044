/*
 * Serves the Windows printer calls from a simulated spooler store whose records describe local
 * printers and connections alike. A handle keeps a printer's id rather than its record, so calls
 * made through it look the printer up again in a fresh StateSnapshot. Changes run inside an
 * UpdateState callback that repeats the lookup and returns an error code, while answers to the
 * caller are laid out by PackPrinter through a Packer. Drivers are told of events only after the
 * snapshot's scope has ended, so data needed later is copied out first, and what was checked
 * before such a gap is checked again inside the update.
 */
#include <cstring>
#include <optional>
#include <string>

#include "internal/faults.h"
#include "winsim/handles.h"
#include "internal/unicode.h"
#include "spooler/handle.h"
#include "spooler/pack.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

namespace winsim::spooler {
namespace {

using internal::EqualNoCase;

constexpr DWORD kPrinterEnumIcon8 = 0x00800000;  // the icon flag level 1 reports for a printer

// Read from the current profile on each call, so local names are judged by the machine name of the
// moment.
std::u16string ComputerName() { return internal::Utf8ToUtf16(CurrentProfile().computer_name); }

// "\\THISPC\name" names a local printer; "\\THISPC" or nothing names the local server.
std::u16string StripLocalServer(std::u16string_view name, bool& is_server) {
  // With THISPC as the computer name, "\\THISPC\Laser" gives "Laser", while "\\OTHER\Laser" comes
  // back whole because a connection is found by its full name. "\\THISPC\" with nothing after the
  // slash gives an empty printer name, not the server.
  is_server = name.empty();
  if (name.size() > 2 && name[0] == u'\\' && name[1] == u'\\') {
    auto rest = name.substr(2);
    auto slash = rest.find(u'\\');
    // Without a second backslash `slash` is npos, and substr then takes the whole rest as the
    // server name.
    if (EqualNoCase(rest.substr(0, slash), ComputerName())) {
      if (slash == std::u16string_view::npos) {
        is_server = true;
        return {};
      }
      return std::u16string(rest.substr(slash + 1));
    }
  }
  return std::u16string(name);
}

// The bytes of a devmode that DevmodeFits took: its dmSize + dmDriverExtra.
std::vector<BYTE> DevmodeBytes(const DEVMODEW* devmode) {
  // An empty vector is how a record says that it has no devmode.
  if (!devmode) return {};
  const size_t size = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
  const auto* bytes = reinterpret_cast<const BYTE*>(devmode);
  return std::vector<BYTE>(bytes, bytes + size);
}

// The largest devmode a caller may hand for a printer of `driver` (named `printer`): nothing of
// the store stays held while the driver answers.
size_t LargestDevmodeFor(const std::u16string& printer, const std::u16string& driver) {
  // The optional outlives the inner scope, so the snapshot is gone by the time LargestDevmodeOf
  // runs. It stays empty when the store cannot be read or the driver is unknown, and the general
  // limit kLargestDevmode then applies.
  std::optional<DriverTarget> target;
  {
    StateSnapshot state;
    if (ReadState(state) == ERROR_SUCCESS)
      if (const DriverRecord* record = state->FindDriver(driver, u"")) target = DriverTarget{printer, *record};
  }
  return target ? LargestDevmodeOf(*target) : kLargestDevmode;
}

// Whether a caller's devmode for a printer of `driver` may be read: a null one may (it is none);
// otherwise false with ERROR_INVALID_PARAMETER when its sizes are not those of a devmode of the
// driver, so that nothing is read past what the driver's own devmode holds and nothing stored
// changes.
bool CallerDevmodeFits(const DEVMODEW* devmode, const std::u16string& printer, const std::u16string& driver) {
  // The null test comes first, so a call without a devmode neither reads the store nor asks the
  // driver.
  if (!devmode || DevmodeFits(devmode, LargestDevmodeFor(printer, driver))) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Copies a caller's level 2 record into a printer, whether new or existing. The print processor,
// datatype and devmode are taken only when given, so a null one leaves what the record already
// holds; the other fields are overwritten. The server, id and status are not touched. The devmode
// must have passed CallerDevmodeFits before, because its own size fields decide how many bytes are
// copied.
void ApplyInfo2(PrinterRecord& p, const PRINTER_INFO_2W& info) {
  p.name = Text(info.pPrinterName);
  p.share = Text(info.pShareName);
  p.port = Text(info.pPortName);
  p.driver = Text(info.pDriverName);
  p.comment = Text(info.pComment);
  p.location = Text(info.pLocation);
  p.sep_file = Text(info.pSepFile);
  if (info.pPrintProcessor) p.processor = info.pPrintProcessor;
  if (info.pDatatype) p.datatype = info.pDatatype;
  p.parameters = Text(info.pParameters);
  if (info.pDevMode) p.devmode = DevmodeBytes(info.pDevMode);
  p.attributes = info.Attributes;
  p.priority = info.Priority;
  p.default_priority = info.DefaultPriority;
  p.start_time = info.StartTime;
  p.until_time = info.UntilTime;
}

// Counts only the printer's jobs that still have the spooling bit set; a job without it stays in
// the store uncounted.
DWORD JobCount(const State& state, DWORD printer_id) {
  DWORD count = 0;
  for (const auto& job : state.jobs)
    if (job.printer_id == printer_id && (job.status & JOB_STATUS_SPOOLING)) ++count;
  return count;
}

// Writes one printer as record number `index` of the answer. Record can give null, and then only
// the write through `r` is skipped: the strings and bytes are packed in either case. The strings
// come from `p` and `state`, so both must live until packing ends.
void PackPrinter(Packer& pack, size_t index, DWORD level, const PrinterRecord& p, const State& state) {
  switch (level) {
    case 1: {
      auto* r = pack.Record<PRINTER_INFO_1W>(index);
      // A printer "Laser" with driver "Acme" in "Hall" reads "Laser,Acme,Hall"; an empty location
      // leaves the comma at the end.
      std::u16string description = p.FullName() + u"," + p.driver + u"," + p.location;
      LPWSTR desc = pack.String(description), name = pack.String(p.FullName()), comment = pack.String(p.comment);
      if (r) *r = {kPrinterEnumIcon8, desc, name, comment};
      break;
    }
    case 2: {
      auto* r = pack.Record<PRINTER_INFO_2W>(index);
      PRINTER_INFO_2W info{};
      info.pServerName = pack.String(p.server, true);
      info.pPrinterName = pack.String(p.FullName());
      info.pShareName = pack.String(p.share);
      info.pPortName = pack.String(p.port);
      info.pDriverName = pack.String(p.driver);
      info.pComment = pack.String(p.comment);
      info.pLocation = pack.String(p.location);
      info.pDevMode = reinterpret_cast<LPDEVMODEW>(pack.Bytes(p.devmode));
      info.pSepFile = pack.String(p.sep_file);
      info.pPrintProcessor = pack.String(p.processor);
      info.pDatatype = pack.String(p.datatype);
      info.pParameters = pack.String(p.parameters);
      // The local or network bit is worked out from the server name on the way out and added to
      // the stored attributes, here and in level 4.
      info.Attributes = p.attributes | (p.server.empty() ? PRINTER_ATTRIBUTE_LOCAL : PRINTER_ATTRIBUTE_NETWORK);
      info.Priority = p.priority;
      info.DefaultPriority = p.default_priority;
      info.StartTime = p.start_time;
      info.UntilTime = p.until_time;
      info.Status = p.status;
      // The job count is not kept in the printer record, which is why packing needs the whole
      // state.
      info.cJobs = JobCount(state, p.id);
      if (r) *r = info;
      break;
    }
    case 4: {
      auto* r = pack.Record<PRINTER_INFO_4W>(index);
      LPWSTR name = pack.String(p.FullName()), server = pack.String(p.server, true);
      DWORD attributes = p.attributes | (p.server.empty() ? PRINTER_ATTRIBUTE_LOCAL : PRINTER_ATTRIBUTE_NETWORK);
      if (r) *r = {name, server, attributes};
      break;
    }
    case 7: {
      auto* r = pack.Record<PRINTER_INFO_7W>(index);
      LPWSTR guid = pack.String(p.object_guid, true);
      if (r) *r = {guid, p.ds_action};
      break;
    }
    case 8: {
      auto* r = pack.Record<PRINTER_INFO_8W>(index);
      auto* devmode = reinterpret_cast<LPDEVMODEW>(pack.Bytes(p.devmode));
      if (r) r->pDevMode = devmode;
      break;
    }
  }
}

// Level 9 is the current user's, read from the user's hive rather than the spooler's store.
void PackUserDevmode(Packer& pack, const std::vector<BYTE>& devmode) {
  auto* r = pack.Record<PRINTER_INFO_9W>(0);
  auto* bytes = reinterpret_cast<LPDEVMODEW>(pack.Bytes(devmode));
  if (r) r->pDevMode = bytes;
}

// Reads the store and finds the printer of that full name in it; null with the last error set.
const PrinterRecord* ReadPrinterNamed(std::u16string_view name, StateSnapshot& state) {
  // The returned pointer leads into `state`, so it is good only while the caller keeps that
  // snapshot.
  if (!ReadStateForCall(state)) return nullptr;
  const PrinterRecord* printer = state->FindPrinterByName(name);
  if (!printer) SetLastError(ERROR_INVALID_PRINTER_NAME);
  return printer;
}

// Zero doubles as the answer for an unknown level, and GetPrinterW relies on that to refuse it.
size_t RecordSize(DWORD level) {
  switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 7: return sizeof(PRINTER_INFO_7W);
    case 8: return sizeof(PRINTER_INFO_8W);
    case 9: return sizeof(PRINTER_INFO_9W);
    default: return 0;
  }
}

}  // namespace

// Gives null for a handle that is not a printer's, and callers then fail without setting an error
// of their own. The shared pointer keeps the handle's data alive through the call even if another
// thread closes the handle meanwhile.
std::shared_ptr<PrinterHandle> GetPrinterHandle(HANDLE handle) {
  return internal::LookupHandleAs<PrinterHandle>(handle);
}

// Finds the printer by id, so an open handle survives a rename. Both null results set the last
// error, which the update callbacks depend on: they return GetLastError() as their result. A
// server handle gives ERROR_INVALID_HANDLE, and a printer deleted since the handle was opened
// gives ERROR_INVALID_PRINTER_NAME.
const PrinterRecord* HandlePrinter(const PrinterHandle& handle, const State& state) {
  if (handle.server) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const PrinterRecord* printer = state.FindPrinter(handle.printer_id);
  if (!printer) SetLastError(ERROR_INVALID_PRINTER_NAME);
  return printer;
}

// Moves ReadState's returned code into the last error, as the exported calls must report it; on
// success the last error is left alone.
bool ReadStateForCall(StateSnapshot& state) {
  DWORD error = ReadState(state);
  if (error) SetLastError(error);
  return error == ERROR_SUCCESS;
}

// As with ReadPrinterNamed, the pointer is good only as long as the caller's snapshot.
const PrinterRecord* ReadHandlePrinter(const PrinterHandle& handle, StateSnapshot& state) {
  return ReadStateForCall(state) ? HandlePrinter(handle, *state) : nullptr;
}

// Accepts a name that is not empty, has no comma or backslash, and is well-formed UTF-16. The
// backslash has to stay out because it parts server from printer in a full name.
DWORD CheckPrinterName(std::u16string_view name) {
  if (name.empty()) return ERROR_INVALID_PRINTER_NAME;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c == u',' || c == u'\\') return ERROR_INVALID_PRINTER_NAME;
    if (c >= 0xDC00 && c <= 0xDFFF) return ERROR_INVALID_PRINTER_NAME;  // a low half without its high one
    if (c >= 0xD800 && c <= 0xDBFF) {
      // The end of the name is tested first, so the next unit is read only when there is one. The
      // pair D83D DE00 passes, while D83D alone or before a plain letter is refused.
      if (i + 1 == name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return ERROR_INVALID_PRINTER_NAME;
      // Steps over the low half just checked; otherwise the next round would refuse it as one
      // without its high half.
      ++i;
    }
  }
  return ERROR_SUCCESS;
}

// Rewrites the DsSpooler values that mirror the printer's own fields, leaving other values under
// that key as they are. It must run after name, share, driver, location, comment and server have
// been set, since it reads them all. The UNC name uses the share name and falls back to the
// printer name when there is no share.
void RefreshDsSpooler(PrinterRecord& printer) {
  auto sz = [](std::u16string_view text) {
    // The buffer is zeroed and one unit longer than the text, so the copy leaves a terminating
    // zero: "abc" takes four units, of which three are copied.
    Value v{REG_SZ, std::vector<BYTE>((text.size() + 1) * sizeof(WCHAR), 0)};
    std::memcpy(v.data.data(), text.data(), text.size() * sizeof(WCHAR));
    return v;
  };
  // A stored server name starts with two backslashes, which are cut here: "\\PRN" becomes "PRN".
  // AddPrinterW lets no other form into the store.
  std::u16string server = printer.server.empty() ? ComputerName() : printer.server.substr(2);
  DataKey* key = nullptr;
  for (auto& k : printer.keys)
    if (EqualNoCase(k.name, u"DsSpooler")) key = &k;
  // The pointer into `keys` stays good because nothing is added to that vector afterwards; only
  // the key's own values grow.
  if (!key) key = &printer.keys.emplace_back(DataKey{u"DsSpooler", {}});
  auto set = [&](std::u16string name, Value value) {
    for (auto& [n, v] : key->values)
      if (EqualNoCase(n, name)) {
        // An existing value is replaced in place and keeps its stored spelling, so repeated
        // refreshes add no duplicates.
        v = std::move(value);
        return;
      }
    key->values.emplace_back(std::move(name), std::move(value));
  };
  set(u"printerName", sz(printer.name));
  set(u"shortServerName", sz(server));
  set(u"serverName", sz(server));
  set(u"driverName", sz(printer.driver));
  set(u"uNCName", sz(u"\\\\" + server + u"\\" + (printer.share.empty() ? printer.name : printer.share)));
  set(u"location", sz(printer.location));
  set(u"description", sz(printer.comment));
}

}  // namespace winsim::spooler

using namespace winsim::spooler;
using winsim::internal::FailNow;

// Opens a printer, or the local server when no printer is named. The out handle is cleared before
// anything else can fail, and the new handle is inserted only after the last check, so a failed
// open leaves none behind.
WINSIM_API BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault) {
  if (!phPrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *phPrinter = nullptr;
  if (FailNow("OpenPrinterW")) return FALSE;
  bool is_server = false;
  std::u16string name = StripLocalServer(Text(pPrinterName), is_server);

  auto handle = std::make_shared<PrinterHandle>();
  handle->server = is_server;
  // Missing defaults and a desired access of zero mean the same: ask for enumeration on the server
  // or for use on a printer.
  ACCESS_MASK desired = pDefault && pDefault->DesiredAccess ? pDefault->DesiredAccess
                                                            : (is_server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE);
  ACCESS_MASK granted = 0;
  // Access is judged before the name is looked up, so a caller refused here is not told whether
  // the printer exists.
  if (!GrantAccess(is_server, desired, granted)) return FALSE;
  std::u16string full_name, driver;
  if (!is_server) {
    // The snapshot ends with this block because the devmode check below may ask the driver; hence
    // the id and names are copied out.
    StateSnapshot state;
    const PrinterRecord* printer = ReadPrinterNamed(name, state);
    if (!printer) return FALSE;
    handle->printer_id = printer->id;
    full_name = printer->FullName();
    driver = printer->driver;
  }
  handle->access = granted;
  const DEVMODEW* devmode = pDefault ? pDefault->pDevMode : nullptr;
  if (devmode && !CallerDevmodeFits(devmode, full_name, driver)) return FALSE;
  if (devmode) handle->devmode = DevmodeBytes(devmode);
  *phPrinter = winsim::internal::InsertHandle(handle);
  return TRUE;
}

WINSIM_API BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
  // The type check keeps this call from closing a handle of some other kind.
  if (!GetPrinterHandle(hPrinter)) return FALSE;
  return CloseHandle(hPrinter);
}

// Answers one printer at the level asked. The handle is checked before the level, and the level
// before the store is read.
WINSIM_API BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  if (!RecordSize(Level)) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (FailNow("GetPrinterW")) return FALSE;
  StateSnapshot state;
  const PrinterRecord* printer = ReadHandlePrinter(*handle, state);
  if (!printer) return FALSE;
  if (Level == 9) {
    // The user's devmode is found by printer id and full name together, the same pair that
    // SetPrinterW writes it under.
    const std::vector<BYTE> devmode = ReadUserDevmode(printer->id, printer->FullName());
    return PackAnswer(RecordSize(Level), pPrinter, cbBuf, pcbNeeded,
                      [&](Packer& pack) { PackUserDevmode(pack, devmode); });
  }
  // The callback refers to `printer` and `state` rather than copying them, so the snapshot has to
  // last until PackAnswer returns.
  return PackAnswer(RecordSize(Level), pPrinter, cbBuf, pcbNeeded,
                    [&](Packer& pack) { PackPrinter(pack, 0, Level, *printer, *state); });
}

namespace {

// SetPrinterW levels 8 and 9: the printer's default devmode, which needs the right to administer
// the printer, or the current user's own, which any handle to the printer may set and, with a
// null devmode, remove. A devmode whose sizes are not a devmode's changes nothing.
BOOL SetDefaultDevmode(const PrinterHandle& handle, DWORD level, const DEVMODEW* devmode) {
  // These stay empty if the printer cannot be read. The call goes on regardless, and the lookup
  // further down reports the failure.
  std::u16string printer_name, driver;
  {
    StateSnapshot state;
    if (const PrinterRecord* printer = ReadHandlePrinter(handle, state)) {
      printer_name = printer->FullName();
      driver = printer->driver;
    }
  }
  // A null devmode is an error only at level 8; at level 9 it goes on to WriteUserDevmode as the
  // request to remove.
  if ((!devmode && level == 8) || !CallerDevmodeFits(devmode, printer_name, driver)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the shared default asks for administer access, and it does so after the devmode check, so
  // a malformed devmode is reported as such even to a caller without that right.
  if (level == 8 && !HasAccess(handle, PRINTER_ACCESS_ADMINISTER)) return FALSE;
  if (FailNow("SetPrinterW")) return FALSE;
  DWORD error = ERROR_SUCCESS;
  if (level == 8) {
    error = UpdateState([&](State& state) -> DWORD {
      // The printer may have been deleted since the snapshot above, so it is looked up again in
      // the state being changed.
      PrinterRecord* printer = HandlePrinter(handle, state);
      if (!printer) return GetLastError();
      printer->devmode = DevmodeBytes(devmode);
      return ERROR_SUCCESS;
    });
  } else {
    StateSnapshot state;
    const PrinterRecord* printer = ReadHandlePrinter(handle, state);
    if (!printer) return FALSE;
    const DWORD id = printer->id;
    const std::u16string name = printer->FullName();
    // Releases the store before the user's hive is written. `printer` points into the snapshot, so
    // the id and name must be copied before this.
    state.reset();
    error = WriteUserDevmode(id, name, devmode);
  }
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

// What the current user stored for a printer that is gone goes with it.
void ForgetUserDevmode(DWORD printer_id, const std::u16string& name) { WriteUserDevmode(printer_id, name, nullptr); }

}  // namespace

// Level 0 carries a command, levels 8 and 9 a devmode, and levels 2 and 7 change the printer's
// record. All but level 9 need administer access.
WINSIM_API BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  if (Level == 0) {
    // Pausing, resuming and purging a queue are the administrator's; they change nothing here.
    if (!HasAccess(*handle, PRINTER_ACCESS_ADMINISTER)) return FALSE;
    // The commands run from 1 to 4, so 0 and 5 are both refused.
    if (Command < PRINTER_CONTROL_PAUSE || Command > PRINTER_CONTROL_SET_STATUS) {
      SetLastError(ERROR_INVALID_PRINTER_COMMAND);
      return FALSE;
    }
    return TRUE;
  }
  if (Level != 2 && Level != 7 && Level != 8 && Level != 9) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (!pPrinter) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The records of levels 8 and 9 each hold a single devmode pointer, so one cast reads either.
  // This must come before the access check below, which would otherwise keep ordinary users from
  // setting their own devmode.
  if (Level == 8 || Level == 9)
    return SetDefaultDevmode(*handle, Level, reinterpret_cast<const PRINTER_INFO_9W*>(pPrinter)->pDevMode);
  if (!HasAccess(*handle, PRINTER_ACCESS_ADMINISTER) || FailNow("SetPrinterW")) return FALSE;
  if (Level == 2) {
    // A devmode whose sizes are not a devmode's is refused with the rest of the record, as levels 8
    // and 9 refuse it: it neither replaces nor erases the printer's stored default.
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    std::u16string printer_name;
    {
      StateSnapshot state;
      if (const PrinterRecord* printer = ReadHandlePrinter(*handle, state)) printer_name = printer->FullName();
    }
    // The devmode is measured against the driver named in the new record, not the printer's
    // present one, since the two are stored together. It is done before UpdateState because the
    // driver may have to answer.
    if (!CallerDevmodeFits(info->pDevMode, printer_name, Text(info->pDriverName))) return FALSE;
  }
  DWORD error = UpdateState([&](State& state) -> DWORD {
    PrinterRecord* printer = HandlePrinter(*handle, state);
    if (!printer) return GetLastError();
    // Level 7 touches the directory fields alone and needs none of the name and driver checks
    // below.
    if (Level == 7) {
      const auto* info = reinterpret_cast<const PRINTER_INFO_7W*>(pPrinter);
      printer->object_guid = Text(info->pszObjectGUID);
      printer->ds_action = info->dwAction;
      return ERROR_SUCCESS;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
    if (!info->pPrinterName || !*info->pPrinterName || !info->pDriverName || !state.FindDriver(info->pDriverName, u""))
      return info->pDriverName ? ERROR_UNKNOWN_PRINTER_DRIVER : ERROR_INVALID_PARAMETER;
    if (DWORD error = CheckPrinterName(info->pPrinterName)) return error;
    // Looks for the full name the printer would have afterwards: a connection on "\\PRN" renamed
    // to "Laser" is sought as "\\PRN\Laser". The server itself does not change here.
    PrinterRecord* other = state.FindPrinterByName(printer->server.empty() ? std::u16string(info->pPrinterName)
                                                                           : printer->server + u"\\" + info->pPrinterName);
    // Finding the printer itself is no conflict, so a record may be saved under its present name.
    if (other && other != printer) return ERROR_PRINTER_ALREADY_EXISTS;
    // Runs after the last check, so a refused record leaves the printer as it was. The mirrored
    // values are refreshed next, from the new fields.
    ApplyInfo2(*printer, *info);
    RefreshDsSpooler(*printer);
    return ERROR_SUCCESS;
  });
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

// Adds a printer from a level 2 record and returns a handle with full access. Once the record is
// stored the call no longer fails: trouble with the driver steps after that only leaves them
// undone.
WINSIM_API HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  if (Level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter);
  if (!info || !info->pPrinterName || !*info->pPrinterName || !info->pDriverName || !info->pPortName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (DWORD error = CheckPrinterName(info->pPrinterName)) {
    SetLastError(error);
    return nullptr;
  }
  if (!CallerIsAdministrator() || FailNow("AddPrinterW")) return nullptr;
  if (!CallerDevmodeFits(info->pDevMode, info->pPrinterName, info->pDriverName)) return nullptr;
  // A server name other than this computer's makes the printer one that this machine reaches as a
  // connection: the simulated network has one spooler for all servers.
  bool is_server = false;
  // A given pName wins over the record's server name even when it is empty, and empty means this
  // computer.
  std::u16string server = pName ? std::u16string(pName) : Text(info->pServerName);
  StripLocalServer(server, is_server);
  if (is_server) server.clear();
  // The search starts at 2 to pass the leading backslashes: "\\PRN" is accepted, "PRN" and
  // "\\PRN\Laser" are refused. For a local printer the name is empty and both tests pass.
  if (server.find(u'\\', 2) != std::u16string::npos || (!server.empty() && server.rfind(u"\\\\", 0) != 0)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  DWORD added = 0;
  DWORD error = UpdateState([&](State& state) -> DWORD {
    PrinterRecord p;
    ApplyInfo2(p, *info);
    // Set before FullName and RefreshDsSpooler are used, as both depend on the server.
    p.server = server;
    if (state.FindPrinterByName(p.FullName())) return ERROR_PRINTER_ALREADY_EXISTS;
    if (!state.FindDriver(p.driver, u"")) return ERROR_UNKNOWN_PRINTER_DRIVER;
    // The id is drawn only after the checks, and is noted in `added` before the record is moved
    // away.
    p.id = state.next_printer_id++;
    RefreshDsSpooler(p);
    added = p.id;
    state.printers.push_back(std::move(p));
    return ERROR_SUCCESS;
  });
  if (error) {
    SetLastError(error);
    return nullptr;
  }
  auto handle = std::make_shared<PrinterHandle>();
  handle->printer_id = added;
  handle->access = PRINTER_ALL_ACCESS;
  HANDLE result = winsim::internal::InsertHandle(handle);
  std::optional<DriverTarget> target;
  bool without_devmode = false;
  {
    StateSnapshot state;
    // The printer is read back from the store because the local record was moved into it. If it
    // cannot be found or has no driver target, the handle is returned without the driver steps.
    const PrinterRecord* printer = ReadState(state) ? nullptr : state->FindPrinter(added);
    if (printer) target = TargetOf(*printer, *state);
    if (!target) return result;
    without_devmode = printer->devmode.empty();
  }
  SendPrinterEvent(*target, PRINTER_EVENT_INITIALIZE);
  // A printer added without a devmode takes its driver's default one.
  if (without_devmode) {
    std::vector<BYTE> devmode = DriverDefaultDevmode(*target);
    if (!devmode.empty()) {
      UpdateState([&](State& s) -> DWORD {
        // The printer is looked up once more, since it may have been removed while the driver
        // worked. The result of this update is ignored because the printer has already been added.
        if (PrinterRecord* p = s.FindPrinter(added)) p->devmode = std::move(devmode);
        return ERROR_SUCCESS;
      });
    }
  }
  return result;
}

// Deletes the printer but leaves the caller's handle open; later calls that look the printer up
// through it fail, and ClosePrinter still has to be called.
WINSIM_API BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  if (!HasAccess(*handle, PRINTER_ACCESS_ADMINISTER) || FailNow("DeletePrinter")) return FALSE;
  // The driver hears of the deletion while the printer still exists, so that it can open it and
  // take its stored settings along.
  std::optional<DriverTarget> target;
  std::u16string name;
  {
    StateSnapshot state;
    const PrinterRecord* printer = ReadHandlePrinter(*handle, state);
    if (!printer) return FALSE;
    target = TargetOf(*printer, *state);
    name = printer->FullName();
  }
  if (target) SendPrinterEvent(*target, PRINTER_EVENT_DELETE);
  DWORD error = UpdateState([&](State& state) -> DWORD {
    const PrinterRecord* printer = HandlePrinter(*handle, state);
    if (!printer) return GetLastError();
    // The name is read again because the printer may have been renamed while the driver ran, and
    // before the erase, which leaves `printer` dangling.
    name = printer->FullName();
    std::erase_if(state.printers, [&](const PrinterRecord& p) { return p.id == handle->printer_id; });
    return ERROR_SUCCESS;
  });
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  // Comes last, so a deletion that fails keeps the user's settings. Its own result does not affect
  // the call.
  ForgetUserDevmode(handle->printer_id, name);
  return TRUE;
}

// Lists the local server's printers at level 1, 2 or 4. The name may be absent, empty or this
// computer's; another server is refused with ERROR_INVALID_NAME.
WINSIM_API BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned) {
  if (Level != 1 && Level != 2 && Level != 4) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (pcReturned) *pcReturned = 0;
  bool is_server = false;
  StripLocalServer(Text(Name), is_server);
  if (Name && *Name && !is_server) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  StateSnapshot state;
  if (!ReadStateForCall(state)) return FALSE;
  // One of these three flags is enough to choose the printers without a server, and the
  // connections flag chooses those with one. Both groups may be asked for together.
  bool local = Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_NAME | PRINTER_ENUM_DEFAULT);
  bool connections = Flags & PRINTER_ENUM_CONNECTIONS;
  // These pointers lead into `state`, which therefore has to stay unchanged until the answer is
  // packed.
  std::vector<const PrinterRecord*> chosen;
  for (const auto& p : state->printers)
    if (p.server.empty() ? local : connections) chosen.push_back(&p);
  // The size passed covers the fixed records of the whole list; three printers at level 4 make 3 *
  // sizeof(PRINTER_INFO_4W).
  BOOL ok = PackAnswer(RecordSize(Level) * chosen.size(), pPrinterEnum, cbBuf, pcbNeeded, [&](Packer& pack) {
    for (size_t i = 0; i < chosen.size(); ++i) PackPrinter(pack, i, Level, *chosen[i], *state);
  });
  // Set only on success, so a buffer that is too small leaves the count at zero.
  if (ok && pcReturned) *pcReturned = static_cast<DWORD>(chosen.size());
  return ok;
}

// Stores nothing: the named printer must already be in the store, and the call just tells its
// driver of the connection. The name is looked up whole, so it has to start with two backslashes.
WINSIM_API BOOL WINAPI AddPrinterConnectionW(LPWSTR pName) {
  std::u16string name = Text(pName);
  if (name.rfind(u"\\\\", 0) != 0) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  std::optional<DriverTarget> target;
  {
    StateSnapshot state;
    const PrinterRecord* printer = ReadPrinterNamed(name, state);
    if (!printer) return FALSE;
    target = TargetOf(*printer, *state);
  }
  if (target) SendPrinterEvent(*target, PRINTER_EVENT_ADD_CONNECTION);
  return TRUE;
}

WINSIM_API BOOL WINAPI DeletePrinterConnectionW(LPWSTR pName) {
  std::u16string name = Text(pName);
  // The connections kept here are the machine's, for every user: only an administrator removes one.
  auto check = [&](const State& state) -> DWORD {
    const PrinterRecord* printer = state.FindPrinterByName(name);
    // A record without a server is a local printer, which this call reports as an invalid name
    // rather than deleting.
    if (!printer || printer->server.empty()) return ERROR_INVALID_PRINTER_NAME;
    return CallerIsAdministrator() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  };
  // The driver hears of it while the connection still exists.
  std::optional<DriverTarget> target;
  {
    StateSnapshot state;
    if (!ReadStateForCall(state)) return FALSE;
    if (DWORD error = check(*state)) {
      SetLastError(error);
      return FALSE;
    }
    // The check has just found this name in the same snapshot, so the lookup cannot give null.
    target = TargetOf(*state->FindPrinterByName(name), *state);
  }
  if (target) SendPrinterEvent(*target, PRINTER_EVENT_DELETE_CONNECTION);
  DWORD id = 0;
  std::u16string full_name;
  DWORD error = UpdateState([&](State& state) -> DWORD {
    // Checked again because the store was free while the driver ran, and the connection may have
    // gone.
    if (DWORD refused = check(state)) return refused;
    const PrinterRecord* printer = state.FindPrinterByName(name);
    // Both are copied before the erase, which would leave `printer` dangling; they are needed for
    // the user's devmode afterwards.
    id = printer->id;
    full_name = printer->FullName();
    std::erase_if(state.printers, [&](const PrinterRecord& p) { return p.id == id; });
    return ERROR_SUCCESS;
  });
  if (error) {
    SetLastError(error);
    return FALSE;
  }
  ForgetUserDevmode(id, full_name);
  return TRUE;
}
