/*
 * Opens a printer by name, holds its handle and spooler records for the event code, and moves the
 * pop-up setting out of the INI files into the printer's data. Open comes first, since the
 * fetches, the context and the copies all work on the handle it leaves. The records stay null
 * until fetched, and OpenContext falls back to the handle alone when a driver record is missing.
 */
#include "events/event_printer.h"

#include "context/context_open.h"
#include "system/memory.h"
#include "system/services.h"
#include "clients/outside_clients.h"
#include "install/csr_cleanup.h"
#include "install/driver_ini_lists.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/system_ini.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"

namespace zema::ui {
namespace {

constexpr char16_t kPopupKey[] = u"UserCustomizePopup";
constexpr DWORD kPopupTextChars = 260;

// Every character a digit: its decimal value; anything else (a sign, a space, a letter) is 0.
DWORD PopupValue(const char16_t* text) {
  DWORD value = 0;
  for (const char16_t* c = text; *c; ++c) {
    if (*c < u'0' || *c > u'9') return 0;
    // "12" goes 0, 1, 12; "1x" gives 0 rather than 1, because a bad character drops the digits
    // already read.
    value = value * 10 + static_cast<DWORD>(*c - u'0');
  }
  return value;
}

}  // namespace

bool EventPrinter::Open(const char16_t* name, std::initializer_list<DWORD> accesses) {
  // Runs before the name check, so even a null name leaves no old handle or records behind.
  Close();
  if (!name) return false;
  for (DWORD access : accesses) {
    // Masks are tried in the order given, so callers list the widest first.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    if (OpenPrinterW(const_cast<LPWSTR>(name), &handle_, &defaults)) return true;
    handle_ = nullptr;
  }
  return false;
}

void EventPrinter::Close() {
  MemFree(info_);
  MemFree(driver2_);
  MemFree(driver3_);
  // Nulling the pointers lets Close run again, from Open or the destructor, without a double free.
  info_ = nullptr;
  driver2_ = nullptr;
  driver3_ = nullptr;
  if (handle_) ClosePrinter(handle_);
  handle_ = nullptr;
}

void EventPrinter::FetchPrinterInfo() {
  // Pointers handed out earlier by info() dangle from here on.
  MemFree(info_);
  info_ = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(handle_, 2));
}

void EventPrinter::FetchDriverInfo() {
  MemFree(driver2_);
  MemFree(driver3_);
  driver2_ = static_cast<DRIVER_INFO_2W*>(SysGetPrinterDriver(handle_, 2));
  driver3_ = static_cast<DRIVER_INFO_3W*>(SysGetPrinterDriver(handle_, 3));
}

DriverContext* EventPrinter::OpenContext(std::uint32_t mode) const {
  // info_ may still be null here, as full() looks at the driver records only.
  if (full()) return ContextOpenModeWithInfo(handle_, handle_, mode, kClassSheets, info_, driver2_, driver3_);
  return ContextOpenMode(handle_, handle_, mode, kClassSheets);
}

HANDLE SysRevertToSelf() { return RevertToPrinterSelf(); }

void SysImpersonateClient(HANDLE token) {
  // A null token means there was no client identity to put back.
  if (token) ImpersonatePrinterClient(token);
}

SpoolerSelf::SpoolerSelf() : token_(SysRevertToSelf()) {}
SpoolerSelf::~SpoolerSelf() { SysImpersonateClient(token_); }

int SysIsConnectionByName(const char16_t* printer_name) {
  if (!printer_name) return 0;
  EventPrinter printer;
  if (!printer.Open(printer_name, {kAccessRead})) return 0;
  return SysIsConnectionPrinter(printer.handle());
}

void EventCleanupCsr(const EventPrinter& printer, int type) {
  if (!SysIsVistaOrLater()) return;
  SettingsLock lock(nullptr);
  InstallCleanupCsr(printer.handle(), printer.info(), 0, type);
}

int EventCopyPopupSetting(HANDLE printer, const char16_t* section, const char16_t* ini, int keep_time_mode) {
  if (!section || !ini || !*ini) return 0;
  SettingsLock lock(nullptr);
  char16_t text[kPopupTextChars] = {};
  IniReadString(section, kPopupKey, u"*", text, kPopupTextChars, ini);
  // The default "*" marks an absent key, so an empty value still counts as present and is stored
  // as 0.
  if (text[0] == u'*' && text[1] == u'\0') return 0;
  DWORD value = PopupValue(text);
  // On failure the key stays in the INI, so the setting is not lost.
  if (!PrnDataWriteValue(printer, &value, sizeof value, REG_DWORD, kPopupKey)) return 0;
  IniWriteStringKeepTime(section, kPopupKey, nullptr, ini, keep_time_mode);
  return 1;
}

void EventCopyPopupSettings(const EventPrinter& printer) {
  DriverContext* context = printer.OpenContext(0);
  if (!context) return;
  const char16_t* section = ContextGetPrinterSection(context);
  // The system INI comes second, so its value wins when both files hold the key.
  EventCopyPopupSetting(printer.handle(), section, PathGetDriverIni(context), 1);
  char16_t system_ini[MAX_PATH] = {};
  if (InstallBuildSystemIniPath(system_ini, MAX_PATH)[0])
    EventCopyPopupSetting(printer.handle(), section, system_ini, 0);
  ContextClose(context);
}

}  // namespace zema::ui
