// Printer-data and machine-registry wrappers, and the values the core manages itself.
#include <cstring>
#include <mutex>
#include <string>

#include "context/driver_context.h"
#include "system/memory.h"
#include "context/open_memo.h"
#include "system/services.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/printer_data_view.h"
#include "storage/store_watch.h"

namespace zema {
namespace {

constexpr char16_t kPrintLogKey[] = u"Software\\ORVEN\\PrintLog";
constexpr char16_t kCustomSetupKey[] = u"Software\\ORVEN\\ZemaDrvCustomSetup";
constexpr char16_t kDriverKey[] = u"SOFTWARE\\ORVEN\\ZemaDrv";
constexpr int kClientDirMargin = 47;   // room for what the callers append after "\_zema"
constexpr int kUserDirMargin = 41;

LPWSTR WritableName(const char16_t* name) { return const_cast<LPWSTR>(name); }

// The driver key, opened once per process for its reads: every merge reads the settings folder
// from it, and opening and closing the key costs about twice the read itself. An open handle
// sees what any handle or process writes later; should a read through it fail (the key deleted,
// or the value missing), the key is opened again and read once more, so a key made anew is
// found, unless no store was written since the key was opened or found missing (the store
// watch's generation stands where it stood then): the open would find what the last one found.
// Closed at the library's detach.
std::mutex driver_key_lock;
HKEY driver_key = nullptr;
// The store watch's generation before the key was last opened, or its open last failed.
bool driver_key_counted = false;
ULONGLONG driver_key_count = 0;

// Reads `name` of the driver key into `buffer` of `size` bytes; the bytes read, or false.
bool ReadDriverKeyValue(const char16_t* name, void* buffer, DWORD size, DWORD* read) {
  std::lock_guard guard(driver_key_lock);
  ULONGLONG count = 0;
  const bool counted = StoreWatchLook(&count);
  const bool unchanged = counted && driver_key_counted && driver_key_count == count;
  if (!driver_key && unchanged) return false;  // its open failed under this count
  for (bool reopened = driver_key == nullptr;; reopened = true) {
    if (!driver_key) {
      driver_key_counted = counted;
      driver_key_count = count;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverKey, 0, KEY_READ, &driver_key) != ERROR_SUCCESS) {
        driver_key = nullptr;
        return false;
      }
    }
    DWORD type = 0, bytes = size;
    if (RegQueryValueExW(driver_key, name, nullptr, &type, static_cast<BYTE*>(buffer), &bytes) == ERROR_SUCCESS) {
      *read = bytes;
      return true;
    }
    if (reopened || unchanged) return false;
    RegCloseKey(driver_key);
    driver_key = nullptr;
  }
}

// Set while a client folder value naming the per-user folder is being resolved: the per-user
// folder may fall back to the shared client folder, which would ask for this value again.
thread_local bool resolving_user_profile = false;

int ClientDirOf(HANDLE printer, const char16_t* name, char16_t* buffer, int size, const PRINTER_INFO_2W* info) {
  char16_t value[MAX_PATH] = {};
  if (!PrnDataReadValue(printer, value, sizeof(value) - sizeof(char16_t), name) || !value[0]) return 0;
  char16_t folder[MAX_PATH] = {};
  if (PathStartsWith(value, u"%USERPROFILE%")) {
    if (resolving_user_profile) return -1;
    resolving_user_profile = true;
    const int length = info ? PathGetUserDirOf(folder, MAX_PATH, printer, info)
                            : PathGetUserDirOfHandle(folder, MAX_PATH, printer);
    resolving_user_profile = false;
    if (length <= 0) return -1;
    if (length + kUserDirMargin >= MAX_PATH) return 0;
  } else {
    if (PathStartsWith(value, u"%SYSTEMROOT%")) {
      const char16_t* rest = value + 12;
      char16_t windows[MAX_PATH] = {};
      const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
      if (length == 0 || length + lstrlenW(rest) >= MAX_PATH) return 0;
      if (*rest && !PathStaysInside(rest[0] == u'\\' ? rest + 1 : rest)) return 0;
      PathAppendAll(folder, MAX_PATH, {windows, rest});
    } else {
      // A folder typed by the administrator: used only when it names an absolute place.
      const bool unc = value[0] == u'\\' && value[1] == u'\\';
      if (!PathIsAbsolute(value) && !unc) return 0;
      const char16_t* inner = unc ? value + 2 : value + 2 + (value[2] == u'\\' ? 1 : 0);
      if (*inner && !PathStaysInside(inner)) return 0;
      PathCopyFits(folder, MAX_PATH, value);
    }
    if (lstrlenW(folder) + kClientDirMargin >= MAX_PATH) return 0;
    WIN32_FIND_DATAW data;
    char16_t probe[MAX_PATH] = {};
    PathCopyFits(probe, MAX_PATH, folder);
    int end = lstrlenW(probe);
    while (end > 3 && probe[end - 1] == u'\\') probe[--end] = u'\0';
    HANDLE find = FindFirstFileW(probe, &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    FindClose(find);
    if (folder[lstrlenW(folder) - 1] != u'\\') PathAppendAll(folder, MAX_PATH, {u"\\"});
    PathAppendAll(folder, MAX_PATH, {u"_zema"});
  }
  if (buffer && lstrlenW(folder) < size) lstrcpynW(buffer, folder, size);
  return 1;
}

}  // namespace

