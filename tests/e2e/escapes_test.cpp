// The escapes an application sends through ExtEscape on a printer DC of the built rendering
// library: which ones it supports, the copy count it keeps, the texts and device units it
// answers into buffers of the sizes the caller gives, and the refusals of short buffers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "../common/driver_machine.h"
#include "print_page.h"
#include "winsim/gdi.h"

namespace zema::testing {
namespace {

// GoogleTest builds a new fixture for each test, so a copy count or a started document from one
// test never reaches the next. TearDown deletes the DC while machine_ still exists, since members
// are destroyed only afterwards.
class Escapes : public ::testing::Test {
 protected:
  // The order matters: the driver is installed before a printer is added, and the DC is opened on
  // that printer. Each ASSERT leaves SetUp at the first failure; TearDown still runs then, which
  // is why it checks dc_ for null.
  void SetUp() override {
    ASSERT_TRUE(machine_.InstallStandIn("zemagr.dll"));
    ASSERT_TRUE(machine_.InstallStandIn("zemaspl.dll"));
    ASSERT_TRUE(machine_.InstallDriver());
    ASSERT_NE(machine_.AddPrinter(), nullptr);
    dc_ = CreateDCW(nullptr, kSamplePrinter, nullptr, nullptr);
    ASSERT_NE(dc_, nullptr);
  }
  void TearDown() override {
    if (dc_) DeleteDC(dc_);
  }

  // Takes each buffer before its size, whereas ExtEscape wants the size first. Sizes are in bytes,
  // whatever type the pointer had.
  int Escape(int escape, const void* in, int in_size, void* out = nullptr, int out_size = 0) {
    return ExtEscape(dc_, escape, in_size, static_cast<LPCSTR>(in), out_size, static_cast<LPSTR>(out));
  }
  int Supported(std::uint16_t escape) { return Escape(QUERYESCSUPPORT, &escape, sizeof escape); }

