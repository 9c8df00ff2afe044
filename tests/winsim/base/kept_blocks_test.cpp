// The process heap's kept large blocks: their size classes, reuse newest first, the bound on
// what is kept, blocks shared by threads, and the heap calls that draw on them; and the C heap,
// which keeps what it frees as well.
#include "internal/kept_blocks.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "winsim/win32.h"

namespace {

using winsim::internal::KeptBlocks;
constexpr std::size_t kKB = 1024;

TEST(KeptBlocks, SizeClassesAreQuarterStepsBetweenTheBounds) {
  struct Case {
    std::size_t bytes;
    bool served;
    std::size_t capacity;
  };
  const Case cases[] = {
      {64 * kKB - 1, false, 0},          {64 * kKB, true, 64 * kKB},          {64 * kKB + 1, true, 80 * kKB},
      {80 * kKB, true, 80 * kKB},        {100 * kKB, true, 112 * kKB},        {112 * kKB + 1, true, 128 * kKB},
      {130 * kKB, true, 160 * kKB},      {5000 * kKB, true, 5 * 1024 * kKB},  {8 * 1024 * kKB, true, 8 * 1024 * kKB},
      {8 * 1024 * kKB + 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(KeptBlocks::Serves(c.bytes), c.served);
    if (c.served) {
      EXPECT_EQ(KeptBlocks::Capacity(c.bytes), c.capacity);
    }
  }
}

TEST(KeptBlocks, AGivenBlockServesTheNextTakeOfItsClassNewestFirst) {
  KeptBlocks blocks(4 * 1024 * kKB);
  void* first = blocks.Take(100 * kKB);
  void* second = blocks.Take(100 * kKB);
  ASSERT_TRUE(first && second);
  blocks.Give(first, 100 * kKB);
  blocks.Give(second, 100 * kKB);
  EXPECT_EQ(blocks.kept_count(), 2u);
  EXPECT_EQ(blocks.kept_bytes(), 2 * 112 * kKB);
  // Another class takes none of them.
  void* other = blocks.Take(200 * kKB);
  EXPECT_EQ(blocks.kept_count(), 2u);
  // Any size of the class takes them, the one given back last first.
  EXPECT_EQ(blocks.Take(97 * kKB), second);
  EXPECT_EQ(blocks.Take(112 * kKB), first);
  EXPECT_EQ(blocks.kept_bytes(), 0u);
  blocks.Give(other, 200 * kKB);
  blocks.Give(first, 112 * kKB);
  blocks.Give(second, 97 * kKB);
}

TEST(KeptBlocks, AGivenBlockIsHandedOutOnceOnly) {
  KeptBlocks blocks(4 * 1024 * kKB);
  void* block = blocks.Take(300 * kKB);
  blocks.Give(block, 300 * kKB);
  void* again = blocks.Take(300 * kKB);
  void* fresh = blocks.Take(300 * kKB);
  EXPECT_EQ(again, block);
  EXPECT_NE(fresh, block);
  EXPECT_EQ(blocks.kept_count(), 0u);
  blocks.Give(again, 300 * kKB);
  blocks.Give(fresh, 300 * kKB);
}

TEST(KeptBlocks, WhatIsKeptStaysWithinTheBoundOldestGoingFirst) {
  KeptBlocks blocks(256 * kKB);  // two blocks of 112 KB, not three
  void* taken[3];
  for (void*& block : taken) block = blocks.Take(100 * kKB);
  for (void* block : taken) blocks.Give(block, 100 * kKB);
  EXPECT_EQ(blocks.kept_count(), 2u);
  EXPECT_LE(blocks.kept_bytes(), 256 * kKB);
  EXPECT_EQ(blocks.Take(100 * kKB), taken[2]);
  EXPECT_EQ(blocks.Take(100 * kKB), taken[1]);
  EXPECT_EQ(blocks.kept_count(), 0u);
  blocks.Give(taken[1], 100 * kKB);
  blocks.Give(taken[2], 100 * kKB);
  // A block of more than the bound goes straight back to the C heap.
  blocks.Give(blocks.Take(300 * kKB), 300 * kKB);
  EXPECT_LE(blocks.kept_bytes(), 256 * kKB);
  EXPECT_EQ(blocks.kept_count(), 2u);
}

// Threads take, fill, check and give back blocks of a few classes at once: no block is ever held
// by two of them, and what is kept stays within the bound.
TEST(KeptBlocks, ThreadsNeverHoldTheSameBlock) {
  KeptBlocks blocks(1024 * kKB);
  std::mutex held_lock;
  std::set<void*> held;
  bool shared = false, lost = false;
  auto worker = [&](unsigned char mark) {
    const std::size_t sizes[] = {64 * kKB, 100 * kKB, 150 * kKB, 300 * kKB};
    for (int i = 0; i < 400; ++i) {
      const std::size_t bytes = sizes[(i + mark) % 4];
      auto* block = static_cast<unsigned char*>(blocks.Take(bytes));
      if (!block) {
        std::lock_guard guard(held_lock);
        lost = true;
        return;
      }
      {
        std::lock_guard guard(held_lock);
        shared |= !held.insert(block).second;
      }
      std::memset(block, mark, bytes);
      std::this_thread::yield();
      const bool intact = block[0] == mark && block[bytes / 2] == mark && block[bytes - 1] == mark;
      {
        std::lock_guard guard(held_lock);
        shared |= !intact;
        held.erase(block);
      }
      blocks.Give(block, bytes);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned char mark = 1; mark <= 6; ++mark) threads.emplace_back(worker, mark);
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(shared);
  EXPECT_FALSE(lost);
  EXPECT_LE(blocks.kept_bytes(), 1024 * kKB);
}

// The heap calls draw their large blocks from the process's kept blocks: a freed one comes back
// for the next block of its class, zeroed when asked, and a reallocation keeps the bytes.
TEST(ProcessHeapLargeBlocks, AFreedLargeBlockIsReusedAndStillZeroedOnRequest) {
  auto* block = static_cast<unsigned char*>(GlobalAlloc(GMEM_FIXED, 200 * kKB));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xAB, 200 * kKB);
  ASSERT_EQ(GlobalFree(block), nullptr);
  auto* again = static_cast<unsigned char*>(GlobalAlloc(GPTR, 210 * kKB));
  ASSERT_EQ(again, block);
  EXPECT_EQ(GlobalSize(again), 210 * kKB);
  const std::vector<unsigned char> zeros(210 * kKB, 0);
  EXPECT_EQ(std::memcmp(again, zeros.data(), zeros.size()), 0);
  EXPECT_EQ(GlobalFree(again), nullptr);
}

TEST(ProcessHeapLargeBlocks, ReallocationKeepsTheBytesAcrossClassesAndTheCHeap) {
  struct Case {
    SIZE_T from, to;
  };
  // Within a class, from one class to another, into and out of the kept blocks.
  const Case cases[] = {{65 * kKB, 70 * kKB}, {100 * kKB, 300 * kKB}, {1 * kKB, 200 * kKB}, {200 * kKB, 9 * 1024 * kKB}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    void* block = HeapAlloc(GetProcessHeap(), 0, c.from);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, c.from);
    void* grown = HeapReAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, block, c.to);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(HeapSize(GetProcessHeap(), 0, grown), c.to);
    const auto* bytes = static_cast<const unsigned char*>(grown);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[c.from - 1], 0x5A);
    EXPECT_EQ(bytes[c.from], 0);
    EXPECT_EQ(bytes[c.to - 1], 0);
    EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, grown));
  }
}

