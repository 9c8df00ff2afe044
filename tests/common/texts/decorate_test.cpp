// The decoration of loaded strings with live values: tray names, custom sizes, units and limits.
#include <gtest/gtest.h>

#include <string>

#include "texts/strings.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "../resource_fixture.h"

namespace zema {
namespace {

using testing::kFrench;
using testing::ResourceTest;

// Loads strings by id through ResLoadString and checks the text that comes back once live item
// values and size slots are worked into it. Each test opens its own context on the libraries
// installed beforehand, writes names, sizes or the display unit into that context, and then
// compares loaded texts. The display unit is shared state: it governs both how a length is
// converted for storage and how it is printed, so it has to be set before lengths are stored.
class DecorationTest : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    InstallEnglish();
  }
  static std::u16string Load(DriverContext* context, unsigned id, int capacity = 256, int decorate = 1) {
    // The buffer starts full of '#', so a result that was left unterminated shows up as trailing
    // '#' characters in the comparison. The capacity counts the terminator: 16 leaves room for 15
    // characters.
    std::u16string buffer(static_cast<std::size_t>(capacity), u'#');
    ResLoadString(context, id, buffer.data(), capacity, decorate);
    return std::u16string(buffer.c_str());
  }
  static void SetText(DriverContext* context, int id, const char16_t* text) {
    ItemDescSetString(context, ItemFind(context, id), text);
  }
  // The stored length (1/1200 inch) that shows as `user` in the current display unit.
  static std::int32_t Stored(DriverContext* context, std::int32_t user) { return ItemSetUserUnits(context, 0, user); }
};

TEST_F(DecorationTest, TrayNamesGetTheNameOfTheirTray) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  SetText(context, 1540, u"Finisher");
  SetText(context, 1548, u"Stacker");
  struct Case {
    unsigned id;
    const char16_t* expected;
  };
  // Different text ids share one tray name: 29, 813 and 50017 all take item 1540, while 37 and 821
  // take item 1548, eight further on like their ids. Tray 2 gets no name here, yet its text still
  // gains the colon.
  const Case cases[] = {
      {29, u"Output Tray 1:Finisher"}, {37, u"Output Tray 9:Stacker"},     {813, u"Bin 1:Finisher"},
      {821, u"Bin 9:Stacker"},         {50017, u"Finisher Tray 1:Finisher"}, {30, u"Output Tray 2:"},
  };
  for (const Case& c : cases) EXPECT_EQ(Load(context, c.id), c.expected) << c.id;
  EXPECT_EQ(Load(context, 29, 256, 0), u"Output Tray 1") << "without decoration";
  EXPECT_EQ(Load(context, 29, 16), u"Output Tray 1:F") << "cut to the buffer";
}

TEST_F(DecorationTest, CustomSizeSlotsShowTheirNameAndSize) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  // Slot index and text id run in step: slot 0 shows under 109 and slot 9 under 118.
  FreeSizeSlot& first = context->work->free_sizes[0];
  lstrcpynW(first.name, u"Poster", 64);
  first.width = Stored(context, 2100);
  first.length = Stored(context, 2970);
  // A name the machine's code page cannot hold shows as it was typed.
  FreeSizeSlot& last = context->work->free_sizes[9];
  lstrcpynW(last.name, u"\u6d77\u62a5 \u03a9", 64);
  last.width = Stored(context, 1000);
  last.length = Stored(context, 1485);

  EXPECT_EQ(Load(context, 109), u"Poster (210.0 x 297.0 mm)");
  EXPECT_EQ(Load(context, 118), u"\u6d77\u62a5 \u03a9 (100.0 x 148.5 mm)");
  EXPECT_EQ(Load(context, 109, 12), u"Poster (210") << "cut to the buffer";

  // The sizes are stored again after the switch because Stored converts by the unit in force; 850
  // now means 8.50 inches rather than 85.0 mm.
  ItemSetValue(context, item::zdmDspUnit, 1);
  first.width = Stored(context, 850);
  first.length = Stored(context, 1100);
  EXPECT_EQ(Load(context, 109), u"Poster (8.50 x 11.00 in.)");
}

