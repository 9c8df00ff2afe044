#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../driver_machine.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/sys_services.h"

namespace zema {
namespace {

// Eight threads open and release contexts for two printers through both caches, with the
// settings mutex taken in between, on the real clock so entries also expire under them.
TEST(ContextStress, EightThreadsShareTheCachesWithoutLosingAContext) {
  testing::DriverMachine machine;
  ASSERT_TRUE(machine.InstallDriver());
  HANDLE printers[2] = {machine.AddPrinter(u"First"), machine.AddPrinter(u"Second")};
  ASSERT_NE(printers[0], nullptr);
  ASSERT_NE(printers[1], nullptr);
  constexpr int kThreads = 8;
  constexpr int kRounds = 150;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        HANDLE printer = printers[(t + round) % 2];
        const bool capabilities = (t % 4) == 3;
        DriverContext* context =
            ContextOpen(printer, printer, capabilities ? kClassCapabilities : kClassSheets);
        if (!context || !context->work || !context->working_devmode) {
          ++failures;
          continue;
        }
        // A context taken from a cache belongs to this thread alone.
        const auto mark = static_cast<std::uint32_t>(t + 1);
        context->work->fmode = mark;
        {
          SettingsLock hold(context);
          std::this_thread::yield();
        }
        if (context->work->fmode != mark) ++failures;
        context->work->fmode = 0;
        ContextCloseMode(context, capabilities ? kReleaseCache1 : kReleaseCache);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_LE(ContextCachePurge(1), 4);
}

}  // namespace
}  // namespace zema
