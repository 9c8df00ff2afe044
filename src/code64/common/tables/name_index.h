// Name lookups over the long compiled-in tables: an open-addressing hash index generated with
// each table, holding the first row of every name, so a lookup answers what a scan in table
// order would answer without comparing more than a few names.
#pragma once

#include <cstdint>
#include <cstring>

namespace zema {

struct NameIndex {
  const std::int32_t* slots;  // row numbers, -1 for an empty slot
  std::uint32_t mask;         // slot count - 1, a power of two
  std::int32_t rows;          // the rows the index was made for
};

// FNV-1a over the name's bytes; the table generator hashes the same way.
constexpr std::uint32_t NameHash(const char* name) {
  std::uint32_t hash = 2166136261u;
  for (; *name; ++name) hash = (hash ^ static_cast<unsigned char>(*name)) * 16777619u;
  return hash;
}

// The row number of `name` (-1 when none); `name_of(row)` gives a row's name.
template <class NameOf>
std::int32_t FindIndexedName(const NameIndex& index, const char* name, NameOf name_of) {
  if (!name) return -1;
  for (std::uint32_t slot = NameHash(name) & index.mask;; slot = (slot + 1) & index.mask) {
    const std::int32_t row = index.slots[slot];
    if (row < 0) return -1;
    const char* row_name = name_of(row);
    if (row_name && std::strcmp(row_name, name) == 0) return row;
  }
}

}  // namespace zema
