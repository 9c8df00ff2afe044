#include "storage/folded_names.h"

#include <cstring>

#include "winsim/win32.h"

namespace zema {
namespace {

constexpr std::size_t kStackNameChars = 260;  // names up to this long are folded on the stack

}  // namespace

// The system folds the plain Latin letters of the first 128 units and nothing else there, so a
// name of those units alone is folded here; any other name goes through CharUpperBuffW.
std::uint32_t FoldNameInto(const char16_t* name, std::size_t length, char16_t* out) {
  char16_t wide = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t c = name[i];
    wide |= c;
    out[i] = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
  }
  if (wide >= 0x80 && length) CharUpperBuffW(out, static_cast<DWORD>(length));
  // Four units at a time; the high half of the product, where every unit counts, folded into the
  // low bits the index probes with.
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = length * kMix;
  std::size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    std::uint64_t units;
    std::memcpy(&units, out + i, sizeof(units));
    hash = (hash ^ units) * kMix;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, out + i, (length - i) * sizeof(char16_t));
  hash = (hash ^ rest) * kMix;
  return static_cast<std::uint32_t>(hash >> 32) ^ static_cast<std::uint32_t>(hash);
}

std::uint32_t FoldNameAppend(std::u16string_view name, std::u16string& keys) {
  const std::size_t at = keys.size();
  keys.resize(at + name.size());
  return FoldNameInto(name.data(), name.size(), keys.data() + at);
}

FoldedNameIndex::FoldedNameIndex(std::size_t expected) {
  std::size_t slots = 16;
  while (slots < 2 * expected) slots *= 2;
  slots_.assign(slots, 0);
  entries_.reserve(expected);
}

bool FoldedNameIndex::Add(std::u16string_view name, std::uint32_t value) {
  const auto at = static_cast<std::uint32_t>(keys_.size());
  const std::uint32_t hash = FoldNameAppend(name, keys_);
  if (Find({std::u16string_view(keys_).substr(at), hash})) {
    keys_.resize(at);
    return false;
  }
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  entries_.push_back({at, static_cast<std::uint32_t>(name.size()), hash, value});
  Place(static_cast<std::uint32_t>(entries_.size()));
  return true;
}

void FoldedNameIndex::Place(std::uint32_t position) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = entries_[position - 1].hash & mask;
  while (slots_[slot]) slot = (slot + 1) & mask;
  slots_[slot] = position;
}

void FoldedNameIndex::Grow() {
  slots_.assign(slots_.size() * 2, 0);
  for (std::uint32_t position = 1; position <= entries_.size(); ++position) Place(position);
}

const std::uint32_t* FoldedNameIndex::Find(const FoldedName& key) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = key.hash & mask; slots_[slot]; slot = (slot + 1) & mask) {
    const Entry& entry = entries_[slots_[slot] - 1];
    if (entry.hash == key.hash && entry.key_length == key.upper.size() &&
        (key.upper.empty() ||
         std::memcmp(keys_.data() + entry.key_at, key.upper.data(), key.upper.size() * sizeof(char16_t)) == 0))
      return &entry.value;
  }
  return nullptr;
}

const std::uint32_t* FoldedNameIndex::FindName(std::u16string_view name) const {
  char16_t room[kStackNameChars];
  std::u16string spill;
  char16_t* upper = room;
  if (name.size() > kStackNameChars) {
    spill.resize(name.size());
    upper = spill.data();
  }
  const std::uint32_t hash = FoldNameInto(name.data(), name.size(), upper);
  return Find({std::u16string_view(upper, name.size()), hash});
}

}  // namespace zema