TEST_F(DecorationTest, FreeSizesAreAppendedToTheirText) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  // The paper size feeds texts 752 and 13379 and the print size feeds 753 and 13383, so differing
  // sizes reveal a mix-up.
  ItemSetValue(context, item::zdmPaperFreeSizeWidth, Stored(context, 2100));
  ItemSetValue(context, item::zdmPaperFreeSizeLength, Stored(context, 2970));
  ItemSetValue(context, item::zdmPrintFreeSizeWidth, Stored(context, 1480));
  ItemSetValue(context, item::zdmPrintFreeSizeLength, Stored(context, 2100));
  EXPECT_EQ(Load(context, 752), u"Custom Paper Size (210.0 x 297.0 mm)");
  EXPECT_EQ(Load(context, 13379), u"Paper Size: Custom (210.0 x 297.0 mm)");
  EXPECT_EQ(Load(context, 753), u"Custom Print Size (148.0 x 210.0 mm)");
  EXPECT_EQ(Load(context, 13383), u"Output Size: Custom (148.0 x 210.0 mm)");
}

TEST_F(DecorationTest, UnitTextsFollowTheDisplayUnit) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Load(context, 153), u" mm");
  EXPECT_EQ(Load(context, 154), u" mm");
  ItemSetValue(context, item::zdmDspUnit, 1);
  EXPECT_EQ(Load(context, 153), u" in.");
  // Text 154 reads inches and 153 millimetres when undecorated; decoration makes both follow the
  // display unit.
  EXPECT_EQ(Load(context, 154, 256, 0), u" in.");
  EXPECT_EQ(Load(context, 153, 256, 0), u" mm") << "without decoration the text stays";
}

TEST_F(DecorationTest, SizeLimitsAreZeroOutsideTheCustomSizePages) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Load(context, 13273), u"mm (0 - 0)");
  EXPECT_EQ(Load(context, 13276), u"in. (0 - 0)");
  // The unit word belongs to the text, but the number format follows the display unit: the limits
  // gain two decimals while "mm" stays.
  ItemSetValue(context, item::zdmDspUnit, 1);
  EXPECT_EQ(Load(context, 13275), u"mm (0.00 - 0.00)");
  EXPECT_EQ(Load(context, 13275, 10), u"mm (0.00 ") << "cut to the buffer";
}

TEST_F(DecorationTest, OtherTextsStayAsLoaded) {
  DriverContext* context = Open();
  ASSERT_NE(context, nullptr);
  // A profile option without a stored profile keeps its text; custom paper-type names are not
  // decorated.
  EXPECT_EQ(Load(context, 565), u"Color Profile 1");
  EXPECT_EQ(Load(context, 13708), u"User Paper Type 1");
  EXPECT_EQ(Load(context, 1), u"Auto tray select");
}

TEST_F(DecorationTest, DecimalCommaLanguagesWriteCommasInTheSize) {
  InstallFrench();
  DriverContext* context = Open(kFrench);
  ASSERT_NE(context, nullptr);
  FreeSizeSlot& first = context->work->free_sizes[0];
  // The dot in the name must survive while the decimal points turn into commas, and the name's
  // trailing blank must not produce a second blank before the bracket.
  lstrcpynW(first.name, u"A4 v.2 ", 64);
  first.width = Stored(context, 2100);
  first.length = Stored(context, 2970);
  ItemSetValue(context, item::zdmPaperFreeSizeWidth, Stored(context, 2100));
  ItemSetValue(context, item::zdmPaperFreeSizeLength, Stored(context, 2975));
  EXPECT_EQ(Load(context, 109), u"A4 v.2 (210,0 x 297,0 mm)");
  EXPECT_EQ(Load(context, 752), u"Format papier personnalis\u00e9 (210,0 x 297,5 mm)");
}

}  // namespace
}  // namespace zema
