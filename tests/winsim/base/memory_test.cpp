// Global, local and heap memory: zeroing, lock counts, reallocation and the handle rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

// Checks the Win32 memory calls, with the shared rules run over a table of allocators and the
// special ones tested call by call. In the table, allocating gives a handle, reaching turns it
// into an address and releasing reports success as a bool, whatever the underlying call returns.
// Injected faults and the count of live blocks lie outside any single block, so a test has to use
// up the faults it sets and compare counts with a starting value.
struct Allocator {
  const char* name;
  void* (*allocate)(SIZE_T size, bool zero);
  void* (*reach)(void* handle);  // the memory of a handle
  bool (*release)(void* handle);
};

// The name doubles as the label in messages and as the call name given to InjectFault, so it must
// match the function the row calls. GlobalFree and LocalFree return null on success whereas
// HeapFree returns nonzero, which is why the release functions compare differently.
const Allocator kAllocators[] = {
    {"GlobalAlloc", [](SIZE_T n, bool z) -> void* { return GlobalAlloc(z ? GPTR : GMEM_FIXED, n); },
     [](void* h) { return GlobalLock(h); }, [](void* h) { return GlobalFree(h) == nullptr; }},
    {"GlobalAlloc", [](SIZE_T n, bool z) -> void* { return GlobalAlloc(z ? GHND : GMEM_MOVEABLE, n); },
     [](void* h) { return GlobalLock(h); }, [](void* h) { return GlobalFree(h) == nullptr; }},
    {"LocalAlloc", [](SIZE_T n, bool z) -> void* { return LocalAlloc(z ? LPTR : LMEM_FIXED, n); },
     [](void* h) { return LocalLock(h); }, [](void* h) { return LocalFree(h) == nullptr; }},
    {"LocalAlloc", [](SIZE_T n, bool z) -> void* { return LocalAlloc(z ? LHND : LMEM_MOVEABLE, n); },
     [](void* h) { return LocalLock(h); }, [](void* h) { return LocalFree(h) == nullptr; }},
    {"HeapAlloc", [](SIZE_T n, bool z) { return HeapAlloc(GetProcessHeap(), z ? HEAP_ZERO_MEMORY : 0, n); },
     [](void* h) { return h; }, [](void* h) { return HeapFree(GetProcessHeap(), 0, h) != FALSE; }},
};

TEST(Memory, ZeroInitAndInjectedFailure) {
  for (const auto& a : kAllocators) {
    void* h = a.allocate(4096, true);
    ASSERT_NE(h, nullptr) << a.name;
    auto* bytes = static_cast<const BYTE*>(a.reach(h));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(bytes[i], 0) << a.name << " byte " << i;
    // The lock taken through reach is not undone, so the moveable rows free a block whose lock
    // count is still one and expect that to work.
    EXPECT_TRUE(a.release(h)) << a.name;

    winsim::testing::InjectFault(a.name, ERROR_NOT_ENOUGH_MEMORY);
    SetLastError(0);
    EXPECT_EQ(a.allocate(16, false), nullptr) << a.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    void* next = a.allocate(16, false);
    EXPECT_NE(next, nullptr) << "the fault must fail one call only";
    a.release(next);
  }
}

TEST(Memory, LiveBlocksAreCountedUntilFreed) {
  using winsim::testing::LiveMemoryBlocks;
  for (const auto& a : kAllocators) {
    // The count is read anew for each row, as blocks from elsewhere in the process may already be
    // live; only the difference matters.
    const SIZE_T start = LiveMemoryBlocks();
    void* h = a.allocate(16, false);
    ASSERT_NE(h, nullptr) << a.name;
    EXPECT_EQ(LiveMemoryBlocks(), start + 1) << a.name;
    EXPECT_TRUE(a.release(h)) << a.name;
    EXPECT_EQ(LiveMemoryBlocks(), start) << a.name;
  }
  // A block that moves as it grows is still one block.
  const SIZE_T start = LiveMemoryBlocks();
  void* p = HeapAlloc(GetProcessHeap(), 0, 16);
  p = HeapReAlloc(GetProcessHeap(), 0, p, 1 << 20);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(LiveMemoryBlocks(), start + 1);
  HeapFree(GetProcessHeap(), 0, p);
  EXPECT_EQ(LiveMemoryBlocks(), start);
}

TEST(Memory, MoveableBlocksCountLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 64);
  ASSERT_NE(h, nullptr);
  void* p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, h) << "a moveable block's handle is not its address";
  EXPECT_EQ(GlobalLock(h), p);
  // GlobalFlags carries the lock count in the bits of this mask. The two GlobalLock calls above
  // returned the same address but counted separately.
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  EXPECT_EQ(GlobalHandle(p), h);
  // Returns true because the count only falls from 2 to 1 and the block stays locked.
  EXPECT_TRUE(GlobalUnlock(h));
  // A stale error is planted so that the NO_ERROR below must come from the unlock itself. FALSE
  // alone is ambiguous: the unlock from 1 to 0 and the one on an unlocked block both return it,
  // and only the last error tells them apart.
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR)) << "the last unlock reports success";
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalSize(h), 64u);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

