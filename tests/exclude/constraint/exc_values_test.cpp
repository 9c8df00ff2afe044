// Which values a command may take, with and without trying each on the object's context; the
// printer's supported values and its own values of read-only commands.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "constraint_fixture.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "resolve/constraint_object.h"

namespace zema::testing {
namespace {

// A list in the list format: each text followed by a NUL, then one more NUL.
std::string List(std::initializer_list<const char*> texts) {
  std::string list;
  for (const char* text : texts) list += std::string(text) + '\0';
  return list + '\0';
}

class ExcValuesTest : public ConstraintTest {
 protected:
  void SetUp() override {
    ConstraintTest::SetUp();
    Open();
  }
  void SetBase(const std::string& lines, const std::string& paper) {
    const std::string text = Line("APLPAGESIZE", "A4") + Line("APLPAGELAYOUT", "PORTRAIT") + Line("PAPER", paper) +
                             Line("TRAY", "ALL") + lines;
    ASSERT_GE(ExcSetCommandBase(object_, text.c_str(), nullptr), 0);
  }
  DriverContext* context() { return static_cast<ConstraintObject*>(object_)->context; }
  std::vector<uint8_t> WorkingDevmode() {
    const uint8_t* devmode = context()->working_devmode;
    return {devmode, devmode + DevmodeGetWorkSize()};
  }
  std::string PrinterOption(const char* keyword) {
    return Fetch([&](std::int32_t size, char* buffer, std::int32_t* needed) {
      return ExcGetPrinterOption(object_, keyword, size, buffer, needed);
    });
  }
  std::string PrinterValue(const char* keyword) {
    return Fetch([&](std::int32_t size, char* buffer, std::int32_t* needed) {
      return ExcGetPrinterValue(object_, keyword, size, buffer, needed);
    });
  }
};

TEST_F(ExcValuesTest, WithoutTheActiveCheckACommandListsItsValues) {
  // Nothing needs a base here.
  EXPECT_EQ(Values("NUPENCLOSURE", false), List({"CHAINSTITCH", "OFF"}));
  EXPECT_EQ(Values("COLLATE", false), List({"SORT", "ROTATEALL", "OFF"}));
  // A listable command shows what the model supports: one LOWER, no hidden alias, no cut-sheet
  // tray without the cut unit.
  EXPECT_EQ(Values("OUTBIN", false), List({"UPPER", "LOWER"}));
  EXPECT_EQ(Values("TRAY", false), List({"ALL", "ROLL1", "ROLL2", "MANUAL"}));
  // A number lists its minimum, maximum and page step from the model.
  EXPECT_EQ(Values("COPIES", false), List({"1", "999", "10"}));
  EXPECT_EQ(Values("MEMORYSIZE", false), "(none)") << "a read-only command has no values to set";
  EXPECT_EQ(Values("NOSUCHCOMMAND", false), "(none)");
  std::int32_t needed = -1;
  EXPECT_EQ(ExcGetCommandValue(nullptr, "TRAY", 0, 0, nullptr, &needed), -1);
  EXPECT_EQ(ExcGetCommandValue(object_, nullptr, 0, 0, nullptr, &needed), 0);
}

// The active check tries each value on the object's context: a value the rules would put back,
// or one that would change another command of the base, is not listed.
TEST_F(ExcValuesTest, TheActiveCheckListsWhatCanBeChosenNow) {
  EXPECT_EQ(Values("TRAY", true), "(none)") << "no base yet";
  SetBase(Line("NUP", "OFF") + Line("NUPENCLOSURE", "OFF"), "A3");
  EXPECT_EQ(Values("PAPER", true), List({"SAME", "A0", "A1", "A2", "A3", "A4", "JISB1", "JISB2", "JISB3", "JISB4",
                                         "LETTER", "LEGAL", "LEDGER", "A3WIDE", "ANSIC", "CUSTOM"}));
  // N-up off: its frame cannot be chosen at all.
  EXPECT_EQ(Values("NUPENCLOSURE", true), "(none)");
  // Choosing N-up would change the output paper size of the base.
  EXPECT_EQ(Values("NUP", true), List({"OFF"}));
  EXPECT_EQ(Values("COLLATE", true), "(none)") << "not in the base";

  SetBase(Line("NUP", "4IN1P1") + Line("NUPENCLOSURE", "OFF"), "SAME");
  EXPECT_EQ(Values("PAPER", true), List({"SAME"}));
  EXPECT_EQ(Values("NUPENCLOSURE", true), List({"CHAINSTITCH", "OFF"}));
}

// A trial writes settings of every area (the second roll's companion lies outside the driver
// devmode) and runs every rule; the whole working devmode and the base are as before afterwards.
TEST_F(ExcValuesTest, TrialsPutTheWholeWorkingDevmodeBack) {
  SetBase(Line("NUP", "4IN1P1") + Line("COPIES", "2"), "SAME");
  const std::vector<uint8_t> before = WorkingDevmode();
  const std::string base = Base();
  ASSERT_EQ(ItemGetValue(context(), item::zdmSourceOptionTypeSingle, nullptr), 0);
  EXPECT_NE(Values("TRAY", true), "(none)");
  EXPECT_EQ(Values("PAPER", true), List({"SAME"}));
  EXPECT_EQ(Values("COPIES", true), List({"1", "999", "10"}));
  EXPECT_EQ(ItemGetValue(context(), item::zdmSourceOptionTypeSingle, nullptr), 0);
  EXPECT_TRUE(WorkingDevmode() == before);
  EXPECT_EQ(Base(), base);
  EXPECT_EQ(Change(), "(none)");
}

TEST_F(ExcValuesTest, ThePrinterAnswersItsOptionsAndValues) {
  EXPECT_EQ(PrinterOption("OUTBIN"), List({"UPPER", "LOWER"}));
  EXPECT_EQ(PrinterOption("TRAY"), List({"ALL", "ROLL1", "ROLL2", "MANUAL"}));
  ItemSetValue(context(), item::zdmSourceOptionTypeCut, 1);  // a cut-sheet unit installed
  EXPECT_EQ(PrinterOption("TRAY"), List({"ALL", "ROLL1", "ROLL2", "CUTTRAY", "MANUAL"}));
  EXPECT_EQ(PrinterOption("APLPAGESIZE"), "(none)") << "not a listable command";

  EXPECT_EQ(PrinterValue("MEMORYSIZE"), std::string("256 MB") + '\0');
  ItemSetValue(context(), item::zdmTray15Paper, 9);
  EXPECT_EQ(PrinterValue("TRAYPAPER2"), std::string("A4") + '\0');
  ItemSetValue(context(), item::zdmTray15Paper, 77);  // a size the command has no text for
  EXPECT_EQ(PrinterValue("TRAYPAPER2"), "(none)");
  EXPECT_EQ(PrinterValue("TRAY"), "(none)") << "a settable command is not a printer value";
  std::int32_t needed = 0;
  char small[3] = {};
  EXPECT_EQ(ExcGetPrinterValue(object_, "MEMORYSIZE", sizeof small, small, &needed), 1);
  EXPECT_EQ(needed, 7);
  EXPECT_EQ(ExcGetPrinterValue(nullptr, "MEMORYSIZE", 0, nullptr, &needed), -1);
}

}  // namespace
}  // namespace zema::testing
