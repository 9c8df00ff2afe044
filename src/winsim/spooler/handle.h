// Printer handles: what OpenPrinterW granted, and the document in progress.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "internal/handles.h"
#include "spooler/store.h"
#include "winsim/spooler.h"

namespace winsim::spooler {

struct PrinterHandle : internal::KernelObject {
  internal::ObjectKind Kind() const override { return internal::ObjectKind::Printer; }

  bool server = false;     // a handle to the print server itself (forms, drivers)
  DWORD printer_id = 0;    // the printer's record; stays valid through renames
  ACCESS_MASK access = 0;  // what was granted
  DWORD job_id = 0;        // the document between StartDocPrinter and EndDocPrinter
  std::vector<BYTE> devmode;  // PRINTER_DEFAULTS devmode, used for jobs on this handle
};

// The handle's object, or null with ERROR_INVALID_HANDLE.
WINSIM_API std::shared_ptr<PrinterHandle> GetPrinterHandle(HANDLE handle);

// The handle's printer in `state`, or null with the last error set (a server handle, or a printer
// deleted since the handle was opened).
const PrinterRecord* HandlePrinter(const PrinterHandle& handle, const State& state);
inline PrinterRecord* HandlePrinter(const PrinterHandle& handle, State& state) {
  return const_cast<PrinterRecord*>(HandlePrinter(handle, std::as_const(state)));
}

// Reads the store for a call that answers BOOL: false with the last error set when it cannot.
bool ReadStateForCall(StateSnapshot& state);

// Reads the store and finds the handle's printer in it; null with the last error set.
const PrinterRecord* ReadHandlePrinter(const PrinterHandle& handle, StateSnapshot& state);

// The rights an open of a printer or of the server (`server`) for `desired` gets; false with
// ERROR_ACCESS_DENIED when the caller does not hold them all.
bool GrantAccess(bool server, ACCESS_MASK desired, ACCESS_MASK& granted);

// True when the handle was granted `right`; else false with ERROR_ACCESS_DENIED.
bool HasAccess(const PrinterHandle& handle, ACCESS_MASK right);

// True for an administrator; else false with ERROR_ACCESS_DENIED (what changes the machine's
// own printers, drivers and connections needs one).
bool CallerIsAdministrator();

// 0 when `name` may name a printer; else ERROR_INVALID_PRINTER_NAME (empty, a ',' or '\' that
// would break the "name,driver,location" and "\\server\name" forms, or broken UTF-16).
DWORD CheckPrinterName(std::u16string_view name);

// The largest devmode the spooler takes, public and private part together.
inline constexpr size_t kLargestDevmode = 0x10000;

// Whether a devmode's sizes are those of a devmode: dmSize from the smallest public part that
// carries dmFields to the whole DEVMODEW, public and private part together within `largest`.
bool DevmodeFits(const DEVMODEW* devmode, size_t largest = kLargestDevmode);

// The current user's default devmode for the printer of id `printer_id` and full name `name`
// (SetPrinterW level 9), or nothing when the user stored none for it.
std::vector<BYTE> ReadUserDevmode(DWORD printer_id, const std::u16string& name);
// Stores `devmode` as the current user's default devmode for the printer, or with a null one
// removes it; 0 or the registry's error.
DWORD WriteUserDevmode(DWORD printer_id, const std::u16string& name, const DEVMODEW* devmode);
// The current user's default devmode for the printer behind a printer handle, or nothing.
std::vector<BYTE> UserDevmodeOfHandle(HANDLE printer);

// Windows strings in and out of the records.
inline std::u16string Text(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// The "DsSpooler" values the spooler keeps for a printer, refreshed when it is added or renamed.
void RefreshDsSpooler(PrinterRecord& printer);

// What a call-out to a printer's driver needs: the printer's full name and its driver's record,
// copied out of the store so that no snapshot of it stays held while the driver runs (a change
// the driver makes meanwhile would have to copy the whole state).
struct DriverTarget {
  std::u16string printer;
  DriverRecord driver;
};

// The target of the printer in `state`; nothing when its driver is not installed.
std::optional<DriverTarget> TargetOf(const PrinterRecord& printer, const State& state);

// The driver library call-outs for printer events (DrvPrinterEvent of the configuration library).
void SendPrinterEvent(const DriverTarget& target, int event);

// The driver's default devmode for the printer (DrvConvertDevMode with CDM_DRIVER_DEFAULT), or
// nothing when the driver has none to give.
std::vector<BYTE> DriverDefaultDevmode(const DriverTarget& target);

// The largest devmode the spooler takes from a caller for a printer of the target's driver: the
// size of the driver's own devmode (DrvConvertDevMode's size query), as the driver reads no more
// of a caller's devmode than its own layout holds; the largest devmode when the driver cannot
// tell. The spooler never learns the size of a caller's buffer, so sizes beyond these are lies it
// must not read by.
size_t LargestDevmodeOf(const DriverTarget& target);

}  // namespace winsim::spooler
