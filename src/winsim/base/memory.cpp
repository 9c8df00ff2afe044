// Global, local and process-heap memory. All three draw from one block table, as on Windows
// where they share the process heap: a fixed block's handle is its address; a moveable block's
// handle is a separate cell that holds the block's current address, and GlobalLock counts.
// Large blocks come from the kept blocks (internal/kept_blocks.h), so that what a large block
// costs does not depend on what the process freed before.
#include "winsim/memory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "internal/faults.h"
#include "internal/kept_blocks.h"
#include "winsim/errors.h"
#include "winsim/testing.h"

namespace {

// The C heap behind new and malloc, which the driver's own code allocates from as it would from
// the process heap, keeps what it frees as well. Left to itself it hands the freed top of the
// heap back to the system once it passes a bound that moves with the sizes of earlier mapped
// blocks, and maps a large block on its own, then unmaps it at its free: a model compile's text,
// image and parse tree (a few MB) were faulted in page by page again at every compile after one
// of another size, ten times the compile's own work. Fixed bounds (which also stop them moving)
// keep up to the kept blocks' process bound at the top of the heap, and take blocks up to the
// largest size the C heap allows from the heap itself. Set as the library loads, before any
// driver library runs; the address checker's own allocator ignores them.
[[maybe_unused]] const bool kCHeapKeepsFreedMemory = [] {
  constexpr int kKeep = static_cast<int>(winsim::internal::KeptBlocks::kProcessLimit);
  mallopt(M_MMAP_THRESHOLD, kKeep);
  mallopt(M_TRIM_THRESHOLD, kKeep);
  return true;
}();

struct Block {
  void* data = nullptr;
  SIZE_T size = 0;
  bool moveable = false;
  UINT locks = 0;
  void** cell = nullptr;  // the moveable handle; it holds `data`
  SIZE_T capacity = 0;    // a kept block's bytes (its size class); 0: a block of the C heap
};

// Blocks by handle in one open-addressed array (linear probing, deletion by moving the probe run
// back): a block costs no allocation of its own, and a lookup is a hash and a short scan.
class BlockMap {
 public:
  Block* find(UINT_PTR key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return &slots_[i].block;
      if (slots_[i].key == 0) return nullptr;
    }
  }
  size_t count(UINT_PTR key) { return find(key) ? 1 : 0; }
  size_t size() const { return used_; }

