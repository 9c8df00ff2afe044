// The bytes of a stored model image that its check has already given to a record. Every record
// the check accepts claims its bytes under its kind; a record reached a second time (a list or a
// program that several parents share) is recognised by its start and kind and not checked
// again, and a record that would reuse a byte of another record is refused. So the accepted
// records are disjoint, each is checked once, and the check runs in time linear in the image.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace zema::image_checking {

enum class Claim { kNew, kSeen, kConflict };

class ClaimMap {
 public:
  // One mark per byte of the image: free, inside a record, or the first byte of a record of a
  // kind (2-255).
  static constexpr uint8_t kFree = 0, kInside = 1;

  explicit ClaimMap(uint64_t image_size) : marks_(image_size, kFree) {}

  // Claims `bytes` bytes (at least one) at `at` (inside the image, as the caller has checked)
  // for a record of `kind`. kSeen when a record of that kind starts there already; the caller
  // knows its size, as the kind or its content fixes it. kConflict when any byte belongs to
  // another record.
  Claim Take(uint64_t at, uint64_t bytes, uint8_t kind) {
    if (marks_[at] == kind) return Claim::kSeen;
    if (!AllFree(at, bytes)) return Claim::kConflict;
    marks_[at] = kind;
    std::memset(marks_.data() + at + 1, kInside, bytes - 1);
    return Claim::kNew;
  }

  // Whether a record of `kind` was claimed at `at`.
  bool IsStartOf(uint64_t at, uint8_t kind) const { return at < marks_.size() && marks_[at] == kind; }

 private:
  // Whether no byte of the range is claimed, eight marks at a time.
  bool AllFree(uint64_t at, uint64_t bytes) const {
    const uint8_t* marks = marks_.data() + at;
    uint64_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
      uint64_t word = 0;
      std::memcpy(&word, marks + i, 8);
      if (word != 0) return false;
    }
    for (; i < bytes; ++i) {
      if (marks[i] != kFree) return false;
    }
    return true;
  }

  std::vector<uint8_t> marks_;
};

}  // namespace zema::image_checking