// Locking a fixed block returns the handle itself and counts nothing, so even the first unlock
// after a lock answers ERROR_NOT_LOCKED.
TEST(Memory, FixedBlocksAreTheirOwnHandle) {
  HGLOBAL h = GlobalAlloc(GPTR, 8);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalHandle(h), h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(Memory, ReallocationKeepsTheData) {
  const std::string data = "settings that must survive";
  // A moveable, unlocked block moves freely and keeps its handle.
  HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, data.size());
  std::memcpy(GlobalLock(moveable), data.data(), data.size());
  // The lock must be given back first, since a locked block may not move and the growth below
  // could then fail.
  GlobalUnlock(moveable);
  ASSERT_EQ(GlobalReAlloc(moveable, 1 << 16, GMEM_ZEROINIT), moveable);
  // The address is fetched again because growing may have moved the block. This lock also stays in
  // force for the refused reallocation further down.
  auto* p = static_cast<const char*>(GlobalLock(moveable));
  EXPECT_EQ(std::string(p, data.size()), data);
  EXPECT_EQ(p[(1 << 16) - 1], 0) << "the grown part is zeroed when asked";
  EXPECT_EQ(GlobalSize(moveable), SIZE_T{1} << 16);
  // While locked it may only change in place.
  SetLastError(0);
  EXPECT_EQ(GlobalReAlloc(moveable, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  GlobalUnlock(moveable);
  GlobalFree(moveable);

  // A fixed block grows only when allowed to move, and then its handle is its new address.
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, data.size());
  std::memcpy(fixed, data.data(), data.size());
  // A refused reallocation leaves the old block alive under its old handle, which the next call
  // goes on to use.
  EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);
  EXPECT_EQ(GlobalReAlloc(fixed, 4, 0), fixed) << "shrinking happens in place";
  HGLOBAL grown = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(grown, nullptr);
  // The shrink to 4 bytes gave up the rest of the text, so only "sett" can be expected to survive
  // the growth.
  EXPECT_EQ(std::string(static_cast<const char*>(grown), 4), data.substr(0, 4));
  EXPECT_EQ(GlobalSize(grown), SIZE_T{1} << 20);
  GlobalFree(grown);

  void* heap = HeapAlloc(GetProcessHeap(), 0, data.size());
  std::memcpy(heap, data.data(), data.size());
  // The refusal must leave the block and its contents untouched, because the same pointer is
  // reallocated again without the in-place flag.
  EXPECT_EQ(HeapReAlloc(GetProcessHeap(), HEAP_REALLOC_IN_PLACE_ONLY, heap, 1 << 20), nullptr);
  void* moved = HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, heap, 1 << 20);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(moved), data.size()), data);
  EXPECT_EQ(static_cast<const char*>(moved)[(1 << 20) - 1], 0);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, moved), SIZE_T{1} << 20);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, moved));
}

TEST(Memory, FreeCallsRefuseWhatIsNotABlock) {
  // The address of a local variable is readable memory but was not handed out by an allocator, so
  // the calls must recognise their own blocks and not merely test for null.
  int not_a_block = 0;
  struct Row {
    const char* name;
    void* (*release)(void*);
  };
  for (const auto& row : {Row{"GlobalFree", [](void* h) -> void* { return GlobalFree(h); }},
                          Row{"LocalFree", [](void* h) -> void* { return LocalFree(h); }}}) {
    SetLastError(0);
    // These calls return the handle itself on failure and null on success, so freeing null counts
    // as a success.
    EXPECT_EQ(row.release(&not_a_block), &not_a_block) << row.name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE)) << row.name;
    EXPECT_EQ(row.release(nullptr), nullptr) << row.name;
  }
  HLOCAL freed = LocalAlloc(LPTR, 4);
  EXPECT_EQ(LocalFree(freed), nullptr);
  EXPECT_EQ(LocalFree(freed), freed) << "a second free is refused";
  EXPECT_EQ(GlobalSize(&not_a_block), 0u);
  EXPECT_EQ(GlobalLock(&not_a_block), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, nullptr));
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, &not_a_block));
  // Failure is the largest SIZE_T, not 0, because a heap block may have a size of zero.
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, &not_a_block), static_cast<SIZE_T>(-1));
  // Freeing null succeeds on the process heap, so this failure can only come from the heap
  // argument, which is checked even when there is nothing to free.
  EXPECT_FALSE(HeapFree(&not_a_block, 0, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
