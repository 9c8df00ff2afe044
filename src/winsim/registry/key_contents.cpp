// What a key holds: its values, the names of its subkeys, its summary, and the buffer rules the
// calls that hand them out share.
#include <algorithm>
#include <cstring>

#include "internal/clock.h"
#include "registry/keys.h"
#include "winsim/errors.h"

namespace winsim::internal {

// Reads and changes run as callbacks inside WithKeyRead or WithKeyUpdate, which resolve the
// handle, check the right named in the call and find the key in its hive first. Readers copy
// results out through the caller's references. Writers stamp the key's last write time and set
// changed, without which WithKeyUpdate records no change for the key. The copy functions below
// touch no hive: they only move such results into raw caller buffers.
LONG QueryValue(HKEY key, std::u16string_view name, DWORD& type, std::vector<BYTE>& data) {
  return WithKeyRead(key, KEY_QUERY_VALUE, [&](const RegKey& found) {
    const RegValue* value = FindValue(found, name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    type = value->type;
    data = value->data;
    return ERROR_SUCCESS;
  });
}

LONG SetValue(HKEY key, std::u16string_view name, DWORD type, std::vector<BYTE> data) {
  if (name.size() > kMaxValueNameChars) return ERROR_INVALID_PARAMETER;
  return WithKeyUpdate(key, KEY_SET_VALUE, [&](Hive&, RegKey& found, bool& changed) {
    // A value set again keeps its place in the enumeration and the case of its first name.
    RegValue* value = FindValue(found, name);
    // The type 0 and empty data are placeholders that the next lines overwrite for new and
    // existing values alike.
    if (!value) value = &found.values.emplace_back(RegValue{std::u16string(name), 0, {}});
    value->type = type;
    value->data = std::move(data);
    found.last_write = SystemTime100ns();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG DeleteValue(HKEY key, std::u16string_view name) {
  return WithKeyUpdate(key, KEY_SET_VALUE, [&](Hive&, RegKey& found, bool& changed) {
    RegValue* value = FindValue(found, name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    // FindValue's pointer lies inside the vector, so the subtraction gives the index. Later values
    // move down one: after index 1 of three is erased, the old index 2 answers to 1.
    found.values.erase(found.values.begin() + (value - found.values.data()));
    found.last_write = SystemTime100ns();
    changed = true;
    return ERROR_SUCCESS;
  });
}

LONG EnumKey(HKEY key, DWORD index, std::u16string& name, ULONGLONG& last_write) {
  return WithKeyRead(key, KEY_ENUMERATE_SUB_KEYS, [&](const RegKey& found) {
    if (index >= found.subkeys.size()) return ERROR_NO_MORE_ITEMS;
    name = found.subkeys[index].name;
    last_write = found.subkeys[index].last_write;
    return ERROR_SUCCESS;
  });
}

LONG EnumValue(HKEY key, DWORD index, std::u16string& name, DWORD& type, std::vector<BYTE>& data) {
  return WithKeyRead(key, KEY_QUERY_VALUE, [&](const RegKey& found) {
    if (index >= found.values.size()) return ERROR_NO_MORE_ITEMS;
    const RegValue& value = found.values[index];
    name = value.name;
    type = value.type;
    data = value.data;
    return ERROR_SUCCESS;
  });
}

LONG QueryKeyInfo(HKEY key, KeyInfo& info) {
  return WithKeyRead(key, KEY_QUERY_VALUE, [&](const RegKey& found) {
    // The maxima below only grow, so they must start from zero even when the caller reuses the
    // struct.
    info = KeyInfo{};
    info.subkeys = static_cast<DWORD>(found.subkeys.size());
    for (const auto& sub : found.subkeys) info.max_subkey_chars = std::max(info.max_subkey_chars, static_cast<DWORD>(sub.name.size()));
    info.values = static_cast<DWORD>(found.values.size());
    for (const auto& value : found.values) {
      info.max_value_name_chars = std::max(info.max_value_name_chars, static_cast<DWORD>(value.name.size()));
      info.max_value_bytes = std::max(info.max_value_bytes, static_cast<DWORD>(value.data.size()));
    }
    info.last_write = found.last_write;
    return ERROR_SUCCESS;
  });
}

LONG CopyData(const std::vector<BYTE>& data, BYTE* out, DWORD* size) {
  if (!size) return ERROR_SUCCESS;
  const auto needed = static_cast<DWORD>(data.size());
  // With 10 bytes stored and *size 4, nothing is copied and *size becomes 10. A null out skips
  // this test and gets the 10 with success.
  if (out && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  // An empty vector may have a null data pointer, which memcpy must not be given.
  if (out && needed) std::memcpy(out, data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

namespace {

template <class Char>
LONG CopyNameTo(std::basic_string_view<Char> name, Char* out, DWORD* chars) {
  if (!out || !chars) return ERROR_INVALID_PARAMETER;
  // Equality fails too, since the terminator needs a place: a 5-character name needs *chars of at
  // least 6. Unlike CopyData, this leaves the count unchanged.
  if (name.size() >= *chars) return ERROR_MORE_DATA;
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = Char{};
  *chars = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

}  // namespace

LONG CopyName(std::u16string_view name, WCHAR* out, DWORD* chars) { return CopyNameTo(name, out, chars); }
LONG CopyName(std::string_view name, CHAR* out, DWORD* chars) { return CopyNameTo(name, out, chars); }

LONG CopyEmptyClass(void* out, DWORD* chars, size_t char_size) {
  if (!out) {
    if (chars) *chars = 0;
    return ERROR_SUCCESS;
  }
  if (!chars) return ERROR_INVALID_PARAMETER;
  if (*chars < 1) return ERROR_MORE_DATA;
  // The terminator is one whole character, so its width comes from the caller's character form.
  std::memset(out, 0, char_size);
  *chars = 0;
  return ERROR_SUCCESS;
}

void WriteFileTime(ULONGLONG time, FILETIME* out) {
  if (!out) return;
  // The cast keeps the low 32 bits: 0x123456789 splits into low 0x23456789 and high 1.
  out->dwLowDateTime = static_cast<DWORD>(time);
  out->dwHighDateTime = static_cast<DWORD>(time >> 32);
}

}  // namespace winsim::internal
