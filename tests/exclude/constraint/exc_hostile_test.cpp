// Command texts from other applications, hostile and ordinary: every text is answered with a
// clear code, nothing the caller wrote reaches the base unchecked, and every line handed out is
// of the written form "@PJL SET ", keyword, " = ", value, " \r\n".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constraint_fixture.h"
#include "pjl/pjl_command_table.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

// Each line of a text handed out: the written form, a keyword of the table, no control byte.
void ExpectWellFormed(const std::string& text, const std::string& what) {
  if (text == "(none)") return;
  ASSERT_FALSE(text.empty()) << what;
  ASSERT_EQ(text.back(), '\0') << what;
  std::size_t at = 0;
  while (at + 1 < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << what << ": " << text.substr(at);
    const std::string line = text.substr(at, end + 2 - at);
    at = end + 2;
    ASSERT_EQ(line.rfind("@PJL SET ", 0), 0u) << what << ": " << line;
    const std::size_t equals = line.find(" = ");
    ASSERT_NE(equals, std::string::npos) << what << ": " << line;
    EXPECT_NE(ExcCmdFind(line.substr(9, equals - 9), kPjlSettable | kPjlListable), nullptr) << what << ": " << line;
    const std::string value = line.substr(equals + 3, line.size() - equals - 3 - 3);
    EXPECT_FALSE(value.empty()) << what << ": " << line;
    EXPECT_EQ(line.substr(line.size() - 3), " \r\n") << what << ": " << line;
    for (char c : value) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && c != ' ') << what << ": " << line;
  }
}

class ExcHostileTest : public ConstraintTest {
 protected:
  void SetUp() override {
    ConstraintTest::SetUp();
    Open();
  }
  std::string Required() { return RequiredLines(); }
};

TEST_F(ExcHostileTest, CommandBasesAreAnsweredAsTheyStandAndLeaveOnlyWrittenLines) {
  const std::string escape = "\x1B%-12345X";
  const struct {
    const char* what;
    std::string text;
    std::int32_t answer;
    std::string base;  // the lines after the required ones
  } cases[] = {
      {"ordinary copies", Line("COPIES", "5"), 0, Line("COPIES", "5")},
      {"the highest copies", Line("COPIES", "999"), 0, Line("COPIES", "999")},
      {"copies past 999", Line("COPIES", "1000"), 0, ""},
      {"negative copies", Line("COPIES", "-5"), 0, ""},
      {"copies past 16 bits", Line("COPIES", "65537"), 0, ""},
      {"copies past 32 bits", Line("COPIES", "4294967297"), 0, ""},
      {"copies far past 64 bits", Line("COPIES", "99999999999999999999999"), 0, ""},
      {"copies with letters behind", Line("COPIES", "5x"), 0, ""},
      {"a control byte in a known value", Line("NUP", "OFF\x01"), 0, ""},
      {"the universal exit as a value", Line("NUP", escape), 0, ""},
      {"the universal exit as a keyword", Line(escape + "@PJL", "1"), 0, ""},
      {"the universal exit before a line", escape + Line("NUP", "OFF"), -1, ""},
      {"a command given twice: the later stands", Line("NUP", "OFF") + Line("COPIES", "2") + Line("COPIES", "3"), 0,
       Line("NUP", "OFF") + Line("COPIES", "3")},
      {"a required command given twice", Line("TRAY", "MANUAL"), 0, ""},
      {"a required command given again with a value it does not know: the first stands", Line("TRAY", "NOPE"), 0,
       ""},
      {"a command given again with a value it does not know", Line("NUP", "OFF") + Line("NUP", "NOPE"), 0,
       Line("NUP", "OFF")},
      {"a command whose first value is unknown, then a known one", Line("NUP", "NOPE") + Line("NUP", "OFF"), 0,
       Line("NUP", "OFF")},
      {"a line of 100,000 bytes", "@PJL SET NUP = " + std::string(100000, 'X') + " \r\n", -1, ""},
  };
  for (const auto& c : cases) {
    // A refused text leaves no base: the one before it is gone.
    ASSERT_EQ(ExcSetCommandBase(object_, Required().c_str(), nullptr), 0) << c.what;
    std::int32_t needed = -1;
    const std::string text = Required() + c.text;
    EXPECT_EQ(ExcSetCommandBase(object_, text.c_str(), &needed), c.answer) << c.what;
    const std::string base = Base();
    ExpectWellFormed(base, c.what);
    ExpectWellFormed(Change(), c.what);
    if (std::string(c.what) == "a required command given twice") {
      EXPECT_NE(base.find(Line("TRAY", "MANUAL")), std::string::npos) << c.what << ": " << base;
      EXPECT_EQ(base.find(Line("TRAY", "ALL")), std::string::npos) << c.what << ": " << base;
    } else if (c.answer == -1) {
      EXPECT_EQ(base, "(none)") << c.what;
    } else {
      EXPECT_EQ(base, Required() + c.base + std::string(1, '\0')) << c.what;
    }
    EXPECT_EQ(base.find('\x1B'), std::string::npos) << c.what;
  }
}

