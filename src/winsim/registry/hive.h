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

// The key `count` names down from `key`, or null where one of them is missing.
template <class Key>
Key* Walk(Key* key, const std::vector<std::u16string>& names, size_t count) {
  for (size_t i = 0; key && i < count; ++i) key = FindSubkey(*key, names[i]);
  return key;
}
inline const RegValue* FindValue(const RegKey& key, std::u16string_view name) {
  return FindValue(const_cast<RegKey&>(key), name);
}
// Adds a subkey at its sorted place; the name must not be there yet.
WINSIM_API RegKey& InsertSubkey(Hive& hive, RegKey& parent, std::u16string_view name, ULONGLONG now);

// What one change did to a hive, in the order it did it: keys whose own state (values, last write)
// is new or that were made, and keys that were removed, each by its names from the root. The hive
// file takes it as one record appended to the file rather than the whole hive written again.
class WINSIM_API HiveChanges {
 public:
  struct Entry {
    bool removed = false;
    std::vector<std::u16string> path;
  };
  void Put(std::vector<std::u16string> path);
  void Remove(std::vector<std::u16string> path);
  bool empty() const { return entries_.empty(); }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
};

// The file form: a versioned header with the payload's length and checksum and the length of the
// file that is committed, then the key tree, then the change records appended since (each with its
// own length and checksum). Bytes past the committed length are an append a killed writer did not
// finish: they are not read, and the next writer cuts them off.
WINSIM_API std::vector<BYTE> EncodeHive(const Hive& hive);
// Where the committed length stands in the header, and its bytes for a file of `committed` bytes:
// a writer puts them there once a record is on the file whole.
inline constexpr size_t kHiveCommitAt = 32;
WINSIM_API std::vector<BYTE> EncodeHiveCommit(size_t committed);
// The record of `changes` as they left `hive`.
WINSIM_API std::vector<BYTE> EncodeHiveRecord(const Hive& hive, const HiveChanges& changes);

// Where a hive file's parts end: the key tree, and the last committed record. A file without a
// committed length (the first version of the form) takes no record before it is written whole.
struct HiveLayout {
  size_t base = 0;
  size_t whole = 0;
  bool commits = false;
};
// False for anything that is not a whole, consistent hive; `hive` is then unspecified.
WINSIM_API bool DecodeHive(const BYTE* bytes, size_t size, Hive& hive, HiveLayout* layout = nullptr);
// The key tree alone, after the header has been checked.
WINSIM_API bool DecodeHivePayload(const BYTE* bytes, size_t size, ULONGLONG next_id, Hive& hive);

// The file of a root: the machine hive, or the hive of the profile's user.
WINSIM_API std::filesystem::path MachineHivePath();
WINSIM_API std::filesystem::path UserHivePath();

// Runs `work` on the hive as the file holds it now. A missing file is an empty hive; an unreadable
// one answers ERROR_BADDB without calling `work`.
WINSIM_API LONG ReadHive(const std::filesystem::path& file, const std::function<LONG(const Hive&)>& work);
// The same under an exclusive lock; when `work` succeeds and records changes, they are on disk
// before the lock is released, so no other process can lose them.
WINSIM_API LONG UpdateHive(const std::filesystem::path& file, const std::function<LONG(Hive&, HiveChanges&)>& work);

}  // namespace winsim::internal
