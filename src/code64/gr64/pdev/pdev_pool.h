// The memory pool of a device instance: every allocation that outlives one DDI call (the
// instance itself, its devmode copy, chunks, job name, palette colours) comes from it, so
// destroying the pool frees all of them in one walk and no single free can be missed.
#pragma once

#include <cstddef>

namespace zema::gr {

// A singly linked list of global-heap blocks; the head is an 8-byte block holding the address of
// the newest one. Each block carries the previous head in its first 8 bytes.
struct PdevPool;

PdevPool* PdevPoolCreate();
// size bytes, not zeroed, 8 bytes behind the block start; null when the heap refuses.
void* PdevPoolAlloc(PdevPool* pool, std::size_t size);
// As PdevPoolAlloc, zero-filled.
void* PdevPoolAllocZero(PdevPool* pool, std::size_t size);
// Unlinks and frees the block of `address`; an address not in the pool is ignored.
void PdevPoolFree(PdevPool* pool, void* address);
// Frees every block and then the head.
void PdevPoolDestroy(PdevPool* pool);

}  // namespace zema::gr
