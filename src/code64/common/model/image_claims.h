// The bytes of a stored model image that its check has already given to a record. Every record
// the check accepts claims its bytes under its kind; a record reached a second time (a list or a
// program that several parents share) is recognised by its start and kind and not checked
// again, and a record that would reuse a byte of another record is refused. So the accepted
// records are disjoint, each is checked once, and the check runs in time linear in the image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zema::image_checking {

enum class Claim { kNew, kSeen, kConflict };

class ClaimMap {
 public:
  // Two bits per byte of the image, kept as bitmaps so that a record's bytes are tested and
  // claimed a word at a time: whether the byte belongs to a record, and whether a record starts
  // there. The kind (2-255) of a record is kept at its first byte, and read only where a record
  // starts, so that table needs no clearing. (Kinds are kept as an enumeration, not as bytes, so
  // that storing one does not make the compiler read every other field again.)
  // Only records from `first` on are claimed: the map covers the bytes from there to the end.
  ClaimMap(uint64_t first, uint64_t image_size)
      : first_(first), span_(image_size > first ? image_size - first : 0), used_(span_ / 64 + 1, 0),
        starts_(span_ / 64 + 1, 0), kinds_(new Kind[span_ + 1]) {}

  // Claims `bytes` bytes (at least one) at `at` (inside the map, as the caller has checked)
  // for a record of `kind`. kSeen when a record of that kind starts there already; the caller
  // knows its size, as the kind or its content fixes it. kConflict when any byte belongs to
  // another record.
  Claim Take(uint64_t offset, uint64_t bytes, uint8_t kind) {
    // A record that starts at `at` holds the byte there, so a range whose bytes are all free is
    // new; only a range that meets a claimed byte asks what starts there.
    const uint64_t at = offset - first_;
    const uint64_t last = at + bytes - 1, first_word = at / 64, last_word = last / 64;
    const uint64_t head = ~uint64_t{0} << (at % 64), tail = ~uint64_t{0} >> (63 - last % 64);
    if (first_word == last_word) {
      const uint64_t mask = head & tail;
      if ((used_[first_word] & mask) != 0) return Met(at, kind);
      used_[first_word] |= mask;
    } else {
      if ((used_[first_word] & head) != 0 || (used_[last_word] & tail) != 0) return Met(at, kind);
      for (uint64_t word = first_word + 1; word < last_word; ++word) {
        if (used_[word] != 0) return Met(at, kind);
      }
      used_[first_word] |= head;
      used_[last_word] |= tail;
      for (uint64_t word = first_word + 1; word < last_word; ++word) used_[word] = ~uint64_t{0};
    }
    starts_[at / 64] |= uint64_t{1} << (at % 64);
    kinds_[at] = Kind{kind};
    return Claim::kNew;
  }

  // Whether a record of `kind` was claimed at `at`.
  bool IsStartOf(uint64_t offset, uint8_t kind) const {
    const uint64_t at = offset - first_;  // wraps round for an offset before the map
    return at < span_ && StartsAt(at) && kinds_[at] == Kind{kind};
  }

 private:
  Claim Met(uint64_t at, uint8_t kind) const {
    return StartsAt(at) && kinds_[at] == Kind{kind} ? Claim::kSeen : Claim::kConflict;
  }
  bool StartsAt(uint64_t at) const { return (starts_[at / 64] >> (at % 64) & 1) != 0; }

  enum class Kind : uint8_t {};
  uint64_t first_, span_;
  std::vector<uint64_t> used_, starts_;
  std::unique_ptr<Kind[]> kinds_;
};

}  // namespace zema::image_checking
