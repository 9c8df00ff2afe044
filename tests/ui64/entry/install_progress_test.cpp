// The printer-initialisation flag: 1 while any initialisation of the process runs, whichever
// thread ends first.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "context/context_open.h"
#include "entry/install_progress.h"

namespace zema::ui {
namespace {

TEST(InstallInProgress, TheFlagStaysSetUntilTheLastStretchEnds) {
  ASSERT_EQ(GetInstallationFlag(), 0);
  {
    InstallInProgress first, second;
    first.Begin();
    first.Begin();  // a second Begin of the same stretch counts once
    EXPECT_EQ(GetInstallationFlag(), 1);
    second.Begin();
    first.End();
    EXPECT_EQ(GetInstallationFlag(), 1) << "another stretch still runs";
    first.End();  // ending twice does not end the other one
    EXPECT_EQ(InstallInProgress::Running(), 1);
    EXPECT_EQ(GetInstallationFlag(), 1);
  }  // the second ends with its scope
  EXPECT_EQ(GetInstallationFlag(), 0);
  EXPECT_EQ(InstallInProgress::Running(), 0);
}

TEST(InstallInProgress, ThreadsOverlappingNeverSeeTheFlagClearedInsideTheirStretch) {
  std::atomic<int> cleared_inside{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        InstallInProgress stretch;
        stretch.Begin();
        if (GetInstallationFlag() != 1) ++cleared_inside;
        stretch.End();
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(cleared_inside.load(), 0);
  EXPECT_EQ(GetInstallationFlag(), 0);
}

}  // namespace
}  // namespace zema::ui
