// Open registry keys: what an HKEY stands for, the rights it carries, and the operations the wide
// and ANSI forms of the Reg* calls share (they differ only in how names and strings cross).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/hive.h"
#include "winsim/registry.h"

namespace winsim::internal {

// A key as a handle names it: its hive file, the names from the hive root, and the key's id, so
// a handle to a key that was deleted (even if one of the same name was made again) notices.
struct KeyRef {
  std::filesystem::path hive;
  bool machine = false;  // the machine hive, which only administrators change
  std::vector<std::u16string> path;
  ULONGLONG id = 1;
  REGSAM access = 0;  // the rights granted when the handle was opened
  bool predefined = false;
};

LONG ResolveKey(HKEY key, KeyRef& out);

// The frame of every Reg* call: a failure a test injected for `api`, else `body`; no exception
// leaves the call, running out of memory is answered as the error it is.
LSTATUS RegCall(std::string_view api, const std::function<LONG()>& body);

// Runs `work` on the key behind an open handle that carries every right in `needed`.
LONG WithKeyRead(HKEY key, REGSAM needed, const std::function<LONG(const RegKey&)>& work);
LONG WithKeyUpdate(HKEY key, REGSAM needed, const std::function<LONG(Hive&, RegKey&, bool& changed)>& work);

// Opens (or, with `create`, creates with every missing level) `sub_key` below `base`.
LONG OpenSubKey(HKEY base, std::u16string_view sub_key, REGSAM desired, bool create, HKEY* result,
                DWORD* disposition);
LONG DeleteSubKey(HKEY base, std::u16string_view sub_key);
LONG CloseKey(HKEY key);

LONG QueryValue(HKEY key, std::u16string_view name, DWORD& type, std::vector<BYTE>& data);
LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::vector<BYTE> data);
LONG DeleteValue(HKEY key, std::u16string_view name);
LONG EnumKey(HKEY key, DWORD index, std::u16string& name, ULONGLONG& last_write);
LONG EnumValue(HKEY key, DWORD index, std::u16string& name, DWORD& type, std::vector<BYTE>& data);

struct KeyInfo {
  DWORD subkeys = 0;
  DWORD max_subkey_chars = 0;
  DWORD values = 0;
  DWORD max_value_name_chars = 0;
  DWORD max_value_bytes = 0;
  ULONGLONG last_write = 0;
};
LONG QueryKeyInfo(HKEY key, KeyInfo& info);
// RegQueryInfoKey's outputs; the class buffer holds characters of `class_char_size` bytes.
LONG FillKeyInfo(HKEY hKey, void* lpClass, LPDWORD lpcchClass, size_t class_char_size, LPDWORD lpReserved,
                 LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                 LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                 FILETIME* lpftLastWriteTime);

// The two-call protocol of data buffers: no buffer asks for the size, a short one gets
// ERROR_MORE_DATA and the size needed, a large enough one gets the bytes and their count.
LONG CopyData(const std::vector<BYTE>& data, BYTE* out, DWORD* size);
// Names into caller buffers of `*chars` characters with room for the terminator; on success
// `*chars` is the length without it, a short buffer gets ERROR_MORE_DATA and stays as it was.
LONG CopyName(std::u16string_view name, WCHAR* out, DWORD* chars);
LONG CopyName(std::string_view name, CHAR* out, DWORD* chars);
// The class string the keys keep, which is always empty.
LONG CopyEmptyClass(void* out, DWORD* chars, size_t char_size);

void WriteFileTime(ULONGLONG time, FILETIME* out);

}  // namespace winsim::internal
