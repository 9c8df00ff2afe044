// The zeroed global-heap allocation every part of the settings core uses, and its release.
// Blocks handed between rooms (record copies, font lists, fetched spooler records) are made and
// freed only through these, so any room may free what another allocated.
#pragma once

#include <cstddef>

namespace zema {

// A zero-filled global allocation of `size` bytes, or null.
void* MemAllocZero(std::size_t size);
// The same allocation left as the heap gives it, for a block its maker fills whole at once.
void* MemAllocUnfilled(std::size_t size);
// Frees a block of MemAllocZero; null does nothing.
void MemFree(void* block);
// A fresh copy of a UTF-16 text with its terminator, or null for null or a failed allocation.
char16_t* MemDupText(const char16_t* text);

// The deleter that hands a block of MemAllocZero back to MemFree, for a std::unique_ptr.
struct MemFreer {
  void operator()(void* block) const { MemFree(block); }
};

template <class T>
T* MemNew() {
  return static_cast<T*>(MemAllocZero(sizeof(T)));
}

}  // namespace zema
