// The process heap's large blocks, kept for reuse once freed. The C heap hands a large freed
// block back to the system (it trims its top, or unmaps a block it mapped on its own), and the
// next block of that size is faulted in page by page again: what a call costs then depends on
// what the process happened to free before it. Blocks from 64 KB to 8 MB come from here instead,
// in size classes a quarter of a power of two apart; a freed one waits in its class for the next
// block of that class, up to a bound on all kept bytes, past which the blocks kept longest go
// back to the C heap first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "winsim/types.h"

namespace winsim::internal {

class WINSIM_API KeptBlocks {
 public:
  static constexpr std::size_t kLeast = std::size_t{64} << 10;
  static constexpr std::size_t kMost = std::size_t{8} << 20;
  // What one process keeps at most: a few times what a model compile or a settings session
  // frees at once, so that their blocks stay while other work comes and goes.
  static constexpr std::size_t kProcessLimit = std::size_t{32} << 20;

  explicit KeptBlocks(std::size_t limit);
  ~KeptBlocks();  // every kept block goes back to the C heap
  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;

  // Whether a block of `bytes` comes from here (else it is the C heap's own).
  static bool Serves(std::size_t bytes) { return bytes >= kLeast && bytes <= kMost; }
  // The bytes a block taken for `bytes` (Serves) really has: the size of its class.
  static std::size_t Capacity(std::size_t bytes);

  // A block of Capacity(bytes) bytes, of which the first `bytes` may be used: the one of its
  // class given back last, else a new one; null when the C heap has none.
  void* Take(std::size_t bytes);
  // Gives back a block that Take handed out; `bytes` is any size of its class (the size it was
  // taken for or its capacity). It is kept unless that would pass the bound.
  void Give(void* block, std::size_t bytes);

  // Marks the first `bytes` of a taken block usable and the rest of it not (for the address
  // checker; nothing otherwise), when a block grows or shrinks within its capacity.
  static void Resize(void* block, std::size_t capacity, std::size_t bytes);

  std::size_t kept_bytes() const;
  std::size_t kept_count() const;

 private:
  struct Kept {
    void* block;
    std::uint64_t given;  // when it was given back, to go back to the C heap oldest first
  };
  static std::size_t ClassOf(std::size_t bytes);
  static std::size_t ClassCapacity(std::size_t index);
  // Frees the block of the class kept longest; false when none is kept.
  bool DropOldest();

  const std::size_t limit_;
  mutable std::mutex lock_;
  std::vector<std::vector<Kept>> classes_;  // each newest last; room reserved for the bound
  std::size_t kept_bytes_ = 0;
  std::size_t kept_count_ = 0;
  std::uint64_t clock_ = 0;
};

// The process heap's kept blocks (never destroyed: blocks may be freed during exit).
WINSIM_API KeptBlocks& ProcessKeptBlocks();

}  // namespace winsim::internal
