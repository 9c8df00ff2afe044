/*
 * Checks the helpers that answer questions about a driver context's items, from lock bits to paper
 * size, zoom and the driver id. The usual shape is a table of cases: a loop writes item values by
 * number into the shared context_, calls one helper and compares the answer. Values stay in the
 * context from one row to the next, so a row rewrites what it depends on or a step puts it back.
 * The character filter and the multiply-divide helper need no context and run as plain tests.
 */
#include <gtest/gtest.h>

#include <climits>

#include "context_fixture.h"
#include "items/item_helpers.h"
#include "context/model_record.h"
#include "items/item_ids.h"
#include "winsim/profile.h"
#include "winsim/testing.h"

namespace zema {
namespace {

using Helpers = testing::ItemContextTest;

TEST_F(Helpers, EachLockBitAnswersItsOwnTestAndAnyLockSeesEveryBit) {
  using Test = bool (*)(DriverContext*);
  const struct {
    int item;
    Test test;
  } named[] = {
      {10418, ItemIsDefaultLocked},   {10419, ItemIsTrayLocked},       {10420, ItemIsMediaLocked},
      {10421, ItemIsNupKindLocked},   {10422, ItemIsNupKindAllLocked}, {10423, ItemIsDuplexLocked},
      {10424, ItemIsPrintTypeLocked}, {10425, ItemIsResolutionLocked}, {10426, ItemIsColorLocked},
      {10427, ItemIsHeaderFooterLocked},
  };
  EXPECT_FALSE(ItemIsAnyLockSet(context_));
  // The range holds sixteen bits and the table names the first ten. For 10428 to 10433 the named
  // tests must all answer false while the any-lock test still answers true.
  for (int bit = 10418; bit <= 10433; ++bit) {
    ItemSetValue(context_, bit, 1);
    EXPECT_TRUE(ItemIsAnyLockSet(context_)) << bit;
    for (const auto& n : named) EXPECT_EQ(n.test(context_), n.item == bit) << bit << " test of " << n.item;
    // A bit left on would make its named test true in the next round, where false is expected.
    ItemSetValue(context_, bit, 0);
  }
  // The lock function itself is no lock bit.
  ItemSetValue(context_, item::zdmLockInfoLockInfo, 1);
  EXPECT_TRUE(ItemIsLockOn(context_));
  EXPECT_FALSE(ItemIsAnyLockSet(context_));
}

TEST(ItemHelpers, TypedCharactersPassTheFilterOfTheirFieldType) {
  // Filter 1 refuses the double quote and the colon, filter 2 accepts them, and 3 refuses every
  // character tried. Backspace (8) passes the first two filters, while 0, 0x1F, 0x7F and 0xE9 pass
  // none.
  const struct {
    unsigned character;
    bool free_text, plain_text;
  } cases[] = {
      {'A', true, true},   {' ', true, true},    {'~', true, true},    {'"', false, true},  {':', false, true},
      {8, true, true},     {0x7F, false, false}, {0xE9, false, false}, {0x1F, false, false}, {0, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemIsTextCharAllowed(c.character, 1), c.free_text) << c.character;
    EXPECT_EQ(ItemIsTextCharAllowed(c.character, 2), c.plain_text) << c.character;
    EXPECT_FALSE(ItemIsTextCharAllowed(c.character, 3)) << c.character;
  }
}

TEST_F(Helpers, DecimalCommaLanguages) {
  for (int language = 0; language <= 25; ++language) {
    ItemSetValue(context_, 169, language);
    const bool comma = (language >= 2 && language <= 15) || language == 21;
    EXPECT_EQ(ItemUsesDecimalComma(context_), comma) << language;
  }
}

TEST_F(Helpers, AuthenticationCharsetsFollowTheSystemCodePage) {
  const struct {
    UINT code_page;
    int code;
  } cases[] = {{1252, 2}, {932, 1}};
  for (const auto& c : cases) {
    winsim::MachineProfile profile;
    profile.ansi_code_page = c.code_page;
    // The code page comes from the profile, so each row needs its own machine, in place before the
    // charsets are set.
    winsim::testing::TestMachine machine(profile);
    ItemSetValue(context_, 615, 0);
    ItemSetValue(context_, 616, 0);
    // Argument 2 writes item 616 and must leave 615 at 0; the later call with 1 writes 615.
    ItemSetAuthCharsets(context_, 2);
    EXPECT_EQ(ItemGetValue(context_, 615, nullptr), 0) << c.code_page;
    EXPECT_EQ(ItemGetValue(context_, 616, nullptr), c.code) << c.code_page;
    ItemSetAuthCharsets(context_, 1);
    EXPECT_EQ(ItemGetValue(context_, 615, nullptr), c.code) << c.code_page;
  }
}

TEST(ItemHelpers, MulDivAnswersMinusOneWhereNoQuotientFits) {
  // INT_MAX * INT_MAX / INT_MAX fits again, so the product must be held wider than 32 bits and the
  // range judged on the quotient. -7 * 100 / 3 is -233.33 and gives -233.
  const struct {
    std::int32_t a, b, c, result;
  } cases[] = {
      {4960, 100, 9920, 50}, {7015, 100, 14030, 50}, {-7, 100, 3, -233}, {5, 100, 0, -1},
      {INT_MAX, INT_MAX, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(SysMulDiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(Helpers, OutputPaperSizeResolvesSameAsPaperAndAutomaticCodes) {
  ItemSetValue(context_, 8, 9);  // A4
  // Code 1024 yields item 8's value, here 9. 1025 yields 8, or 3 with both letter items set, and
  // 12 and 1029 come back unchanged.
  const struct {
    std::int32_t output;
    bool letter;  // items 244 and 172 set
    std::int32_t resolved;
  } cases[] = {
      {1024, false, 9}, {1025, false, 8}, {1028, false, 8}, {1025, true, 3}, {12, false, 12}, {1029, false, 1029},
  };
  for (const auto& c : cases) {
    ItemSetValue(context_, 46, c.output);
    ItemSetValue(context_, 244, c.letter ? 1 : 0);
    ItemSetValue(context_, 172, c.letter ? 1 : 0);
    EXPECT_EQ(ItemGetOutputPaperSize(context_), c.resolved) << c.output;
  }
  // Item 367 turns the letter-size answer round.
  ItemSetValue(context_, 367, 1);
  // The last row left items 244 and 172 at 0, where 1025 resolved to 8; item 367 alone makes it 3.
  ItemSetValue(context_, 46, 1025);
  EXPECT_EQ(ItemGetOutputPaperSize(context_), 3);
}

TEST_F(Helpers, APaperChangeSetsTheZoomThatFitsTheOutputOrAnUnscaledOne) {
  const struct {
    const char* what;
    std::int32_t output;  // item 46
    std::int32_t paper_width, paper_length;
    std::int32_t zoom;
  } cases[] = {
      {"automatic output half the paper", 1025, 9920, 14030, 50},
      {"same as paper", 1024, 9920, 14030, 100},
      // The paper's extent is not known yet: no division by zero reaches the zoom.
      {"automatic output, paper without extent", 1026, 0, 0, 100},
  };
  for (const auto& c : cases) {
    // 77 is a marker no row expects, so a zoom that was never written cannot pass.
    ItemSetValue(context_, 89, 77);
    ItemSetValue(context_, 90, 77);
    ItemSetValue(context_, 46, c.output);
    // Items 48 and 47 are the output extent, 41 and 40 the paper's: 4960 * 100 / 9920 and 7015 *
    // 100 / 14030 both give 50.
    ItemSetValue(context_, 48, 4960);
    ItemSetValue(context_, 47, 7015);
    ItemSetValue(context_, 41, c.paper_width);
    ItemSetValue(context_, 40, c.paper_length);
    ItemFixupAfterChange(context_, 1);
    EXPECT_EQ(ItemGetUiValue(context_, 89, nullptr), c.zoom) << c.what;
    EXPECT_EQ(ItemGetUiValue(context_, 90, nullptr), c.zoom) << c.what;
  }
  // A fixed output size without fitting leaves the zoom alone.
  ItemSetValue(context_, 46, 9);
  ItemFixupAfterChange(context_, 1);
  EXPECT_EQ(ItemGetUiValue(context_, 89, nullptr), 100);
}

TEST_F(Helpers, WorkRecordValuesAndMainControls) {
  ContextSetPickedFileCount(context_, 3);
  EXPECT_EQ(ContextGetPickedFileCount(context_), 3u);
  ContextResetPickedFileCount(context_);
  EXPECT_EQ(ContextGetPickedFileCount(context_), 0u);
  SettingsFileSetLastStatus(context_, 3);
  EXPECT_EQ(SettingsFileGetLastStatus(context_), 3u);
  const ItemControlRow* rows = ModelGetItemControlTable();
  EXPECT_EQ(ItemFindMainControl(rows[0].item), &rows[0]);
  EXPECT_EQ(ItemFindMainControl(0), nullptr);
}

TEST_F(Helpers, AuthenticationTextsCountOnlyUnderAuthenticationMode) {
  ItemDescSetString(context_, Item(1144), u"user");
  ItemDescSetString(context_, Item(1146), u"key");
  const struct {
    ItemValue mode, secure;
    int which, present;
  } cases[] = {
      {1, 1, 7, 5}, {1, 0, 7, 1}, {1, 1, 2, 0}, {1, 1, 4, 4}, {0, 1, 7, 0},
  };
  // The answer is a bit mask limited to the bits asked for. Asking 7 gives 5 (4 + 1) for the two
  // texts set; clearing 10355 drops the 4, and clearing 10354 drops everything.
  for (const auto& c : cases) {
    ItemSetValue(context_, 10354, c.mode);
    ItemSetValue(context_, 10355, c.secure);
    EXPECT_EQ(ItemGetAuthTextsPresent(context_, c.which), c.present) << c.mode << c.secure << c.which;
  }
}

TEST_F(Helpers, TheDriverIdComesFromTheDriverIniOnlyWhenItHasAFullPath) {
  winsim::testing::TestMachine machine;
  ASSERT_TRUE(WritePrivateProfileStringW(u"ZEMA Test Driver", u"DriverID", u"7", u"C:\\zema.ini"));
  // The count 17 is the sixteen characters of the name plus its terminator.
  std::char_traits<char16_t>::copy(context_->work->driver_name, u"ZEMA Test Driver", 17);
  const struct {
    const char16_t* driver_ini;
    ItemValue id;
  } cases[] = {{u"C:\\zema.ini", 7}, {u"C:\\other.ini", 0}, {u"..\\zema.ini", 0}, {u"", 0}};
  for (const auto& c : cases) {
    // Starting from 99 shows that a failed lookup writes 0 instead of keeping the old id.
    ItemSetValue(context_, item::zdmDriverID, 99);
    context_->record->driver_ini = c.driver_ini;
    ItemLoadDriverId(context_);
    EXPECT_EQ(ItemGetValue(context_, item::zdmDriverID, nullptr), c.id);
  }
}

}  // namespace
}  // namespace zema
