/*
 * Hands out global-heap blocks chained from newest to oldest through a link in front of each
 * caller's bytes, so that one can be freed alone or all together.
 */
#include "pdev/pdev_pool.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "winsim/win32.h"

namespace zema::gr {

struct PdevPool {
  void* newest;  // block start of the newest block, null when empty
};

namespace {

constexpr std::size_t kLink = 8;

void* NextOf(void* block) {
  void* next;
  std::memcpy(&next, block, sizeof next);
  return next;
}

}  // namespace

PdevPool* PdevPoolCreate() { return static_cast<PdevPool*>(GlobalAlloc(GPTR, sizeof(PdevPool))); }

void* PdevPoolAlloc(PdevPool* pool, std::size_t size) {
  // Without the limit, a size near the maximum would wrap when the link is added and give a tiny
  // block.
  if (!pool || size > std::numeric_limits<std::size_t>::max() - kLink) return nullptr;
  void* block = GlobalAlloc(GMEM_FIXED, size + kLink);
  if (!block) return nullptr;
  std::memcpy(block, &pool->newest, sizeof pool->newest);
  pool->newest = block;
  return static_cast<std::uint8_t*>(block) + kLink;
}

void* PdevPoolAllocZero(PdevPool* pool, std::size_t size) {
  void* address = PdevPoolAlloc(pool, size);
  if (address) std::memset(address, 0, size);
  return address;
}

// The newest block is unlinked at once; an older one needs a walk to find its predecessor, whose
// link must skip it.
void PdevPoolFree(PdevPool* pool, void* address) {
  if (!pool || !address) return;
  void* block = static_cast<std::uint8_t*>(address) - kLink;
  if (pool->newest == block) {
    pool->newest = NextOf(block);
    GlobalFree(block);
    return;
  }
  for (void* at = pool->newest; at; at = NextOf(at)) {
    void* next = NextOf(at);
    if (next != block) continue;
    void* after = NextOf(block);
    std::memcpy(at, &after, sizeof after);
    GlobalFree(block);
    return;
  }
}

void PdevPoolDestroy(PdevPool* pool) {
  if (!pool) return;
  for (void* at = pool->newest; at;) {
    // The link lies inside the block, so it is read before the block is freed.
    void* next = NextOf(at);
    GlobalFree(at);
    at = next;
  }
  GlobalFree(pool);
}

}  // namespace zema::gr
