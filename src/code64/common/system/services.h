// The small operating-system layer of the settings core: text conversion, allocating spooler
// queries, printer tests, the settings mutex and the two cache locks, version tests, the
// terminal-server test and the administrator test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Text conversion through the machine's ANSI code page. A size below 1 means the text's length
// plus 1. The wide form always ends the buffer with a terminator; the ANSI form zero-fills the
// buffer and writes no terminator when the text fills it exactly (fixed-width fields use that).
char16_t* SysAnsiToWide(char16_t* buffer, const char* text, int size);
char* SysWideToAnsi(char* buffer, const char16_t* text, int size);
// True when the machine's code page holds every character of `text` as it is (no replacement and
// no nearest-looking character).
bool SysFitsAnsi(const char16_t* text);
// The whole of a text in the machine's ANSI code page, converted (a NUL ends it).
std::u16string SysAnsiToWideText(std::string_view text);
// A view of a terminated text; empty for null.
std::u16string_view SysWideView(const char16_t* text);
// Equal without regard to case, as the system compares file names and versions.
bool SysEqualNoCase(std::u16string_view a, std::u16string_view b);

// A fresh MemAllocZero block holding the printer's (or its driver's) record of `level`, or null.
void* SysGetPrinter(HANDLE printer, DWORD level);
void* SysGetPrinterDriver(HANDLE printer, DWORD level);
// A fresh copy of the printer's name (MemFree it), or null.
char16_t* SysDupPrinterName(HANDLE printer);
DWORD SysGetTickCount();
// The font families of the desktop's device context in the order the system enumerates them,
// leaving out a face that is not TrueType and a vertical face (its name begins with "@").
std::vector<std::u16string> SysInstalledFaces();

int SysIsConnectionPrinter(HANDLE printer);
int SysIsLocalPrinter(HANDLE printer);
int SysIsConnectionInfo(const PRINTER_INFO_2W* info);
int SysIsLocalInfo(const PRINTER_INFO_2W* info);
int SysIsConnection(DriverContext* context);
int SysIsBidiEnabled(DriverContext* context);
int SysIsPrinterRenamed(HANDLE printer, const PRINTER_INFO_2W* info);
int PrnDataReadAdminChange(HANDLE printer, std::uint32_t* value);

// Locks. The two cache sections guard one context cache each (1 and 2); the settings mutex
// serialises the stored settings across processes and sessions.
void SysInitLocks();
void SysFreeLocks();
void SysEnterCacheLock(int n);
void SysLeaveCacheLock(int n);
void SysLockSettings(DriverContext* context);
void SysUnlockSettings(DriverContext* context);
HANDLE SysCreateSettingsMutex();

// Holds the settings mutex for a scope (nothing for a context that skips it).
class SettingsLock {
 public:
  explicit SettingsLock(DriverContext* context) : context_(context) { SysLockSettings(context_); }
  ~SettingsLock() { SysUnlockSettings(context_); }
  SettingsLock(const SettingsLock&) = delete;
  SettingsLock& operator=(const SettingsLock&) = delete;

 private:
  DriverContext* context_;
};

// Holds cache section `n` for a scope.
class CacheLock {
 public:
  explicit CacheLock(int n) : n_(n) { SysEnterCacheLock(n_); }
  ~CacheLock() { SysLeaveCacheLock(n_); }
  CacheLock(const CacheLock&) = delete;
  CacheLock& operator=(const CacheLock&) = delete;

 private:
  int n_;
};

// Operating-system version tests.
BOOL SysGetVersion(OSVERSIONINFOW* info);
int SysIsPerUserMode();
int SysIsVistaOrLater();
int SysIsServer2003OrLater();
int SysIsWin2000BeforeSp4();
int SysIsWin2000Sp4();

// Terminal server: asks the terminal-server library of the driver folder (or, before Windows
// Server 2003 or without a printer, the system's suite mask).
int SysIsTerminalServerCore(HANDLE printer, const char16_t* driver_file);
int SysIsTerminalServer(HANDLE printer);
int SysIsTerminalServerFor(HANDLE printer, const char16_t* driver_file);
int SysIsTerminalServerCached(HANDLE printer);
int SysIsTerminalServerCachedFor(HANDLE printer, const char16_t* driver_file);

// Membership of BUILTIN\Administrators, asked through an access check against the caller's token.
int SysIsAdmin();
int SysIsAdminForContext(DriverContext* context);

// The driver folder of a printer ("...\x64\3\", with its trailing backslash) or of a driver file,
// into a buffer of `capacity` characters; false when it cannot be found or does not fit.
bool PathGetDriverDirOf(HANDLE printer, char16_t* buffer, int capacity);
bool PathGetDriverDirOfFile(const char16_t* file, char16_t* buffer, int capacity);

// For tests: forgets the version, platform and terminal-server answers kept for the life of the library.
void SysForgetCachedAnswers();

}  // namespace zema
