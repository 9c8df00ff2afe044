#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "../driver_machine.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/services.h"

namespace zema {
namespace {

constexpr std::uint32_t kReleasedMark = 0x5EED;

// Counts the holders of the settings mutex in memory that a forked process shares.
struct SharedHolders {
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> child_rounds{0};
};

// Holds the settings mutex for a moment and notes when another holder was inside at once.
void HoldSettings(DriverContext* context, SharedHolders& holders) {
  SettingsLock hold(context);
  if (holders.inside.fetch_add(1) != 0) holders.overlaps.fetch_add(1);
  std::this_thread::yield();
  holders.inside.fetch_sub(1);
}

// Eight threads open and release contexts for two printers through both caches, on the real
// clock so entries also expire under them, while a second process takes the settings mutex
// too. What matters: contexts are reused, no context is held by two threads at once, the
// mutex keeps both processes out of each other's way, and every block comes back.
TEST(ContextStress, EightThreadsAndASecondProcessShareTheCachesAndTheSettingsMutex) {
  const SIZE_T start_blocks = winsim::testing::LiveMemoryBlocks();
  {
    testing::DriverMachine machine;
    ASSERT_TRUE(machine.InstallDriver());
    HANDLE printers[2] = {machine.AddPrinter(u"First"), machine.AddPrinter(u"Second")};
    ASSERT_NE(printers[0], nullptr);
    ASSERT_NE(printers[1], nullptr);
    ContextRelease(ContextOpen(printers[0], printers[0], kClassSheets), kReleaseDestroy);  // the model image

    void* shared = mmap(nullptr, sizeof(SharedHolders), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* holders = new (shared) SharedHolders;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DriverContext* context = ContextOpen(printers[1], printers[1], kClassSheets);
      if (!context) _exit(1);
      for (int round = 0; round < 400; ++round) {
        HoldSettings(context, *holders);
        holders->child_rounds.fetch_add(1);
      }
      _exit(0);
    }

    constexpr int kThreads = 8;
    constexpr int kRounds = 150;
    std::atomic<int> failures{0}, hits{0}, shared_contexts{0};
    std::mutex held_lock;
    std::set<DriverContext*> held;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int round = 0; round < kRounds; ++round) {
          HANDLE printer = printers[(t + round) % 2];
          const bool capabilities = (t % 4) == 3;
          DriverContext* context = ContextOpen(printer, printer, capabilities ? kClassCapabilities : kClassSheets);
          if (!context || !context->work || !context->working_devmode) {
            ++failures;
            continue;
          }
          {
            std::lock_guard guard(held_lock);
            if (!held.insert(context).second) ++shared_contexts;
          }
          if (context->work->fmode == kReleasedMark) ++hits;
          context->work->fmode = 0;
          HoldSettings(context, *holders);
          {
            std::lock_guard guard(held_lock);
            held.erase(context);
          }
          context->work->fmode = kReleasedMark;
          ContextCloseMode(context, capabilities ? kReleaseCache1 : kReleaseCache);
        }
      });
    }
    for (auto& thread : threads) thread.join();
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures.load(), 0);
    EXPECT_GT(hits.load(), 0);
    EXPECT_EQ(shared_contexts.load(), 0);
    EXPECT_EQ(holders->child_rounds.load(), 400);
    EXPECT_EQ(holders->overlaps.load(), 0);
    EXPECT_LE(ContextCachePurge(1), 4);
    munmap(shared, sizeof(SharedHolders));
  }
  EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), start_blocks);
}

}  // namespace
}  // namespace zema
