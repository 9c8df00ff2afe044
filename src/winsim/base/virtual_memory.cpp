// Virtual memory: whole pages mapped for the caller, at an address it may ask for. The mapped
// ranges are remembered by base address, since a release names only the base.
#include <sys/mman.h>

#include <cstdint>
#include <map>
#include <mutex>

#include "internal/faults.h"
#include "winsim/errors.h"
#include "winsim/virtual_memory.h"

namespace {

constexpr std::uintptr_t kGranularity = 0x10000;
constexpr std::uintptr_t kPage = 0x1000;

std::mutex& RangesLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::uintptr_t, std::size_t>& Ranges() {
  static std::map<std::uintptr_t, std::size_t> ranges;
  return ranges;
}

}  // namespace

extern "C" LPVOID WINAPI VirtualAlloc(LPVOID lpAddress, SIZE_T dwSize, DWORD flAllocationType, DWORD flProtect) {
  if (dwSize == 0 || (flAllocationType & MEM_COMMIT) == 0 || flProtect != PAGE_READWRITE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (auto fault = winsim::internal::TakeFault("VirtualAlloc")) {
    SetLastError(*fault);
    return nullptr;
  }
  const std::size_t size = (dwSize + kPage - 1) & ~(kPage - 1);
  std::uintptr_t want = reinterpret_cast<std::uintptr_t>(lpAddress) & ~(kGranularity - 1);
  int flags = MAP_PRIVATE | MAP_ANONYMOUS;
  // A wanted address is taken only when nothing is mapped there, never moved elsewhere.
  if (want != 0) flags |= MAP_FIXED_NOREPLACE;
  void* mapped = mmap(want ? reinterpret_cast<void*>(want) : nullptr, size, PROT_READ | PROT_WRITE, flags, -1, 0);
  if (mapped == MAP_FAILED || (want != 0 && reinterpret_cast<std::uintptr_t>(mapped) != want)) {
    if (mapped != MAP_FAILED) munmap(mapped, size);
    SetLastError(want ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(RangesLock());
  Ranges()[reinterpret_cast<std::uintptr_t>(mapped)] = size;
  return mapped;
}

extern "C" BOOL WINAPI VirtualFree(LPVOID lpAddress, SIZE_T dwSize, DWORD dwFreeType) {
  if (dwFreeType != MEM_RELEASE || dwSize != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::size_t size = 0;
  {
    std::lock_guard<std::mutex> guard(RangesLock());
    auto found = Ranges().find(reinterpret_cast<std::uintptr_t>(lpAddress));
    if (found == Ranges().end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    size = found->second;
    Ranges().erase(found);
  }
  munmap(lpAddress, size);
  return TRUE;
}
