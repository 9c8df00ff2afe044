// The command base, updates and the change text on each sample printer: a model rule that
// changes another command, requests the rules refuse, the required commands, normalisation, and
// malformed or overlong text refused.
#include <gtest/gtest.h>

#include "constraint_fixture.h"

namespace zema::testing {
namespace {

class ExcResolveTest : public ConstraintTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ConstraintTest::SetUp();
    Open(GetParam());
  }
  // The base of the four required commands with the given lines after them.
  std::int32_t SetBase(const std::string& lines, const std::string& paper = "A3", std::int32_t* needed = nullptr) {
    const std::string text = Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", paper) +
                             Line("TRAY", "ALL") + lines;
    return ExcSetCommandBase(object_, text.c_str(), needed);
  }
};

// Combined pages print at the paper size: the model's rule puts the output paper size back to
// "SAME" when N-up is on.
TEST_P(ExcResolveTest, ARuleThatChangesAnotherCommandIsReportedAndKeptInTheBase) {
  std::int32_t needed = 0;
  ASSERT_EQ(SetBase(Line("NUP", "4IN1P1")), 1);
  EXPECT_EQ(Change(), Line("PAPER", "SAME") + std::string(1, '\0'));
  EXPECT_EQ(Change(), "(none)") << "a change text is handed out once";
  EXPECT_EQ(Base(), Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") +
                        Line("TRAY", "ALL") + Line("NUP", "4IN1P1") + std::string(1, '\0'));

  // Without N-up the same paper stands and nothing is reported.
  ASSERT_EQ(SetBase(Line("NUP", "OFF"), "A3", &needed), 0);
  EXPECT_EQ(needed, 0);
  EXPECT_EQ(Change(), "(none)");

  // Turning N-up on afterwards: the update itself is not reported back, what the rule changed is.
  const std::string update = Line("NUP", "4IN1P1");
  ASSERT_EQ(ExcUpdateCommand(object_, update.c_str(), &needed), 1);
  EXPECT_EQ(needed, static_cast<std::int32_t>(Line("PAPER", "SAME").size() + 1));
  EXPECT_EQ(Change(), Line("PAPER", "SAME") + std::string(1, '\0'));
  EXPECT_EQ(Base(), Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") +
                        Line("TRAY", "ALL") + Line("NUP", "4IN1P1") + std::string(1, '\0'));

  // A request the rule refuses is reported with the value that stands.
  const std::string refused = Line("PAPER", "A3");
  ASSERT_EQ(ExcUpdateCommand(object_, refused.c_str(), &needed), 1);
  EXPECT_EQ(Change(), Line("PAPER", "SAME") + std::string(1, '\0'));
  // The same value again neither writes nor reports anything.
  const std::string same = Line("NUP", "4IN1P1");
  EXPECT_EQ(ExcUpdateCommand(object_, same.c_str(), &needed), 0);
  EXPECT_EQ(needed, 0);
}

TEST_P(ExcResolveTest, UpdatesReachOnlyCommandsOfTheBase) {
  std::int32_t needed = -1;
  const std::string collate = Line("COLLATE", "SORT");
  // No base yet: nothing is active.
  EXPECT_EQ(ExcUpdateCommand(object_, collate.c_str(), &needed), 0);
  ASSERT_EQ(SetBase(Line("NUP", "OFF")), 0);
  EXPECT_EQ(ExcUpdateCommand(object_, collate.c_str(), &needed), 0);
  EXPECT_EQ(needed, 0);
  EXPECT_EQ(ExcUpdateCommand(object_, " \t ", &needed), 0);
  EXPECT_EQ(ExcUpdateCommand(object_, nullptr, &needed), 0);
  EXPECT_EQ(ExcUpdateCommand(nullptr, collate.c_str(), &needed), -1);
  // A settable command of the base that the rules leave alone changes without a change text.
  const std::string tray = Line("TRAY", "MANUAL");
  EXPECT_EQ(ExcUpdateCommand(object_, tray.c_str(), &needed), 0);
  EXPECT_NE(Base().find(Line("TRAY", "MANUAL")), std::string::npos);
}

TEST_P(ExcResolveTest, ABaseNeedsItsRequiredCommandsWithKnownValues) {
  std::int32_t needed = -1;
  const std::string full = Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") +
                           Line("TRAY", "ALL");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no paper size", Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") + Line("TRAY", "ALL")},
      {"no tray", Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME")},
      {"a tray the command does not know", Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") +
                                               Line("PAPER", "SAME") + Line("TRAY", "all")},
      {"blanks only", "  \t "},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(ExcSetCommandBase(object_, full.c_str(), &needed), 0) << c.what;
    EXPECT_EQ(ExcSetCommandBase(object_, c.text.c_str(), &needed), -2) << c.what;
    EXPECT_EQ(needed, 0) << c.what;
    EXPECT_EQ(Base(), "(none)") << c.what;
  }
  EXPECT_EQ(ExcSetCommandBase(object_, nullptr, &needed), -2);
  EXPECT_EQ(ExcSetCommandBase(nullptr, full.c_str(), &needed), -1);
}