  DriverMachine machine_;
  HDC dc_ = nullptr;
};

TEST_F(Escapes, SupportIsAnsweredForEachNumber) {
  struct Case {
    std::uint16_t escape;
    // Not a plain yes or no: 17 answers 999, the same ceiling the copy count is held to in the
    // next test.
    int answer;
  } cases[] = {{QUERYESCSUPPORT, 1}, {17, 999}, {PASSTHROUGH, 0}, {20, 1}, {42, 1}, {111, 1}, {118, 1},
               {119, 1},           {121, 1},  {122, 1},         {126, 1}, {127, 0}, {140, 1}, {141, 1},
               {9, 0},             {110, 0},  {4096, 0}};
  for (const Case& c : cases) EXPECT_EQ(Supported(c.escape), c.answer) << c.escape;
  EXPECT_EQ(Escape(QUERYESCSUPPORT, nullptr, 0), 0) << "no number asked";
  // Outside the job-binder mode the raw pass-through is refused and writes nothing.
  const char raw[] = "\x03\x00" "abc";
  // The five bytes are 3, 0 and the letters abc, without the closing null. The literal is split
  // because \x00abc would be read as one hex escape.
  EXPECT_EQ(Escape(PASSTHROUGH, raw, 5), 0);
}

TEST_F(Escapes, TheCopyCountIsKeptBetweenOneAndTheLargest) {
  struct Case {
    std::int32_t asked, set;
  } cases[] = {{0, 1}, {5, 5}, {1500, 999}, {-3, 1}, {999, 999}};
  for (const Case& c : cases) {
    // -7 lies outside 1 to 999, so a call that returns 1 without writing the count is caught.
    std::int32_t set = -7;
    EXPECT_EQ(Escape(17, &c.asked, sizeof c.asked, &set, sizeof set), 1) << c.asked;
    EXPECT_EQ(set, c.set) << c.asked;
  }
  EXPECT_EQ(Escape(17, nullptr, 0), -1) << "no count";
  // 4 is a count within range, so only the two-byte size can cause the refusal.
  const std::int16_t short_count = 4;
  EXPECT_EQ(Escape(17, &short_count, sizeof short_count), -1) << "a count shorter than 32 bits";
}

TEST_F(Escapes, TextAnswersFitTheCallersBuffer) {
  struct Case {
    int escape;
    std::string whole;
  } cases[] = {{20, "ZEMA"}, {141, "zemaspl.dll"}};
  for (const Case& c : cases) {
    std::array<char, 64> out;
    out.fill('#');
    EXPECT_EQ(Escape(c.escape, nullptr, 0, out.data(), static_cast<int>(out.size())), 1);
    EXPECT_EQ(std::string(out.data()), c.whole);
    // The full answer left a letter in out[3]; without this refill the check for an untouched
    // fourth byte would fail.
    out.fill('#');
    EXPECT_EQ(Escape(c.escape, nullptr, 0, out.data(), 3), 1);
    EXPECT_EQ(std::string(out.data()), c.whole.substr(0, 2)) << "cut, terminated within the three bytes";
    EXPECT_EQ(out[3], '#');
    EXPECT_EQ(Escape(c.escape, nullptr, 0, nullptr, 0), 0) << "no buffer";
  }
  std::array<char, 64> version{};
  EXPECT_EQ(Escape(140, nullptr, 0, version.data(), static_cast<int>(version.size())), 1);
  EXPECT_NE(std::string(version.data()).find("ZEMA"), std::string::npos);
}

TEST_F(Escapes, DeviceUnitsGiveTheOffsetsOnlyWithinAPage) {
  // The first four values fill the 16 bytes offered; the fifth is a guard that must keep its -7.
  std::int32_t units[5] = {-1, -1, -1, -1, -7};
  ASSERT_EQ(Escape(42, nullptr, 0, units, 16), 1);
  EXPECT_EQ(units[0], GetDeviceCaps(dc_, HORZRES));
  EXPECT_EQ(units[1], GetDeviceCaps(dc_, VERTRES));
  EXPECT_EQ(units[2], 0);
  EXPECT_EQ(units[3], 0);
  EXPECT_EQ(units[4], -7);
  // Unlike the texts, which are cut to fit, a short buffer here is refused outright.
  EXPECT_EQ(Escape(42, nullptr, 0, units, 12), 0) << "a buffer of three values";

  DOCINFOW doc{sizeof(DOCINFOW), u"Units", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc_, &doc), 0);
  ASSERT_GT(StartPage(dc_), 0);
  ASSERT_EQ(Escape(42, nullptr, 0, units, 16), 1);
  EXPECT_EQ(units[2], GetDeviceCaps(dc_, PHYSICALOFFSETX));
  EXPECT_EQ(units[3], GetDeviceCaps(dc_, PHYSICALOFFSETY));
  // Were the offset 0, the answers inside and outside a page would look alike and the test would
  // prove nothing.
  EXPECT_GT(units[2], 0);
  EXPECT_GT(EndPage(dc_), 0);
  EXPECT_GT(EndDoc(dc_), 0);
}

TEST_F(Escapes, SettingsAreAnsweredAndInputsAreNeeded) {
  for (int escape : {119, 120, 126}) {
    std::uint16_t value = 0xBEEF;
    EXPECT_EQ(Escape(escape, nullptr, 0, &value, sizeof value), 1) << escape;
    EXPECT_NE(value, 0xBEEF) << escape;
    // One byte is half the 16-bit answer: the call still returns 1 but must leave the byte alone.
    std::uint8_t one = 0x5A;
    EXPECT_EQ(Escape(escape, nullptr, 0, &one, 1), 1) << escape << ": too short to write";
    EXPECT_EQ(one, 0x5A);
  }
  std::uint16_t source = 0;
  ASSERT_EQ(Escape(119, nullptr, 0, &source, sizeof source), 1);
  // 7 is the value of DMBIN_AUTO.
  EXPECT_EQ(source, 7) << "automatic tray selection";
  // 111 and 118 are reported as supported above, yet return 0 here: support does not mean a call
  // without input succeeds.
  for (int escape : {111, 112, 113, 114, 115, 116, 117, 118, 123, 124, 125})
    EXPECT_EQ(Escape(escape, nullptr, 0), 0) << escape << " without its text";
  // 17 counts the 16 characters and the closing null.
  EXPECT_EQ(Escape(115, "Quarterly report", 17), 1);
  EXPECT_EQ(Escape(122, nullptr, 0), 1) << "no texts: nothing changes";
}

}  // namespace
}  // namespace zema::testing
