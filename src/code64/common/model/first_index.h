// The indexes a compile keeps from a section's, a Judge's or a rule's number, or from a name
// (a section's, or one the vocabulary answered), to what the first of them holds. Each is open addressing in one array, so a
// model of many thousands of sections costs no allocation per entry; a later entry under a key
// already held is ignored, as every lookup of the model finds the first.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zema {

// Slots stay at most half full; the table doubles from 16 slots.
template <class Slot, class Hash, class Same>
class OpenTable {
 public:
  // The slot of the key `same` matches under `hash`: held, or the free one it would take. The
  // table grows first when one more key would fill it past half, so the slot given stays where
  // it is once used.
  Slot& Probe(uint64_t hash, Same same) {
    if (slots_.empty()) slots_.resize(16);
    if ((count_ + 1) * 2 > slots_.size()) Rehash(slots_.size() * 2);
    return ProbeIn(slots_, hash, same);
  }
  const Slot* Find(uint64_t hash, Same same) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = ProbeIn(slots_, hash, same);
    return slot.used ? &slot : nullptr;
  }
  // Makes room for `count` entries without growing on the way.
  void Reserve(size_t count) {
    size_t size = slots_.empty() ? 16 : slots_.size();
    while (size < 2 * count) size *= 2;
    if (size > slots_.size()) Rehash(size);
  }
  bool empty() const { return count_ == 0; }
  // Marks a free slot Probe gave as used.
  void Used(Slot& slot) {
    slot.used = true;
    ++count_;
  }

 private:
  template <class Slots>
  static auto& ProbeIn(Slots& slots, uint64_t hash, const Same& same) {
    const size_t mask = slots.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
      if (!slots[i].used || same(slots[i])) return slots[i];
    }
  }
  void Rehash(size_t size) {
    std::vector<Slot> old(size);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (Slot& slot : old) {
      if (!slot.used) continue;
      size_t i = static_cast<size_t>(Hash{}(slot)) & mask;
      while (slots_[i].used) i = (i + 1) & mask;
      slots_[i] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// From a number (a section's or a Judge's number, a symbol) to a value.
template <class Key, class Value>
class FirstIndex {
 public:
  void Add(Key key, Value value) {
    Slot& slot = table_.Probe(Mix(key), SameKey{key});
    if (slot.used) return;
    slot.key = key;
    slot.value = value;
    table_.Used(slot);
  }
  const Value* Find(Key key) const {
    const Slot* slot = table_.Find(Mix(key), SameKey{key});
    return slot ? &slot->value : nullptr;
  }
  void Reserve(size_t count) { table_.Reserve(count); }

 private:
  // The value first, so a wide value and a narrow key share its alignment: a slot of a 16-bit
  // key and a 64-bit offset takes 16 bytes, not 24.
  struct Slot {
    Value value{};
    Key key{};
    bool used = false;
  };
  static uint64_t Mix(Key key) { return (static_cast<uint64_t>(static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ull) >> 20; }
  struct SameKey {
    Key key;
    bool operator()(const Slot& slot) const { return slot.key == key; }
  };
  struct SlotHash {
    uint64_t operator()(const Slot& slot) const { return Mix(slot.key); }
  };
  OpenTable<Slot, SlotHash, SameKey> table_;
};

// The bytes of `data` from `from` to `size` (at most seven), the first in the lowest byte, as a
// copy of them into a zeroed word would hold them; read with fixed-size loads, as a copy of a
// varying length is a library call, and a compile hashes every name it meets.
inline uint64_t IndexNameTail(const char* data, size_t from, size_t size) {
  const size_t left = size - from;
  if (left == 0) return 0;
  auto load = [](const char* at, auto word) {
    std::memcpy(&word, at, sizeof word);
    return static_cast<uint64_t>(word);
  };
  if (size >= 8) return load(data + size - 8, uint64_t{}) >> (8 * (8 - left));
  const char* at = data + from;
  if (left >= 4) return load(at, uint32_t{}) | load(at + left - 4, uint32_t{}) << (8 * (left - 4));
  return load(at, uint8_t{}) | load(at + left / 2, uint8_t{}) << (8 * (left / 2)) |
         load(at + left - 1, uint8_t{}) << (8 * (left - 1));
}

// A name's hash, eight bytes a step: a compile hashes every name it meets.
inline uint32_t HashIndexName(std::string_view name) {
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
  size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  const uint64_t tail = IndexNameTail(name.data(), i, name.size());
  // A product's low bits hear only the factor's low bits: the last step folds the high half
  // down, so names that differ only in their last bytes spread over the whole table.
  hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  return static_cast<uint32_t>(hash ^ (hash >> 33));
}

// Whether `length` bytes at `a` and `b` are the same. A name is mostly a word of one to a few
// dozen bytes, and nearly every comparison of a lookup is the match: eight bytes a step in line,
// the last step overlapping the one before.
inline bool SameIndexNameBytes(const char* a, const char* b, size_t length) {
  if (length < 8) return std::memcmp(a, b, length) == 0;
  auto word = [](const char* at) {
    uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
  };
  for (size_t i = 0; i + 8 < length; i += 8) {
    if (word(a + i) != word(b + i)) return false;
  }
  return word(a + length - 8) == word(b + length - 8);
}

// From a name to a value. The names are kept together in one text.
template <class Value>
class FirstNameIndex {
 public:
  // The value held for `name`, added as `value` when there is none.
  Value& Add(std::string_view name, Value value) {
    const uint32_t hash = HashIndexName(name);
    Slot& slot = table_.Probe(hash, SameName{this, name, hash});
    if (slot.used) return slot.value;
    slot.hash = hash;
    slot.offset = static_cast<uint32_t>(names_.size());
    slot.length = static_cast<uint32_t>(name.size());
    slot.value = value;
    names_.append(name);
    table_.Used(slot);
    return slot.value;
  }
  // Makes room for `count` names, and for their bytes at `bytes_each` a name, without growing
  // on the way.
  void Reserve(size_t count, size_t bytes_each) {
    table_.Reserve(count);
    names_.reserve(count * bytes_each);
  }
  bool empty() const { return table_.empty(); }
  // Null when the name is not held.
  const Value* Find(std::string_view name) const {
    const uint32_t hash = HashIndexName(name);
    const Slot* slot = table_.Find(hash, SameName{this, name, hash});
    return slot ? &slot->value : nullptr;
  }

 private:
  // A name is a word of one statement part, which never reaches 4 GB, nor do the names of one
  // parse together (the text they come from is far smaller).
  struct Slot {
    uint32_t hash = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
    bool used = false;
    Value value{};
  };
  struct SameName {
    const FirstNameIndex* index;
    std::string_view name;
    uint32_t hash;
    bool operator()(const Slot& slot) const {
      return slot.hash == hash && slot.length == name.size() &&
             SameIndexNameBytes(index->names_.data() + slot.offset, name.data(), name.size());
    }
  };
  struct SlotHash {
    uint64_t operator()(const Slot& slot) const { return slot.hash; }
  };
  OpenTable<Slot, SlotHash, SameName> table_;
  std::string names_;
};

}  // namespace zema