// Read-only commands and unknown keywords are passed over and leave the base; every line comes
// back in the written form whatever spacing the caller used.
TEST_P(ExcResolveTest, TheBaseIsNormalised) {
  const std::string text = "  @PJLSET APLPAGESIZE =A4\t\r\n@PJL SET   APLPAGELAYOUT = PORTRAIT\r\n" +
                           Line("MEMORYSIZE", "64") + Line("NOSUCHCOMMAND", "1") + Line("PAPER", "SAME") +
                           "@PJL\tSET TRAY\t=\tALL \t\r\n" + Line("USERCODE", "\"1234\"");
  ASSERT_EQ(ExcSetCommandBase(object_, text.c_str(), nullptr), 0);
  EXPECT_EQ(Base(), Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") +
                        Line("TRAY", "ALL") + std::string(1, '\0'));
}

// PJL text comes from other applications: a line that does not parse is refused with -1. A base
// call starts over first, so the base before is gone and a later update has nothing to merge
// into until a base is set again; an update drops the change text that was waiting and leaves
// the base as it stood.
TEST_P(ExcResolveTest, MalformedAndOverlongLinesAreRefused) {
  const std::string long_token(272, 'A');
  const struct {
    const char* what;
    std::string line;
  } cases[] = {
      {"= straight after the keyword", "@PJL SET TRAY= MANUAL\r\n"},
      {"the prefix in lower case", "@pjl set TRAY = MANUAL\r\n"},
      {"no SET", "@PJL TRAY = MANUAL\r\n"},
      {"no equals sign", "@PJL SET TRAY MANUAL\r\n"},
      {"LF alone", "@PJL SET TRAY = MANUAL\n"},
      {"CR alone", "@PJL SET TRAY = MANUAL\r"},
      {"no line end", "@PJL SET TRAY = MANUAL"},
      {"text after the line end", "@PJL SET TRAY = MANUAL\r\nx"},
      {"an empty line", "\r\n"},
      {"two values", "@PJL SET TRAY = MANUAL ALL\r\n"},
      {"a keyword of 272 bytes", "@PJL SET " + long_token + " = 1\r\n"},
      {"a value of 272 bytes", "@PJL SET TRAY = " + long_token + "\r\n"},
      {"a keyword of 100,000 bytes", "@PJL SET " + std::string(100000, 'K') + " = 1\r\n"},
  };
  std::int32_t needed = -1;
  for (const auto& c : cases) {
    // An update reads its first line only: text after it is not looked at.
    if (c.what != std::string("text after the line end")) {
      ASSERT_EQ(SetBase(Line("NUP", "4IN1P1")), 1) << c.what;
      const std::string before = Base();
      EXPECT_EQ(ExcUpdateCommand(object_, c.line.c_str(), &needed), -1) << c.what;
      EXPECT_EQ(needed, 0) << c.what;
      EXPECT_EQ(Change(), "(none)") << c.what << ": the waiting change text is dropped";
      EXPECT_EQ(Base(), before) << c.what;
    }

    ASSERT_EQ(SetBase(Line("NUP", "OFF")), 0) << c.what;
    const std::string base = Line("APLPAGESIZE", "A3") + Line("APLPAGELAYOUT", "LANDSCAPE") + Line("PAPER", "SAME") +
                             Line("TRAY", "ALL") + c.line;
    EXPECT_EQ(ExcSetCommandBase(object_, base.c_str(), &needed), -1) << c.what;
    EXPECT_EQ(needed, 0) << c.what;
    EXPECT_EQ(Base(), "(none)") << c.what;
    // Nothing to merge into: an update of a command the earlier lines set answers 0 and leaves
    // no base behind.
    EXPECT_EQ(ExcUpdateCommand(object_, Line("TRAY", "MANUAL").c_str(), &needed), 0) << c.what;
    EXPECT_EQ(needed, 0) << c.what;
    EXPECT_EQ(Base(), "(none)") << c.what;
    EXPECT_EQ(Change(), "(none)") << c.what;
  }
  // The longest tokens the reader holds, 271 bytes each, are read (and name no command).
  const std::string longest = "@PJL SET " + std::string(271, 'K') + " = " + std::string(271, 'V') + " \r\n";
  EXPECT_EQ(SetBase(longest, "SAME"), 0);
  EXPECT_EQ(Base(), Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", "SAME") +
                        Line("TRAY", "ALL") + std::string(1, '\0'));
}

INSTANTIATE_TEST_SUITE_P(SamplePrinters, ExcResolveTest, ::testing::Values(kSamplePrinterAnsi, kModelPrinter4810Ansi));

TEST_F(ConstraintTest, AnObjectNeedsAPrinterThatIsThere) {
  EXPECT_EQ(ExcGetExclusive(nullptr), nullptr);
  EXPECT_EQ(ExcGetExclusive("No Such Printer"), nullptr);
  EXPECT_EQ(ExcGetExclusive(""), nullptr);
  // A name longer than a printer name can be is refused, not cut short.
  EXPECT_EQ(ExcGetExclusive((std::string(kSamplePrinterAnsi) + std::string(300, 'x')).c_str()), nullptr);
  ExcFreeExclusive(nullptr);
  std::int32_t needed = -1;
  EXPECT_EQ(ExcGetCommandBase(nullptr, 0, nullptr, &needed), -1);
  EXPECT_EQ(ExcGetCommandChange(nullptr, 0, nullptr, &needed), -1);
}

}  // namespace
}  // namespace zema::testing
