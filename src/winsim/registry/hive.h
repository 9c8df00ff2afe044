// A registry hive in memory, its file form, and the locked access to the hive files that every
// process of the machine shares.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "winsim/types.h"

namespace winsim::internal {

// Windows' own limits on names (characters) and nesting.
inline constexpr size_t kMaxKeyNameChars = 255;
inline constexpr size_t kMaxValueNameChars = 16383;
inline constexpr size_t kMaxKeyDepth = 512;

struct RegValue {
  std::u16string name;  // the case it was first written with
  DWORD type = 0;
  std::vector<BYTE> data;  // exactly the bytes that were set
};

struct RegKey {
  std::u16string name;      // the case it was created with
  ULONGLONG id = 0;         // unique in its hive for the hive's life: a handle notices a deleted key by it
  ULONGLONG last_write = 0; // FILETIME scale
  std::vector<RegValue> values;  // in the order they were first set, which enumeration keeps
  std::vector<RegKey> subkeys;   // sorted without regard to case, which enumeration keeps
};

struct Hive {
  ULONGLONG next_id = 2;
  RegKey root{u"", 1, 0, {}, {}};
};

WINSIM_API RegKey* FindSubkey(RegKey& parent, std::u16string_view name);
WINSIM_API RegValue* FindValue(RegKey& key, std::u16string_view name);
inline const RegKey* FindSubkey(const RegKey& parent, std::u16string_view name) {
  return FindSubkey(const_cast<RegKey&>(parent), name);
}
inline const RegValue* FindValue(const RegKey& key, std::u16string_view name) {
  return FindValue(const_cast<RegKey&>(key), name);
}
// Adds a subkey at its sorted place; the name must not be there yet.
WINSIM_API RegKey& InsertSubkey(Hive& hive, RegKey& parent, std::u16string_view name, ULONGLONG now);

// The file form: a versioned header with the payload's length and checksum, then the key tree.
WINSIM_API std::vector<BYTE> EncodeHive(const Hive& hive);
// False for anything that is not a whole, consistent hive; `hive` is then unspecified.
WINSIM_API bool DecodeHive(const BYTE* bytes, size_t size, Hive& hive);
// The key tree alone, after the header has been checked.
WINSIM_API bool DecodeHivePayload(const BYTE* bytes, size_t size, ULONGLONG next_id, Hive& hive);

// The file of a root: the machine hive, or the hive of the profile's user.
WINSIM_API std::filesystem::path MachineHivePath();
WINSIM_API std::filesystem::path UserHivePath();

// Runs `work` on the hive as the file holds it now, under a shared lock. A missing file is an
// empty hive; an unreadable one answers ERROR_BADDB without calling `work`.
WINSIM_API LONG ReadHive(const std::filesystem::path& file, const std::function<LONG(const Hive&)>& work);
// The same under an exclusive lock; when `work` succeeds and sets `changed`, the hive replaces the
// file atomically before the lock is released, so no other process can lose the change.
WINSIM_API LONG UpdateHive(const std::filesystem::path& file, const std::function<LONG(Hive&, bool& changed)>& work);

}  // namespace winsim::internal
