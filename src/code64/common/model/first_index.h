// The indexes a compile keeps from a section's, a Judge's or a rule's number, or from a
// section's name, to what the first of them holds. Each is open addressing in one array, so a
// model of many thousands of sections costs no allocation per entry; a later entry under a key
// already held is ignored, as every lookup of the model finds the first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zema {

// Slots stay at most half full; the table doubles from 16 slots.
template <class Slot, class Hash, class Same>
class OpenTable {
 public:
  // The slot of the key `same` matches under `hash`: held, or the free one it would take.
  Slot& Probe(uint64_t hash, Same same) {
    if (slots_.empty()) slots_.resize(16);
    return ProbeIn(slots_, hash, same);
  }
  const Slot* Find(uint64_t hash, Same same) const {
    if (slots_.empty()) return nullptr;
    const Slot& slot = ProbeIn(slots_, hash, same);
    return slot.used ? &slot : nullptr;
  }
  // Marks a free slot Probe gave as used, growing the table when it fills.
  void Used(Slot& slot) {
    slot.used = true;
    if (++count_ * 2 > slots_.size()) Grow();
  }

 private:
  template <class Slots>
  static auto& ProbeIn(Slots& slots, uint64_t hash, const Same& same) {
    const size_t mask = slots.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
      if (!slots[i].used || same(slots[i])) return slots[i];
    }
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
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

 private:
  struct Slot {
    Key key{};
    Value value{};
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

// From a section's name to its number. The names are kept together in one text.
class FirstNameIndex {
 public:
  void Add(std::string_view name, uint16_t number) {
    const uint64_t hash = HashName(name);
    Slot& slot = table_.Probe(hash, SameName{this, name, hash});
    if (slot.used) return;
    slot.hash = hash;
    slot.offset = names_.size();
    slot.length = name.size();
    slot.number = number;
    names_.append(name);
    table_.Used(slot);
  }
  // 0 when the name is not held.
  uint16_t Find(std::string_view name) const {
    const uint64_t hash = HashName(name);
    const Slot* slot = table_.Find(hash, SameName{this, name, hash});
    return slot ? slot->number : 0;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    size_t offset = 0;
    size_t length = 0;
    uint16_t number = 0;
    bool used = false;
  };
  // FNV-1a over the name's bytes.
  static uint64_t HashName(std::string_view name) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    return hash;
  }
  struct SameName {
    const FirstNameIndex* index;
    std::string_view name;
    uint64_t hash;
    bool operator()(const Slot& slot) const {
      return slot.hash == hash && std::string_view(index->names_).substr(slot.offset, slot.length) == name;
    }
  };
  struct SlotHash {
    uint64_t operator()(const Slot& slot) const { return slot.hash; }
  };
  OpenTable<Slot, SlotHash, SameName> table_;
  std::string names_;
};

}  // namespace zema
