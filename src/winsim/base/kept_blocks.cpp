// The process heap's kept large blocks: one list per size class, newest last, under one lock.
#include "internal/kept_blocks.h"

#include <sanitizer/asan_interface.h>

#include <bit>
#include <cstdlib>

namespace winsim::internal {
namespace {

// Four classes per power of two, from kLeast to kMost.
constexpr std::size_t kClasses = 4 * (std::bit_width(KeptBlocks::kMost - 1) - std::bit_width(KeptBlocks::kLeast - 1)) + 1;

}  // namespace

// A size m + 1 with 2^(e-1) <= m < 2^e lies in one of the four steps of 2^(e-3) above 2^(e-1).
std::size_t KeptBlocks::ClassOf(std::size_t bytes) {
  const std::size_t m = bytes - 1;
  const int e = std::bit_width(m);
  const int least = std::bit_width(kLeast - 1);
  return 4 * static_cast<std::size_t>(e - least) + (m >> (e - 3)) - 7;
}

std::size_t KeptBlocks::ClassCapacity(std::size_t index) {
  const int e = std::bit_width(kLeast - 1) + static_cast<int>((index + 3) / 4);
  return ((index + 3) % 4 + 5) << (e - 3);
}

std::size_t KeptBlocks::Capacity(std::size_t bytes) { return ClassCapacity(ClassOf(bytes)); }

KeptBlocks::KeptBlocks(std::size_t limit) : limit_(limit), classes_(kClasses) {
  // The bound caps how many blocks a class can hold, so giving back never allocates.
  for (std::size_t i = 0; i < kClasses; ++i) classes_[i].reserve(limit / ClassCapacity(i));
}

KeptBlocks::~KeptBlocks() {
  std::lock_guard guard(lock_);
  while (DropOldest()) {
  }
}

void KeptBlocks::Resize(void* block, std::size_t capacity, std::size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
  ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + bytes, capacity - bytes);
  (void)block;
  (void)capacity;
  (void)bytes;
}

void* KeptBlocks::Take(std::size_t bytes) {
  const std::size_t index = ClassOf(bytes);
  const std::size_t capacity = ClassCapacity(index);
  void* block = nullptr;
  {
    std::lock_guard guard(lock_);
    std::vector<Kept>& kept = classes_[index];
    if (!kept.empty()) {
      block = kept.back().block;
      kept.pop_back();
      kept_bytes_ -= capacity;
      --kept_count_;
    }
  }
  if (!block) block = std::malloc(capacity);
  if (block) Resize(block, capacity, bytes);
  return block;
}

void KeptBlocks::Give(void* block, std::size_t bytes) {
  if (!block) return;
  const std::size_t index = ClassOf(bytes);
  const std::size_t capacity = ClassCapacity(index);
  std::lock_guard guard(lock_);
  if (capacity > limit_) {
    ASAN_UNPOISON_MEMORY_REGION(block, capacity);
    std::free(block);
    return;
  }
  while (kept_bytes_ + capacity > limit_ && DropOldest()) {
  }
  // Unused until taken again: the address checker reports any touch of it meanwhile.
  ASAN_POISON_MEMORY_REGION(block, capacity);
  classes_[index].push_back({block, ++clock_});
  kept_bytes_ += capacity;
  ++kept_count_;
}

bool KeptBlocks::DropOldest() {
  std::vector<Kept>* oldest = nullptr;
  for (std::vector<Kept>& kept : classes_)
    if (!kept.empty() && (!oldest || kept.front().given < oldest->front().given)) oldest = &kept;
  if (!oldest) return false;
  void* block = oldest->front().block;
  const std::size_t capacity = ClassCapacity(static_cast<std::size_t>(oldest - classes_.data()));
  oldest->erase(oldest->begin());
  kept_bytes_ -= capacity;
  --kept_count_;
  ASAN_UNPOISON_MEMORY_REGION(block, capacity);
  std::free(block);
  return true;
}

std::size_t KeptBlocks::kept_bytes() const {
  std::lock_guard guard(lock_);
  return kept_bytes_;
}

std::size_t KeptBlocks::kept_count() const {
  std::lock_guard guard(lock_);
  return kept_count_;
}

KeptBlocks& ProcessKeptBlocks() {
  static auto* blocks = new KeptBlocks(KeptBlocks::kProcessLimit);
  return *blocks;
}

}  // namespace winsim::internal