bool PrnDataReadValue(HANDLE printer, void* buffer, DWORD size, const char16_t* name, DWORD* read) {
  if (read) *read = 0;
  if (!buffer || size == 0 || !name) return false;
  DWORD type = 0, needed = 0;
  if (PrnDataQuery(printer, name, &type, static_cast<BYTE*>(buffer), size, &needed) != ERROR_SUCCESS) return false;
  if (needed < size) std::memset(static_cast<BYTE*>(buffer) + needed, 0, size - needed);
  if (read) *read = needed;
  return true;
}

bool PrnDataWriteBinary(HANDLE printer, const void* data, DWORD size, const char16_t* name) {
  return PrnDataWriteValue(printer, data, size, REG_BINARY, name);
}

bool PrnDataWriteText(HANDLE printer, const char16_t* name, const char16_t* text) {
  if (!text) return false;
  return PrnDataWriteString(printer, text, static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(char16_t)), name);
}

bool PrnDataWriteString(HANDLE printer, const char16_t* text, DWORD size, const char16_t* name) {
  return PrnDataWriteValue(printer, text, size, REG_SZ, name);
}

bool PrnDataWriteValue(HANDLE printer, const void* data, DWORD size, DWORD type, const char16_t* name) {
  if (!data || size == 0 || !name) return false;
  const DWORD error = SetPrinterDataW(printer, WritableName(name), type, static_cast<BYTE*>(const_cast<void*>(data)), size);
  PrnDataViewsChanged();
  return error == ERROR_SUCCESS;
}

DWORD PrnDataDeleteValue(HANDLE printer, const char16_t* name) {
  if (!name) return ERROR_INVALID_PARAMETER;
  const DWORD error = DeletePrinterDataW(printer, WritableName(name));
  PrnDataViewsChanged();
  return error;
}

bool PrnDataWriteAsAdministrator(const char16_t* name, const std::function<bool(HANDLE)>& write) {
  if (!name || !name[0]) return false;
  std::u16string printer(name);
  PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  HANDLE admin = nullptr;
  if (!OpenPrinterW(printer.data(), &admin, &rights)) return false;
  const bool written = write(admin);
  ClosePrinter(admin);
  return written;
}

bool PrnDataWriteMachineValue(const char16_t* subkey, const char16_t* name, const void* data, DWORD size, DWORD type) {
  HKEY key = nullptr;
  if (RegCreateKeyW(HKEY_LOCAL_MACHINE, subkey, &key) != ERROR_SUCCESS) return false;
  const bool ok = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
  RegCloseKey(key);
  ContextOpenMemo::MachineValuesChanged();
  return ok;
}

bool PrnDataReadMachineValue(const char16_t* subkey, const char16_t* name, void* buffer, DWORD size, DWORD* type) {
  if (!buffer || size == 0) return false;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD found_type = 0, bytes = size;
  const bool ok = RegQueryValueExW(key, name, nullptr, &found_type, static_cast<BYTE*>(buffer), &bytes) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (ok && bytes < size) std::memset(static_cast<BYTE*>(buffer) + bytes, 0, size - bytes);
  if (type) *type = found_type;
  return ok;
}