  // One probe run: a key is never found past an empty slot (erase leaves no gaps in a run), so
  // the run ends at the key's slot or at the one a new key takes.
  void put(UINT_PTR key, const Block& block) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    size_t i = Home(key);
    while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask_;
    if (slots_[i].key == 0) ++used_;
    slots_[i] = {key, block};
  }

  void erase(UINT_PTR key) {
    if (slots_.empty()) return;
    size_t i = Home(key);
    while (slots_[i].key != key) {
      if (slots_[i].key == 0) return;
      i = (i + 1) & mask_;
    }
    // Every later entry of the run whose home is not between the hole and itself moves back.
    for (size_t j = (i + 1) & mask_; slots_[j].key != 0; j = (j + 1) & mask_) {
      const size_t home = Home(slots_[j].key);
      if (((j - home) & mask_) >= ((j - i) & mask_)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = {};
    --used_;
  }

 private:
  struct Slot {
    UINT_PTR key = 0;  // 0: empty (no block has the null handle)
    Block block;
  };

  size_t Home(UINT_PTR key) const { return static_cast<size_t>((key >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask_; }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
    mask_ = slots_.size() - 1;
    used_ = 0;
    for (const Slot& slot : old)
      if (slot.key != 0) put(slot.key, slot.block);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t used_ = 0;
};

// The process's memory blocks by handle, and the moveable ones also by address for GlobalHandle.
struct BlockTable {
  std::mutex lock;
  BlockMap by_handle;
  std::unordered_map<const void*, UINT_PTR> moveable_by_data;
};

BlockTable& Blocks() {
  static auto* table = new BlockTable;  // never destroyed: blocks may be freed during exit
  return *table;
}

UINT_PTR Key(const void* handle) { return reinterpret_cast<UINT_PTR>(handle); }

using winsim::internal::KeptBlocks;
using winsim::internal::ProcessKeptBlocks;

// A block's memory and its capacity as a kept block (0: the C heap's). malloc(0) may answer
// null; a block of no bytes still needs an address of its own.
void* RawAlloc(SIZE_T size, SIZE_T& capacity) {
  capacity = KeptBlocks::Serves(size) ? KeptBlocks::Capacity(size) : 0;
  return capacity ? ProcessKeptBlocks().Take(size) : std::malloc(size ? size : 1);
}

void RawFree(void* data, SIZE_T capacity) {
  if (capacity)
    ProcessKeptBlocks().Give(data, capacity);
  else
    std::free(data);
}

HANDLE Allocate(std::string_view api, bool moveable, bool zero, SIZE_T size) {
  if (winsim::internal::FailNow(api)) return nullptr;
  // Zeroed here rather than by calloc: calloc passes by the allocator's per-thread cache of
  // small blocks, which costs more than the clearing it could spare on memory already used.
  SIZE_T capacity = 0;
  void* data = RawAlloc(size, capacity);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (zero) std::memset(data, 0, size);
  Block block{data, size, moveable, 0, nullptr, capacity};
  UINT_PTR handle = Key(data);
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  if (moveable) {
    block.cell = new void*[1]{data};
    handle = Key(block.cell);
    table.moveable_by_data[data] = handle;
  }
  table.by_handle.put(handle, block);
  return reinterpret_cast<HANDLE>(handle);
}

// The block of a handle under the table's lock, or null with ERROR_INVALID_HANDLE.
Block* Find(BlockTable& table, const void* handle) {
  Block* block = table.by_handle.find(Key(handle));
  if (!block) SetLastError(ERROR_INVALID_HANDLE);
  return block;
}

// A block that is locked memory may not move (its address is in use); a fixed block may move
// only when the caller allows it, and then its handle changes with its address.
HANDLE Reallocate(std::string_view api, HANDLE handle, SIZE_T size, bool may_move, bool zero) {
  auto& table = Blocks();
  std::unique_lock guard(table.lock);
  Block* block = Find(table, handle);
  if (!block) return nullptr;
  SIZE_T old_size = block->size;
  if (size <= old_size) {
    block->size = size;  // shrinking happens in place
    return handle;
  }
  bool can_move = may_move || (block->moveable && block->locks == 0);
  if (!can_move || winsim::internal::FailNow(api)) {
    if (!can_move) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Block moved = *block;
  if (block->capacity && size <= block->capacity) {
    KeptBlocks::Resize(block->data, block->capacity, size);  // grows within its class
  } else if (!block->capacity && !KeptBlocks::Serves(size)) {
    moved.data = std::realloc(block->data, size);
  } else {
    // Into or out of the kept blocks, or to another class of them.
    moved.data = RawAlloc(size, moved.capacity);
    if (moved.data) {
      std::memcpy(moved.data, block->data, old_size);
      RawFree(block->data, block->capacity);
    }
  }
  void* data = moved.data;
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (zero) std::memset(static_cast<BYTE*>(data) + old_size, 0, size - old_size);
  moved.size = size;
  if (moved.moveable) {
    table.moveable_by_data.erase(block->data);
    table.moveable_by_data[data] = Key(handle);
    moved.cell[0] = data;
    *block = moved;
    return handle;
  }
  table.by_handle.erase(Key(handle));
  table.by_handle.put(Key(data), moved);
  return data;
}

// True when the handle was a block (now freed); a locked block is freed too, as the system does.
bool Release(const void* handle) {
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  Block* block = Find(table, handle);
  if (!block) return false;
  if (block->moveable) {
    table.moveable_by_data.erase(block->data);
    delete[] block->cell;
  }
  RawFree(block->data, block->capacity);
  table.by_handle.erase(Key(handle));
  return true;
}

LPVOID Lock(HANDLE handle) {
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  Block* block = Find(table, handle);
  if (!block) return nullptr;
  if (block->moveable && block->locks < GMEM_LOCKCOUNT) ++block->locks;
  return block->data;
}

// Nonzero while still locked; zero with NO_ERROR when the last lock went; zero with
// ERROR_NOT_LOCKED for a block that was not locked (a fixed block never is).
BOOL Unlock(HANDLE handle) {
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  Block* block = Find(table, handle);
  if (!block) return FALSE;
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

// Changing a block's attributes is not supported: the block stays as it is.
HANDLE Modify(HANDLE handle) {
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  return Find(table, handle) ? handle : nullptr;
}

SIZE_T Size(HANDLE handle) {
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  Block* block = Find(table, handle);
  return block ? block->size : 0;
}

bool TryBlockSize(const void* data, SIZE_T& size) {
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  const Block* block = table.by_handle.find(Key(data));
  if (!block || block->moveable) return false;
  size = block->size;
  return true;
}

// The one process heap; its handle is the address of this marker.
char g_process_heap;
HANDLE ProcessHeap() { return &g_process_heap; }

bool CheckHeap(HANDLE heap) {
  if (heap == ProcessHeap()) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

}  // namespace

WINSIM_API HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  return Allocate("GlobalAlloc", uFlags & GMEM_MOVEABLE, uFlags & GMEM_ZEROINIT, dwBytes);
}

WINSIM_API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  if (uFlags & GMEM_MODIFY) return Modify(hMem);
  return Reallocate("GlobalReAlloc", hMem, dwBytes, uFlags & GMEM_MOVEABLE, uFlags & GMEM_ZEROINIT);
}

WINSIM_API HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  return Release(hMem) ? nullptr : hMem;
}

WINSIM_API LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return Lock(hMem); }
WINSIM_API BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return Unlock(hMem); }
WINSIM_API SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return Size(hMem); }

