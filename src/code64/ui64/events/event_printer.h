// What the conversion, the upgrade and the printer events share: the printer opened by name with
// the first access that the spooler grants, its spooler records, the switch to the spooler's own
// identity for the work, and the clean-up of the client-side-rendering sections with a type.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "winsim/win32.h"

namespace zema {
struct DriverContext;
}

namespace zema::ui {

// Access masks the exports open printers with.
inline constexpr DWORD kAccessAll = PRINTER_ALL_ACCESS;
inline constexpr DWORD kAccessRead = PRINTER_READ;
inline constexpr DWORD kAccessServerAll = SERVER_ALL_ACCESS;
inline constexpr DWORD kAccessUse = PRINTER_ACCESS_USE;

// A printer opened by name and its records; everything is closed and freed on destruction.
class EventPrinter {
 public:
  EventPrinter() = default;
  ~EventPrinter() { Close(); }
  EventPrinter(const EventPrinter&) = delete;
  EventPrinter& operator=(const EventPrinter&) = delete;

  // Opens `name` with the first of `accesses` that succeeds (closing what was open before).
  bool Open(const char16_t* name, std::initializer_list<DWORD> accesses);
  void Close();
  // Each fetch replaces the record it fetched before.
  void FetchPrinterInfo();
  void FetchDriverInfo();
  void FetchAll() {
    FetchDriverInfo();
    FetchPrinterInfo();
  }

  // Both driver records: the context can be opened from the records alone.
  bool full() const { return driver2_ && driver3_; }
  // A context of class 0x80000000 with `mode`, from the records when they are full.
  DriverContext* OpenContext(std::uint32_t mode) const;

  HANDLE handle() const { return handle_; }
  const PRINTER_INFO_2W* info() const { return info_; }
  const DRIVER_INFO_2W* driver2() const { return driver2_; }
  const DRIVER_INFO_3W* driver3() const { return driver3_; }

 private:
  HANDLE handle_ = nullptr;
  PRINTER_INFO_2W* info_ = nullptr;
  DRIVER_INFO_2W* driver2_ = nullptr;
  DRIVER_INFO_3W* driver3_ = nullptr;
};

// Runs the work of a printer event as the spooler itself; the client's identity is back when the
// scope ends.
class SpoolerSelf {
 public:
  SpoolerSelf();
  ~SpoolerSelf();
  SpoolerSelf(const SpoolerSelf&) = delete;
  SpoolerSelf& operator=(const SpoolerSelf&) = delete;

 private:
  HANDLE token_;
};

HANDLE SysRevertToSelf();
void SysImpersonateClient(HANDLE token);

// 0 for a null name; else whether the printer is a connection (0 when it cannot be opened).
int SysIsConnectionByName(const char16_t* printer_name);

// The clean-up of the client-side-rendering sections of `type`, under the settings mutex, on
// Windows Vista and later.
void EventCleanupCsr(const EventPrinter& printer, int type);

// "UserCustomizePopup" of `section` in `ini` into the printer's data as a REG_DWORD, the key then
// deleted from the INI (keeping its time by `keep_time_mode`); 1 when printer data was written.
int EventCopyPopupSetting(HANDLE printer, const char16_t* section, const char16_t* ini, int keep_time_mode);
// The copy from the driver INI, then from the system install INI, on a context of its own.
void EventCopyPopupSettings(const EventPrinter& printer);

}  // namespace zema::ui
