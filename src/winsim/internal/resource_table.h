// The resource table a resource library carries: the exported byte array
// `winsim_resource_table` and its length `winsim_resource_table_size`, written by the resource
// compiler. Every offset in it is checked against its length before use, so a damaged table
// reads as a library without resources.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "winsim/types.h"

namespace winsim::internal {

inline constexpr char kResourceTableSymbol[] = "winsim_resource_table";
inline constexpr char kResourceTableSizeSymbol[] = "winsim_resource_table_size";
inline constexpr DWORD kResourceTableVersion = 1;
inline constexpr size_t kResourceHeaderSize = 24;
inline constexpr size_t kResourceEntrySize = 20;

// A resource type or name: a 16-bit id, or a string compared without case.
struct ResourceKey {
  WORD id = 0;  // nonzero for an id
  std::u16string name;
};

struct ResourceEntry {
  const BYTE* record = nullptr;  // the entry inside the table: what an HRSRC points at
  ResourceKey type;
  ResourceKey name;
  WORD language = 0;
  const BYTE* data = nullptr;  // four-byte aligned inside the table
  DWORD size = 0;
};

struct ResourceTable {
  std::vector<ResourceEntry> entries;
  // The entries of each type and name given by ids (type << 16 | name), in table order, and the
  // type ids present: string and picture lookups by id then skip the walk of every entry.
  std::unordered_map<DWORD, std::vector<size_t>> by_ids;  // indices into `entries`
  std::unordered_set<WORD> type_ids;
};

// Reads a table from its bytes; nothing when the bytes are not a whole table of this version.
WINSIM_API std::optional<ResourceTable> ParseResourceTable(const BYTE* bytes, size_t size);

// The table of a loaded library (NULL: the program itself); null (and the last error
// ERROR_RESOURCE_DATA_NOT_FOUND) when it has none. A library's table is read once and kept
// until the loader unloads the library.
WINSIM_API std::shared_ptr<const ResourceTable> ModuleResourceTable(HMODULE module);

// Drops the kept table of a library; the loader calls it before it unloads one.
WINSIM_API void ForgetModuleResources(void* handle);

// A type or name argument as the resource calls take it (MAKEINTRESOURCE or a string; a
// string "#123" means the id 123). False when a string is empty or "#" has no number.
WINSIM_API bool ReadResourceKey(LPCWSTR value, ResourceKey& key);

// The entry of the given type, name and language in the module, following the order the
// system tries languages in when `language` is neutral. Sets the last error when none.
WINSIM_API const ResourceEntry* FindModuleResource(const ResourceTable& table, const ResourceKey& type,
                                                   const ResourceKey& name, WORD language);

}  // namespace winsim::internal