// Resolution lines carry the print-macro settings with them; when the rules change those, the
// lines stay in the base with the value that stands instead of dropping out unreported.
TEST_F(ExcHostileTest, ResolutionLinesWhoseCompanionsTheRulesChangedStay) {
  const char* keywords[] = {"DSTRESOLUTIONH", "DSTRESOLUTIONW", "SRCRESOLUTIONH", "SRCRESOLUTIONW"};
  for (const char* dpi : {"300", "600"}) {
    std::string lines;
    for (const char* keyword : keywords) lines += Line(keyword, dpi);
    std::int32_t needed = -1;
    const std::int32_t answer = ExcSetCommandBase(object_, (Required() + lines).c_str(), &needed);
    const std::string change = Change();
    const std::string base = Base();
    SCOPED_TRACE(std::string(dpi) + " dpi: answer " + std::to_string(answer) + ", change " + change + ", base " + base);
    // The rules changed only the print-macro settings, which no command names: nothing to report.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(needed, 0);
    for (const char* keyword : keywords) EXPECT_NE(base.find(Line(keyword, dpi)), std::string::npos) << keyword;
    ExpectWellFormed(base, dpi);
    ExpectWellFormed(change, dpi);
  }
}

// A number the command does not take is answered like any refused value: the value that stands
// is reported, and the setting keeps it.
TEST_F(ExcHostileTest, UpdatesOutsideTheRangeAreRefusedWithTheValueThatStands) {
  ASSERT_EQ(ExcSetCommandBase(object_, (Required() + Line("COPIES", "7")).c_str(), nullptr), 0);
  for (const char* refused : {"1000", "-5", "0", "65537", "4294967297", "7.5", "+8"}) {
    std::int32_t needed = 0;
    EXPECT_EQ(ExcUpdateCommand(object_, Line("COPIES", refused).c_str(), &needed), 1) << refused;
    EXPECT_EQ(Change(), Line("COPIES", "7") + std::string(1, '\0')) << refused;
  }
  EXPECT_EQ(ExcUpdateCommand(object_, Line("COPIES", "12").c_str(), nullptr), 0);
  EXPECT_NE(Base().find(Line("COPIES", "12")), std::string::npos);
}

// The update is its one line: a second line in the same text is neither applied nor written into
// the base.
TEST_F(ExcHostileTest, AnUpdateReadsItsOneLine) {
  ASSERT_EQ(ExcSetCommandBase(object_, (Required() + Line("COPIES", "7") + Line("NUP", "OFF")).c_str(), nullptr), 0);
  const std::string update = Line("COPIES", "9") + Line("TRAY", "MANUAL") + Line("NUP", "\x1B%-12345X");
  EXPECT_EQ(ExcUpdateCommand(object_, update.c_str(), nullptr), 0);
  const std::string base = Base();
  EXPECT_NE(base.find(Line("COPIES", "9")), std::string::npos) << base;
  EXPECT_NE(base.find(Line("TRAY", "ALL")), std::string::npos) << base;
  EXPECT_NE(base.find(Line("NUP", "OFF")), std::string::npos) << base;
  ExpectWellFormed(base, "after the update");
}

// Each allocation of a command base fails in turn: the call fails or answers as without the
// failure; a base handed out afterwards is the written one, never the caller's bytes, and no
// block is left behind once the object is freed.
TEST_F(ExcHostileTest, EachFailedAllocationOfABaseLeavesNoRawTextAndNoBlock) {
  const std::string text = Required() + Line("COPIES", "4") + Line("COPIES", "5") + Line("NUP", "\x1B" "E");
  const std::string written = Required() + Line("COPIES", "5") + std::string(1, '\0');
  const std::int32_t answer = ExcSetCommandBase(object_, text.c_str(), nullptr);
  ASSERT_EQ(Base(), written);
  ExcFreeExclusive(object_);
  object_ = nullptr;
  winsim::testing::FreezeClock(1000);
  int skip = 0;
  for (;; ++skip) {
    winsim::testing::AdvanceClock(60000);
    const SIZE_T blocks = winsim::testing::LiveMemoryBlocks();
    void* object = ExcGetExclusive(kSamplePrinterAnsi);
    ASSERT_NE(object, nullptr);
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, skip);
    const std::int32_t got = ExcSetCommandBase(object, text.c_str(), nullptr);
    HGLOBAL probe = GlobalAlloc(GPTR, 1);
    winsim::testing::ClearFaults();
    GlobalFree(probe);
    EXPECT_TRUE(got == -1 || got == answer) << "allocation " << skip << " answered " << got;
    object_ = object;
    const std::string base = Base();
    EXPECT_TRUE(base == "(none)" || base == written) << "allocation " << skip << ": " << base;
    if (got == -1) {
      EXPECT_EQ(base, "(none)") << "allocation " << skip;
    }
    ExcFreeExclusive(object);
    object_ = nullptr;
    EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), blocks) << "allocation " << skip;
    if (!probe) break;  // the fault is still pending: every allocation of the call has failed once
  }
  RecordProperty("allocations_failed", skip);
  winsim::testing::ThawClock();
}

}  // namespace
}  // namespace zema::testing