bool PrnDataWriteDriverKey(const char16_t* name, const char16_t* text, DWORD size) {
  return PrnDataWriteMachineValue(kDriverKey, name, text, size, REG_SZ);
}

bool PrnDataReadDriverKey(const char16_t* name, char16_t* buffer, DWORD size) {
  if (!buffer || size < sizeof(char16_t)) return false;
  // Read one character short of the buffer so that the text always ends inside it.
  const DWORD room = size - size % sizeof(char16_t) - sizeof(char16_t);
  buffer[room / sizeof(char16_t)] = u'\0';
  DWORD read = 0;
  if (room == 0 || !ReadDriverKeyValue(name, buffer, room, &read)) return false;
  if (read < room) std::memset(reinterpret_cast<BYTE*>(buffer) + read, 0, room - read);
  return true;
}

void PrnDataCloseDriverKey() {
  std::lock_guard guard(driver_key_lock);
  if (driver_key) RegCloseKey(driver_key);
  driver_key = nullptr;
  driver_key_counted = false;
}

int PrnDataEnsurePrintLogDefaults(DriverContext*) {
  char16_t folder[MAX_PATH] = {};
  DWORD type = 0;
  if (!PrnDataReadMachineValue(kPrintLogKey, u"LogFileDirectory", folder, sizeof(folder) - sizeof(char16_t), &type) ||
      !folder[0]) {
    char16_t value[MAX_PATH] = {};
    if (GetWindowsDirectoryW(value, MAX_PATH) && PathAppendAll(value, MAX_PATH, {u"\\temp\\PrintLog"}))
      PrnDataWriteMachineValue(kPrintLogKey, u"LogFileDirectory", value,
                               static_cast<DWORD>((lstrlenW(value) + 1) * sizeof(char16_t)), REG_SZ);
  }
  DWORD size = 0;
  if (!PrnDataReadMachineValue(kPrintLogKey, u"MaxLogFileSize", &size, sizeof(size), &type)) {
    const DWORD fallback = 64;
    PrnDataWriteMachineValue(kPrintLogKey, u"MaxLogFileSize", &fallback, sizeof(fallback), REG_DWORD);
  }
  return 1;
}

int PrnDataWriteLogFileName(int flag, DriverContext* context) {
  PrnDataEnsurePrintLogDefaults(context);
  if (!flag) return 1;
  if (!context || !context->work) return 0;
  char16_t name[MAX_PATH] = {};
  bool known = false;
  if (context->work->driver_info3) {
    known = PathCopyFits(name, MAX_PATH, PathGetFileName(context->work->driver_info3->pDriverPath));
  } else if (auto* driver = static_cast<DRIVER_INFO_3W*>(SysGetPrinterDriver(context->printer, 3))) {
    known = PathCopyFits(name, MAX_PATH, PathGetFileName(driver->pDriverPath));
    MemFree(driver);
  }
  if (!known) return 0;
  int length = 0;
  char16_t* extension = const_cast<char16_t*>(PathGetExtension(name, &length));
  *extension = u'\0';
  if (!PathAppendAll(name, MAX_PATH, {u"log"})) return 0;
  PrnDataWriteText(context->printer, u"LogFileName", name);
  return 1;
}

bool PrnDataIsSaveDeviceSetup(DriverContext*) {
  DWORD value = 0, type = 0;
  if (!PrnDataReadMachineValue(kCustomSetupKey, u"SaveDeviceSetup", &value, sizeof(value), &type)) return false;
  return (value & 0xFFFF) == 1;
}

bool PrnDataCopyEdFileName(DriverContext* context) {
  if (!context || !context->work) return false;
  char16_t* text = context->work->text_buffer;
  IniReadString(u"DriversFileName", u"DriverEDFileName", u"", text, 26, PathGetDriverIni(context));
  return PrnDataWriteText(context->printer, u"DriverEDFileName", text);
}

int PrnDataReadClientDir(HANDLE printer, const char16_t* name, char16_t* buffer, int size) {
  return ClientDirOf(printer, name, buffer, size, nullptr);
}

int PrnDataReadClientDirOf(HANDLE printer, const char16_t* name, char16_t* buffer, int size,
                           const PRINTER_INFO_2W* info) {
  return ClientDirOf(printer, name, buffer, size, info);
}

}  // namespace zema