// The pages a thread has faulted in so far.
long FaultsSoFar() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt;
}

// A block of the C heap (what new and malloc hand the driver's code) freed and taken again is
// the same memory, not pages given back to the system and faulted in again: a model compile's
// few MB cost ten times the compile when they were. The first take of each size faults its
// pages in; the second may fault in a few of the heap's own.
TEST(CHeapLargeBlocks, AFreedBlockIsTakenAgainWithoutFaultingItsPagesIn) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator stands in for the C heap and has bounds of its own";
#endif
  // Past the C heap's own first bound for mapping a block apart (128 KB), within the kept bound.
  const std::size_t sizes[] = {256 * kKB, 1024 * kKB, 6 * 1024 * kKB, 20 * 1024 * kKB};
  static void* volatile escaped = nullptr;  // so the compiler keeps every allocation
  for (const std::size_t bytes : sizes) {
    SCOPED_TRACE(bytes);
    const long pages = static_cast<long>(bytes / 4096);
    long faults = 0;
    for (int take = 0; take < 2; ++take) {
      const long before = FaultsSoFar();
      escaped = std::malloc(bytes);
      ASSERT_NE(escaped, nullptr);
      std::memset(escaped, take + 1, bytes);
      faults = FaultsSoFar() - before;
      std::free(escaped);
    }
    EXPECT_LT(faults, pages / 8);
  }
}

}  // namespace