WINSIM_API UINT WINAPI GlobalFlags(HGLOBAL hMem) {
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  Block* block = Find(table, hMem);
  return block ? block->locks : GMEM_INVALID_HANDLE;
}

WINSIM_API HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) {
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  if (auto it = table.moveable_by_data.find(pMem); it != table.moveable_by_data.end())
    return reinterpret_cast<HGLOBAL>(it->second);
  if (table.by_handle.count(Key(pMem))) return const_cast<LPVOID>(pMem);
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

WINSIM_API HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return Allocate("LocalAlloc", uFlags & LMEM_MOVEABLE, uFlags & LMEM_ZEROINIT, uBytes);
}

WINSIM_API HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  if (uFlags & LMEM_MODIFY) return Modify(hMem);
  return Reallocate("LocalReAlloc", hMem, uBytes, uFlags & LMEM_MOVEABLE, uFlags & LMEM_ZEROINIT);
}

WINSIM_API HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  if (!hMem) return nullptr;
  return Release(hMem) ? nullptr : hMem;
}

WINSIM_API LPVOID WINAPI LocalLock(HLOCAL hMem) { return Lock(hMem); }
WINSIM_API BOOL WINAPI LocalUnlock(HLOCAL hMem) { return Unlock(hMem); }
WINSIM_API SIZE_T WINAPI LocalSize(HLOCAL hMem) { return Size(hMem); }

WINSIM_API HANDLE WINAPI GetProcessHeap(void) { return ProcessHeap(); }

WINSIM_API LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  if (!CheckHeap(hHeap)) return nullptr;
  return Allocate("HeapAlloc", false, dwFlags & HEAP_ZERO_MEMORY, dwBytes);
}

WINSIM_API LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  if (!CheckHeap(hHeap)) return nullptr;
  SIZE_T size = 0;
  if (!TryBlockSize(lpMem, size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Reallocate("HeapReAlloc", lpMem, dwBytes, !(dwFlags & HEAP_REALLOC_IN_PLACE_ONLY), dwFlags & HEAP_ZERO_MEMORY);
}

WINSIM_API BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (!CheckHeap(hHeap)) return FALSE;
  if (!lpMem) return TRUE;
  SIZE_T size = 0;
  if (!TryBlockSize(lpMem, size) || !Release(lpMem)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

// (SIZE_T)-1 for memory that is not a block of the heap; the call leaves the last error alone.
WINSIM_API SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  SIZE_T size = 0;
  if (hHeap != ProcessHeap() || !TryBlockSize(lpMem, size)) return static_cast<SIZE_T>(-1);
  return size;
}

namespace winsim::testing {

SIZE_T LiveMemoryBlocks() {
  auto& table = Blocks();
  std::lock_guard guard(table.lock);
  return table.by_handle.size();
}

}  // namespace winsim::testing
