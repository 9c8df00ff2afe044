// Operating-system version tests and the terminal-server test.
#include <atomic>
#include <cstring>

#include "context/devmode_sizes.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

// Answers questions about the running Windows version and about terminal server. The version tests
// read a freshly filled version record and yield 0 when it cannot be read. The terminal-server
// test reads the system's suite mask or calls a library found beside the printer driver. Three
// answers are kept in atomics shared by all threads, and the remaining tests ask again on every
// call.
constexpr char16_t kTerminalServerLibrary[] = u"orvtse.dll";
constexpr char kTerminalServerExport[] = "_IsTSE_WMICOM_ZEMA_Printer_Driver";

// Answers kept for the life of the library in the process: 0 not yet known, 1 yes, 2 no.
std::atomic<int> per_user_mode_answer{0};
// Both cached terminal-server tests share this one answer, so the printer or driver file of the
// first call decides it for later calls with other arguments.
std::atomic<int> terminal_server_answer{0};
std::atomic<int> win9x_answer{0};

bool GetVersionEx(OSVERSIONINFOEXW* info) {
  std::memset(info, 0, sizeof(*info));
  // The size must be set after the clearing; it tells the system that the longer record, with
  // service pack and product type, is wanted.
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
  return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info)) != FALSE;
}

// Runs `ask` only while the answer is 0. A failed query counts as no and is kept as 2, so it is
// not retried until the answers are forgotten. Threads arriving together may each ask, and the
// last store stays.
template <class Ask>
int Cached(std::atomic<int>& answer, Ask ask) {
  int known = answer.load();
  if (known == 0) {
    known = ask() ? 1 : 2;
    answer.store(known);
  }
  return known == 1 ? 1 : 0;
}

// Copies the folder part of `file` (with its trailing backslash) into `buffer`.
bool FileFolderOf(const char16_t* file, char16_t* buffer, int capacity) {
  if (!file || !buffer || capacity <= 0) return false;
  const int length = lstrlenW(file);
  // Walks back to just after the last backslash: "C:\d\x.dll" gives 5, which needs a capacity of
  // at least 6 for the terminator. A name without a backslash gives 0 and fails.
  int folder = length;
  while (folder > 0 && file[folder - 1] != u'\\') --folder;
  if (folder == 0 || folder >= capacity) return false;
  std::memcpy(buffer, file, folder * sizeof(char16_t));
  buffer[folder] = u'\0';
  return true;
}

// The folder must end with a backslash, since the library name is appended directly. A library
// that does not load or lacks the export counts as no.
int AskTerminalServerLibrary(const char16_t* folder) {
  char16_t path[MAX_PATH] = {};
  const int folder_length = lstrlenW(folder);
  const int name_length = lstrlenW(kTerminalServerLibrary);
  // The name has 10 characters, so a folder of up to 249 leaves room for the terminator in 260.
  if (folder_length + name_length >= MAX_PATH) return 0;
  lstrcpyW(path, folder);
  lstrcatW(path, kTerminalServerLibrary);
  HMODULE library = LoadLibraryW(path);
  if (!library) return 0;
  int answer = 0;
  if (FARPROC proc = GetProcAddress(library, kTerminalServerExport)) {
    auto ask = reinterpret_cast<int (*)()>(reinterpret_cast<void*>(proc));
    answer = ask() == 1 ? 1 : 0;
  }
  // The exported function lives in the library, so it must be called before this release.
  FreeLibrary(library);
  return answer;
}

}  // namespace

BOOL SysGetVersion(OSVERSIONINFOW* info) {
  if (!info) return FALSE;
  std::memset(info, 0, sizeof(*info));
  info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
  return GetVersionExW(info);
}

// The platform cannot change within a process, and a merge asks many times: a test that plays
// another machine forgets the answer with the others.
bool SysIsWin9x() {
  return Cached(win9x_answer, [] {
           OSVERSIONINFOW info;
           return SysGetVersion(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
         }) != 0;
}

int SysIsPerUserMode() {
  return Cached(per_user_mode_answer, [] {
    OSVERSIONINFOW info;
    return SysGetVersion(&info) && info.dwMajorVersion >= 5 ? 1 : 0;
  });
}

int SysIsVistaOrLater() {
  OSVERSIONINFOW info;
  return SysGetVersion(&info) && info.dwMajorVersion > 5 ? 1 : 0;
}

int SysIsServer2003OrLater() {
  OSVERSIONINFOEXW info;
  if (!GetVersionEx(&info)) return 0;
  if (info.dwMajorVersion >= 6) return 1;
  // Version 5.2 also exists as a workstation edition, which the product type excludes; from
  // version 6 on, workstations count too.
  return info.dwMajorVersion == 5 && info.dwMinorVersion == 2 && info.wProductType != VER_NT_WORKSTATION ? 1 : 0;
}

int SysIsWin2000BeforeSp4() {
  OSVERSIONINFOEXW info;
  return GetVersionEx(&info) && info.dwMajorVersion == 5 && info.dwMinorVersion == 0 && info.wServicePackMajor < 4 ? 1
                                                                                                                 : 0;
}

int SysIsWin2000Sp4() {
  OSVERSIONINFOEXW info;
  return GetVersionEx(&info) && info.dwMajorVersion == 5 && info.dwMinorVersion == 0 && info.wServicePackMajor == 4 ? 1
                                                                                                                  : 0;
}

bool PathGetDriverDirOfFile(const char16_t* file, char16_t* buffer, int capacity) {
  return FileFolderOf(file, buffer, capacity);
}

bool PathGetDriverDirOf(HANDLE printer, char16_t* buffer, int capacity) {
  auto* driver = static_cast<DRIVER_INFO_2W*>(SysGetPrinterDriver(printer, 2));
  const bool found = driver && FileFolderOf(driver->pDriverPath, buffer, capacity);
  // The driver path points into this record, so the folder is copied out before the record is
  // freed.
  MemFree(driver);
  return found;
}

int SysIsTerminalServerCore(HANDLE printer, const char16_t* driver_file) {
  if (!SysIsServer2003OrLater() || !printer) {
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof(wanted);
    wanted.wSuiteMask = VER_SUITE_TERMINAL;
    const ULONGLONG condition = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
    return VerifyVersionInfoW(&wanted, VER_SUITENAME, condition) ? 1 : 0;
  }
  char16_t folder[MAX_PATH] = {};
  const bool found = driver_file ? PathGetDriverDirOfFile(driver_file, folder, MAX_PATH)
                                 : PathGetDriverDirOf(printer, folder, MAX_PATH);
  // A folder that cannot be found or does not fit gives 0, without falling back to the suite mask.
  return found ? AskTerminalServerLibrary(folder) : 0;
}

int SysIsTerminalServer(HANDLE printer) { return SysIsTerminalServerCore(printer, nullptr); }

int SysIsTerminalServerFor(HANDLE printer, const char16_t* driver_file) {
  return SysIsTerminalServerCore(printer, driver_file);
}

int SysIsTerminalServerCached(HANDLE printer) {
  return Cached(terminal_server_answer, [&] { return SysIsTerminalServer(printer); });
}

int SysIsTerminalServerCachedFor(HANDLE printer, const char16_t* driver_file) {
  return Cached(terminal_server_answer, [&] { return SysIsTerminalServerFor(printer, driver_file); });
}

void SysForgetCachedAnswers() {
  per_user_mode_answer = 0;
  terminal_server_answer = 0;
  win9x_answer = 0;
}

}  // namespace zema
