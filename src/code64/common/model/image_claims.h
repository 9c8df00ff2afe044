// The bytes of a stored model image that its check has already given to a record. Every record
// the check accepts claims its bytes under its kind; a record reached a second time (a list or a
// program that several parents share) is recognised by its start and kind and not checked
// again, and a record that would reuse a byte of another record is refused. So the accepted
// records are disjoint, each is checked once, and the check runs in time linear in the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace zema::image_checking {

enum class Claim { kNew, kSeen, kConflict };
// A byte of the map's table. (An enumeration, not a plain byte, so that storing one does not
// make the compiler read every other field again.)
enum class Byte : uint8_t {};

// Only records from `first` on are claimed: the map covers the bytes from there to the end.
class ClaimMap {
 public:
  // Two bits per byte of the image, kept as bitmaps so that a record's bytes are tested and
  // claimed a word at a time: whether the byte belongs to a record, and whether a record starts
  // there. The kind (2-255) of a record is kept in a byte table at its first byte, and read only
  // where a record starts, so that table needs no clearing. The bitmaps and the table are one
  // block, the map's only allocation, and only the bitmaps are cleared. The first bitmap has a
  // spare word at its end, which a short range in its last word reads and leaves empty.
  // Covers the bytes from `first` to `end`; a map covers nothing until then.
  void Cover(uint64_t first, uint64_t end) {
    first_ = first;
    span_ = end > first ? end - first : 0;
    words_ = span_ / 64 + 1;
    block_ = std::make_unique_for_overwrite<std::byte[]>((2 * words_ + 1) * sizeof(uint64_t) + span_ + 1);
    used_ = reinterpret_cast<uint64_t*>(block_.get());
    starts_ = used_ + words_ + 1;
    kinds_ = reinterpret_cast<Byte*>(starts_ + words_);
    std::memset(used_, 0, (2 * words_ + 1) * sizeof(uint64_t));
  }

  // Claims `bytes` bytes (at least one) at `at` (inside the map, as the caller has checked)
  // for a record of `kind`. kSeen when a record of that kind starts there already; the caller
  // knows its size, as the kind or its content fixes it. kConflict when any byte belongs to
  // another record. Kept inline: it runs once for every record of the image.
  [[gnu::always_inline]] Claim Take(uint64_t offset, uint64_t bytes, uint8_t kind) {
    // A record that starts at `at` holds the byte there, so a range whose bytes are all free is
    // new; only a range that meets a claimed byte asks what starts there.
    const uint64_t at = offset - first_;
    const uint64_t first_word = at / 64;
    if (bytes <= 64) {
      // Most records: the range lies in two neighbouring words (the second may be the spare
      // word after the bitmap) and is tested and claimed without a branch on where it ends.
      const uint64_t bits = ~uint64_t{0} >> (64 - bytes), low = bits << (at % 64), high = (bits >> 1) >> (63 - at % 64);
      if (((used_[first_word] & low) | (used_[first_word + 1] & high)) != 0) return Met(at, kind);
      used_[first_word] |= low;
      used_[first_word + 1] |= high;
    } else {
      const uint64_t last = at + bytes - 1, last_word = last / 64;
      const uint64_t head = ~uint64_t{0} << (at % 64), tail = ~uint64_t{0} >> (63 - last % 64);
      if ((used_[first_word] & head) != 0 || (used_[last_word] & tail) != 0) return Met(at, kind);
      for (uint64_t word = first_word + 1; word < last_word; ++word) {
        if (used_[word] != 0) return Met(at, kind);
      }
      used_[first_word] |= head;
      used_[last_word] |= tail;
      for (uint64_t word = first_word + 1; word < last_word; ++word) used_[word] = ~uint64_t{0};
    }
    starts_[first_word] |= uint64_t{1} << (at % 64);
    kinds_[at] = Byte{kind};
    return Claim::kNew;
  }

  // A byte the caller keeps for a record of at least two bytes that it claimed at `offset`: the
  // table's byte at the record's second byte, where no record starts, so no kind is ever kept
  // there. It holds what the caller last stored in it.
  Byte& Note(uint64_t offset) { return kinds_[offset - first_ + 1]; }

  // A word the caller keeps for a record of at least sixteen bytes that it claimed at `offset`:
  // the table's bytes 8 to 15 of the record, where no record starts either. It holds what the
  // caller last stored in it.
  uint64_t Word(uint64_t offset) const {
    uint64_t word;
    std::memcpy(&word, kinds_ + (offset - first_ + 8), sizeof word);
    return word;
  }
  void SetWord(uint64_t offset, uint64_t word) { std::memcpy(kinds_ + (offset - first_ + 8), &word, sizeof word); }

 private:
  Claim Met(uint64_t at, uint8_t kind) const {
    return StartsAt(at) && kinds_[at] == Byte{kind} ? Claim::kSeen : Claim::kConflict;
  }
  bool StartsAt(uint64_t at) const { return (starts_[at / 64] >> (at % 64) & 1) != 0; }

  uint64_t first_ = 0, span_ = 0, words_ = 0;
  std::unique_ptr<std::byte[]> block_;
  uint64_t* used_ = nullptr;
  uint64_t* starts_ = nullptr;
  Byte* kinds_ = nullptr;
};

}  // namespace zema::image_checking
