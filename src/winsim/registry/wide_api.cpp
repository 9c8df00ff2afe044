// The wide Reg* calls: their parameter rules and buffers over the shared key operations.
#include "internal/unicode.h"
#include "registry/marshal.h"
#include "sync/store_change_notice.h"
#include "winsim/change_notifications.h"
#include "winsim/errors.h"
#include "winsim/registry.h"

using winsim::internal::RegCall;
using winsim::internal::WideView;
namespace reg = winsim::internal;

WINSIM_API LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                                        PHKEY phkResult) {
  return RegCall("RegOpenKeyExW", [&]() -> LONG {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return reg::OpenSubKey(hKey, WideView(lpSubKey), samDesired, false, phkResult, nullptr);
  });
}

namespace {

// The old calls ask for every right the caller may have, and answer an empty name with the very
// handle they were given.
LONG OpenOldStyle(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult, bool create) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  reg::KeyRef ignored;
  if (LONG error = reg::ResolveKey(hKey, ignored)) return error;
  if (WideView(lpSubKey).empty()) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return reg::OpenSubKey(hKey, WideView(lpSubKey), MAXIMUM_ALLOWED, create, phkResult, nullptr);
}

}  // namespace

WINSIM_API LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  return RegCall("RegOpenKeyW", [&] { return OpenOldStyle(hKey, lpSubKey, phkResult, false); });
}

WINSIM_API LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/,
                                          DWORD /*dwOptions*/, REGSAM samDesired,
                                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                                          LPDWORD lpdwDisposition) {
  // Volatile keys are kept like the others: the simulated machine never restarts.
  return RegCall("RegCreateKeyExW", [&]() -> LONG {
    if (!lpSubKey || !phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    return reg::OpenSubKey(hKey, WideView(lpSubKey), samDesired, true, phkResult, lpdwDisposition);
  });
}

WINSIM_API LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  return RegCall("RegCreateKeyW", [&] { return OpenOldStyle(hKey, lpSubKey, phkResult, true); });
}

WINSIM_API LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  return RegCall("RegCloseKey", [&] { return reg::CloseKey(hKey); });
}

WINSIM_API LSTATUS WINAPI RegFlushKey(HKEY hKey) {
  // Every change is in the hive file when its call returns; flushing only checks the handle.
  return RegCall("RegFlushKey", [&] { return reg::WithKeyRead(hKey, 0, [](const reg::RegKey&) { return ERROR_SUCCESS; }); });
}

WINSIM_API LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  return RegCall("RegDeleteKeyW", [&]() -> LONG {
    if (!lpSubKey) return ERROR_INVALID_PARAMETER;
    return reg::DeleteSubKey(hKey, WideView(lpSubKey));
  });
}

WINSIM_API LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType,
                                         const BYTE* lpData, DWORD cbData) {
  // The bytes are kept as given: a string set without its terminator is stored without it.
  return RegCall("RegSetValueExW", [&]() -> LONG {
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> data(lpData, lpData + (lpData ? cbData : 0));
    return reg::SetValue(hKey, WideView(lpValueName), dwType, std::move(data));
  });
}

WINSIM_API LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData) {
  // The stored bytes come back unchanged; no terminator is added to a string stored without one,
  // so callers must not assume one.
  return RegCall("RegQueryValueExW", [&] {
    return reg::QueryValueOut<WCHAR>(hKey, WideView(lpValueName), lpReserved, lpType, lpData, lpcbData);
  });
}

WINSIM_API LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return RegCall("RegDeleteValueW", [&] { return reg::DeleteValue(hKey, WideView(lpValueName)); });
}

WINSIM_API LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                        FILETIME* lpftLastWriteTime) {
  return RegCall("RegEnumKeyExW", [&] {
    return reg::EnumKeyOut(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
  });
}

WINSIM_API LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return RegCall("RegEnumValueW", [&] {
    return reg::EnumValueOut(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData, lpcbData);
  });
}

namespace winsim::internal {

// Both forms report the same counts: the maximum lengths are in characters without the terminator.
LONG FillKeyInfo(HKEY hKey, void* lpClass, LPDWORD lpcchClass, size_t class_char_size, LPDWORD lpReserved,
                 LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                 LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                 FILETIME* lpftLastWriteTime) {
  if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  KeyInfo info;
  if (LONG error = QueryKeyInfo(hKey, info)) return error;
  if (LONG error = CopyEmptyClass(lpClass, lpcchClass, class_char_size)) return error;
  const std::pair<LPDWORD, DWORD> answers[] = {
      {lpcSubKeys, info.subkeys},          {lpcbMaxSubKeyLen, info.max_subkey_chars},
      {lpcbMaxClassLen, 0},                {lpcValues, info.values},
      {lpcbMaxValueNameLen, info.max_value_name_chars}, {lpcbMaxValueLen, info.max_value_bytes},
      {lpcbSecurityDescriptor, 0}};  // security is recorded elsewhere, not kept per key
  for (auto [out, value] : answers)
    if (out) *out = value;
  WriteFileTime(info.last_write, lpftLastWriteTime);
  return ERROR_SUCCESS;
}

}  // namespace winsim::internal

WINSIM_API LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           FILETIME* lpftLastWriteTime) {
  return RegCall("RegQueryInfoKeyW", [&] {
    return reg::FillKeyInfo(hKey, lpClass, lpcchClass, sizeof(WCHAR), lpReserved, lpcSubKeys, lpcbMaxSubKeyLen,
                            lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen,
                            lpcbSecurityDescriptor, lpftLastWriteTime);
  });
}

// Over the machine's store change count (sync/store_change_notice.h): a write to any key of any
// hive, by any process, tells every key's waiter, which may wake it for nothing but never misses
// a change.
WINSIM_API LSTATUS WINAPI RegNotifyChangeKeyValue(HKEY hKey, BOOL /*bWatchSubtree*/, DWORD dwNotifyFilter,
                                                  HANDLE hEvent, BOOL fAsynchronous) {
  return RegCall("RegNotifyChangeKeyValue", [&]() -> LONG {
    constexpr DWORD kFilters = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES | REG_NOTIFY_CHANGE_LAST_SET |
                               REG_NOTIFY_CHANGE_SECURITY | REG_NOTIFY_THREAD_AGNOSTIC;
    if ((dwNotifyFilter & ~kFilters) != 0 || (dwNotifyFilter & ~REG_NOTIFY_THREAD_AGNOSTIC) == 0)
      return ERROR_INVALID_PARAMETER;
    if (fAsynchronous && !hEvent) return ERROR_INVALID_PARAMETER;
    // The key must be open with the right to be watched.
    if (LONG error = reg::WithKeyRead(hKey, KEY_NOTIFY, [](const reg::RegKey&) { return ERROR_SUCCESS; })) return error;
    if (fAsynchronous) return reg::SignalEventOnStoreChange(hEvent) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    const std::shared_ptr<reg::Waitable> notice = reg::MakeStoreChangeNotice();
    const std::shared_ptr<reg::Waitable> held[] = {notice};
    return reg::WaitForObjects(held, false, INFINITE) == WAIT_OBJECT_0 ? ERROR_SUCCESS : ERROR_INVALID_FUNCTION;
  });
}
