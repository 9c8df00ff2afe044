// The ANSI Reg* calls. The registry keeps names and strings in UTF-16; these forms convert names
// from and to the machine's ANSI code page, and the data of the string types (REG_SZ,
// REG_EXPAND_SZ, REG_MULTI_SZ) in both directions, so sizes they report are ANSI sizes.
#include <optional>

#include "internal/codepage.h"
#include "registry/marshal.h"
#include "winsim/errors.h"
#include "winsim/registry.h"

using winsim::internal::RegCall;
namespace reg = winsim::internal;

namespace {

// A null argument becomes nullopt and an empty string an empty value, so the wide call can still
// tell the two apart.
std::optional<std::u16string> Widen(LPCSTR text) {
  if (!text) return std::nullopt;
  return reg::AnsiToWide(text);
}

// The pointer borrows the optional's storage. The callers below pass `Pointer(Widen(...))`
// straight into the wide call, where the temporary lives until that whole expression ends; keeping
// the pointer in a variable first would leave it dangling.
const WCHAR* Pointer(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }

// Null and empty both give an empty view, so a null value name means the key's default value, as
// an empty one does. The view borrows from the optional under the same lifetime rule as `Pointer`.
std::u16string_view View(const std::optional<std::u16string>& text) {
  return text ? std::u16string_view(*text) : std::u16string_view();
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Stored strings are UTF-16LE; an odd last byte is not a character and is dropped.
std::vector<BYTE> StoredToAnsi(const std::vector<BYTE>& data) {
  std::u16string wide(data.size() / 2, u'\0');
  // Each unit is put together low byte first, so 41 00 gives 0x0041. Working by bytes needs no
  // alignment of `data` and does not depend on the host's byte order.
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  std::string ansi = reg::WideToAnsi(wide);
  return std::vector<BYTE>(ansi.begin(), ansi.end());
}

std::vector<BYTE> AnsiToStored(const BYTE* data, DWORD size) {
  // The view takes its length from `size` and not from a terminator, so the NULs between and after
  // the strings of a REG_MULTI_SZ are converted too. Nothing is appended: data that came without a
  // final NUL is stored without one.
  std::u16string wide = reg::AnsiToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<BYTE> out;
  out.reserve(wide.size() * 2);
  for (char16_t c : wide) {
    // Low byte first, the order `StoredToAnsi` reads back: the two bytes "A" and NUL are stored as
    // 41 00 00 00.
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  return out;
}

}  // namespace

namespace winsim::internal {

// The value of the CHAR argument is never used; its type alone takes part in choosing the
// overload.
std::string ExternalName(const std::u16string& name, CHAR) { return WideToAnsi(name); }

// Other types, such as a DWORD or binary data, pass through byte for byte; converting them would
// corrupt them.
std::vector<BYTE> ExternalData(DWORD type, const std::vector<BYTE>& data, CHAR) {
  return IsStringType(type) ? StoredToAnsi(data) : data;
}

}  // namespace winsim::internal

WINSIM_API LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                        PHKEY phkResult) {
  return RegCall("RegOpenKeyExA",
                 [&] { return RegOpenKeyExW(hKey, Pointer(Widen(lpSubKey)), ulOptions, samDesired, phkResult); });
}

WINSIM_API LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCall("RegOpenKeyA", [&] { return RegOpenKeyW(hKey, Pointer(Widen(lpSubKey)), phkResult); });
}

// The class name is ignored: the wide call gets null in its place.
WINSIM_API LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR /*lpClass*/,
                                          DWORD dwOptions, REGSAM samDesired,
                                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                          LPDWORD lpdwDisposition) {
  return RegCall("RegCreateKeyExA", [&] {
    return RegCreateKeyExW(hKey, Pointer(Widen(lpSubKey)), Reserved, nullptr, dwOptions, samDesired,
                           lpSecurityAttributes, phkResult, lpdwDisposition);
  });
}

WINSIM_API LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
  return RegCall("RegCreateKeyA", [&] { return RegCreateKeyW(hKey, Pointer(Widen(lpSubKey)), phkResult); });
}

WINSIM_API LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  return RegCall("RegDeleteKeyA", [&] { return RegDeleteKeyW(hKey, Pointer(Widen(lpSubKey))); });
}

WINSIM_API LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return RegCall("RegDeleteValueA", [&] { return RegDeleteValueW(hKey, Pointer(Widen(lpValueName))); });
}

WINSIM_API LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType,
                                         const BYTE* lpData, DWORD cbData) {
  // The return type is spelled out because the lambda returns both an error constant and the
  // result of `SetValue`, and deduction demands one identical type.
  return RegCall("RegSetValueExA", [&]() -> LONG {
    if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
    // Null data gets here only with a zero size, and then both ends of the range are null, which
    // makes an empty vector. String data is stored at its UTF-16 size, not at `cbData`.
    std::vector<BYTE> data = IsStringType(dwType) && lpData ? AnsiToStored(lpData, cbData)
                                                           : std::vector<BYTE>(lpData, lpData + (lpData ? cbData : 0));
    return reg::SetValue(hKey, View(Widen(lpValueName)), dwType, std::move(data));
  });
}

WINSIM_API LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                                           LPBYTE lpData, LPDWORD lpcbData) {
  return RegCall("RegQueryValueExA", [&] {
    // CHAR is named explicitly because the data buffer is a BYTE pointer and no other argument
    // shows the caller's character type.
    return reg::QueryValueOut<CHAR>(hKey, View(Widen(lpValueName)), lpReserved, lpType, lpData, lpcbData);
  });
}

WINSIM_API LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                        FILETIME* lpftLastWriteTime) {
  return RegCall("RegEnumKeyExA", [&] {
    // `lpName` is an LPSTR, so here the argument itself carries the character type.
    return reg::EnumKeyOut(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
  });
}

WINSIM_API LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                                        LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  return RegCall("RegEnumValueA", [&] {
    return reg::EnumValueOut(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData, lpcbData);
  });
}

WINSIM_API LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                                           LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           FILETIME* lpftLastWriteTime) {
  return RegCall("RegQueryInfoKeyA", [&] {
    // The width of a character, 1 byte here, goes along as an ordinary value.
    return reg::FillKeyInfo(hKey, lpClass, lpcchClass, sizeof(CHAR), lpReserved, lpcSubKeys, lpcbMaxSubKeyLen,
                            lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen,
                            lpcbSecurityDescriptor, lpftLastWriteTime);
  });
}
