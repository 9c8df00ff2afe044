// The bytes of a stored model image that its check has already given to a record. Every record
// the check accepts claims its bytes under its kind; a record reached a second time (a list or a
// program that several parents share) is recognised by its start and kind and not checked
// again, and a record that would reuse a byte of another record is refused. So the accepted
// records are disjoint, each is checked once, and the check runs in time linear in the image.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zema::image_checking {

enum class Claim { kNew, kSeen, kConflict };

class ClaimMap {
 public:
  explicit ClaimMap(uint64_t image_size) : claimed_(image_size, false) {}

  // Claims `bytes` bytes at `at` (inside the image, as the caller has checked) for a record of
  // `kind`. kSeen when exactly this record was claimed before; kConflict when any of its bytes
  // belongs to another record.
  Claim Take(uint64_t at, uint64_t bytes, uint32_t kind) {
    if (auto it = starts_.find(at); it != starts_.end()) {
      return it->second.kind == kind && it->second.bytes == bytes ? Claim::kSeen : Claim::kConflict;
    }
    for (uint64_t i = at; i < at + bytes; ++i) {
      if (claimed_[i]) return Claim::kConflict;
    }
    for (uint64_t i = at; i < at + bytes; ++i) claimed_[i] = true;
    starts_.emplace(at, Start{bytes, kind});
    return Claim::kNew;
  }

  // Whether a record of `kind` was claimed at `at`.
  bool IsStartOf(uint64_t at, uint32_t kind) const {
    auto it = starts_.find(at);
    return it != starts_.end() && it->second.kind == kind;
  }

 private:
  struct Start {
    uint64_t bytes;
    uint32_t kind;
  };
  std::vector<bool> claimed_;
  std::unordered_map<uint64_t, Start> starts_;
};

}  // namespace zema::image_checking
