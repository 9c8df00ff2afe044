// Two applications of one process printing at once, each on a device context of its own, through
// the rendering library: every job reads whole and carries the same frames as the page printed
// alone, whatever the other thread did meanwhile.
#include <gtest/gtest.h>

#include <cstring>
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


// The escapes an application sends before each document, on both threads at once: the page-number
// texts (kept once for the whole process, under their lock), the document name and the copy
// count (kept by each instance). Every document still gets the job of a page printed alone with
// the same escapes, and each instance answers its own copy count.
TEST_F(PrintThreads, TwoThreadsSendingEscapesOnTheirContextsStillGetTheJobOfAPagePrintedAlone) {
  // A texts block of three whole records, each text made of one letter.
  const auto texts = [](char16_t letter) {
    std::vector<std::uint8_t> block(3 * 526, 0);
    const std::u16string text(40, letter);
    for (int row = 0; row < 3; ++row) std::memcpy(block.data() + row * 526 + 4, text.data(), text.size() * 2);
    return block;
  };
  // The escapes of one document on `dc`; false when one of them is refused.
  const auto send = [](HDC dc, const std::vector<std::uint8_t>& block, std::int32_t copies) {
    const char name[] = "Threaded report";
    std::int32_t kept = 0;
    return ExtEscape(dc, 122, static_cast<int>(block.size()), reinterpret_cast<LPCSTR>(block.data()), 0, nullptr) ==
               1 &&
           ExtEscape(dc, 115, sizeof name, name, 0, nullptr) == 1 &&
           ExtEscape(dc, 17, sizeof copies, reinterpret_cast<LPCSTR>(&copies), sizeof kept,
                     reinterpret_cast<LPSTR>(&kept)) == 1 &&
           kept == copies;
  };
  HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(send(dc, texts(u'a'), 2));
  const int alone = testing::PrintOnePage(dc, u"Alone");
  ASSERT_GT(alone, 0);
  const std::vector<std::uint8_t> expected = FrameTypes(alone);

  constexpr int kThreads = 2, kRounds = 3;
  std::vector<int> ids(kThreads * kRounds, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::vector<std::uint8_t> block = texts(static_cast<char16_t>(u'b' + t));
      for (int round = 0; round < kRounds; ++round) {
        HDC own = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, nullptr);
        EXPECT_NE(own, nullptr);
        if (!own) continue;
        EXPECT_TRUE(send(own, block, 2));
        ids[t * kRounds + round] = testing::PrintOnePage(own, t == 0 ? u"First" : u"Second");
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE("document " + std::to_string(i));
    ASSERT_GT(ids[i], 0);
    EXPECT_EQ(FrameTypes(ids[i]), expected);
  }
}

}  // namespace
}  // namespace zema
