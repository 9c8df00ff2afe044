// Two applications of one process printing at once, each on a device context of its own, through
// the rendering library: every job reads whole and carries the same frames as the page printed
// alone, whatever the other thread did meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../common/driver_machine.h"
#include "print_page.h"
#include "winsim/gdi.h"

namespace zema {
namespace {

class PrintThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"zemagr.dll", "zemaspl.dll"}) ASSERT_TRUE(machine_.InstallStandIn(file));
    ASSERT_TRUE(machine_.InstallDriver());
    ASSERT_NE(machine_.AddPrinter(), nullptr);
  }

  // The frame types of a job, which say what the job's text was made of.
  std::vector<std::uint8_t> FrameTypes(int id) {
    std::vector<std::uint8_t> types;
    for (const auto& frame : testing::ReadJobFrames(machine_.root(), id)) types.push_back(frame.type);
    return types;
  }

  testing::DriverMachine machine_;
};

TEST_F(PrintThreads, TwoThreadsPrintingOnTwoContextsEachGetTheJobOfAPagePrintedAlone) {
  const int alone = testing::PrintOnePage(CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr), u"Alone");
  ASSERT_GT(alone, 0);
  const std::vector<std::uint8_t> expected = FrameTypes(alone);
  ASSERT_FALSE(expected.empty());

  constexpr int kThreads = 2, kRounds = 3;
  std::vector<int> ids(kThreads * kRounds, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const std::u16string title = t == 0 ? u"First" : u"Second";
        HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr);
        EXPECT_NE(dc, nullptr);
        if (dc) ids[t * kRounds + round] = testing::PrintOnePage(dc, title.c_str());
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE("document " + std::to_string(i));
    ASSERT_GT(ids[i], 0);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << "two documents share a job";
    EXPECT_EQ(FrameTypes(ids[i]), expected);
  }
}

}  // namespace
}  // namespace zema
