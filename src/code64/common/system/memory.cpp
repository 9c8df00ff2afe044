// The zeroed and unfilled global-heap allocations of the settings core and their release.
#include "system/memory.h"

#include <cstring>

#include "winsim/win32.h"

namespace zema {

void* MemAllocZero(std::size_t size) { return GlobalAlloc(GPTR, size); }

void* MemAllocUnfilled(std::size_t size) { return GlobalAlloc(GMEM_FIXED, size); }

void MemFree(void* block) {
  if (block) GlobalFree(block);
}

char16_t* MemDupText(const char16_t* text) {
  if (!text) return nullptr;
  const std::size_t bytes = (static_cast<std::size_t>(lstrlenW(text)) + 1) * sizeof(char16_t);
  auto* copy = static_cast<char16_t*>(MemAllocZero(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

}  // namespace zema
