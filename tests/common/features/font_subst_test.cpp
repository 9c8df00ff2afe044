// The font substitution table on the sample printer: the list line of a pair, a face that maps
// to the first device font kept out of the table, the substitute of a face without a pair, a
// replaced table given back by a Cancel and kept by an OK, the default table brought back, and
// the device-font list disabled where the table cannot be edited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feature_context.h"
#include "context/driver_context.h"
#include "devmode/private_devmode.h"
#include "features/font_subst/font_subst.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "modules/undo.h"
#include "storage/font_tables.h"
#include "tables/model_tables.h"

namespace zema {
namespace {

using namespace zema::item;

class FontSubstTest : public testing::FeatureContextTest {
 protected:
  void SetUp() override {
    FeatureContextTest::SetUp();
    ASSERT_GT(ItemCountDeviceFonts(context_), 1) << "the sample model has device fonts";
    first_ = ItemGetDeviceFontName(context_, 0);
    second_ = ItemGetDeviceFontName(context_, 1);
  }
  std::vector<std::pair<std::u16string, std::u16string>> Pairs() {
    std::vector<std::pair<std::u16string, std::u16string>> pairs;
    const int count = static_cast<int>(ItemGetValue(context_, zdmFontTableNum, nullptr));
    const auto* table = reinterpret_cast<const FontSubstEntry*>(ItemGetValue(context_, zdmFontTable, nullptr));
    for (int i = 0; table && i < count; ++i) pairs.emplace_back(table[i].true_type, table[i].device);
    return pairs;
  }

  std::u16string first_, second_;
};

TEST_F(FontSubstTest, ListLinesKeepTheFaceAndTheSubstituteInTheirColumns) {
  const std::u16string face31(31, u'W');
  const struct {
    std::u16string face;
    std::u16string line;
  } rows[] = {
      {u"Arial", u"Arial" + std::u16string(26, u' ') + u" > Helvetica"},
      {face31, face31 + u" > Helvetica"},
  };
  for (const auto& row : rows) {
    const std::u16string line = FontSubstListEntry(row.face, u"Helvetica");
    EXPECT_EQ(line, row.line);
    EXPECT_EQ(FontSubstLineFace(line), row.face);
    EXPECT_EQ(FontSubstLineDevice(line), u"Helvetica");
  }
}

// Lines whose substitute is the first device font make no pair; a face without a pair has the
// first device font as its substitute.
TEST_F(FontSubstTest, TheFirstDeviceFontIsNoPair) {
  const std::u16string lines[] = {FontSubstListEntry(u"Alpha", first_), FontSubstListEntry(u"Beta", second_),
                                  FontSubstListEntry(u"Gamma", first_)};
  DevmodePushUndo(context_);
  FontSubstStoreLines(context_, lines, 3);
  const auto pairs = Pairs();
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, u"Beta");
  EXPECT_EQ(pairs[0].second, second_);
  EXPECT_EQ(ItemFindSubstituteFont(context_, u"Beta"), second_);
  EXPECT_EQ(ItemFindSubstituteFont(context_, u"Alpha"), first_);
  DevmodePopUndo(context_, false);
}

// Two changes and a Cancel give back the table of before the first; an OK keeps the last.
TEST_F(FontSubstTest, CancelPutsBackTheTableThePageOpenedWith) {
  const auto before = Pairs();
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "ok");
    DevmodePushUndo(context_);
    const std::u16string one[] = {FontSubstListEntry(u"One", second_)};
    FontSubstStoreLines(context_, one, 1);
    const std::u16string two[] = {FontSubstListEntry(u"Two", second_)};
    FontSubstStoreLines(context_, two, 1);
    DevmodePopUndo(context_, cancel);
    const auto after = Pairs();
    if (cancel) {
      EXPECT_EQ(after, before);
    } else {
      ASSERT_EQ(after.size(), 1u);
      EXPECT_EQ(after[0].first, u"Two");
    }
    EXPECT_EQ(context_->work->pending_font_table, nullptr);
  }
}

// No table: the printer's default table, which its initialisation stores, comes back.
TEST_F(FontSubstTest, TheDefaultsButtonBringsBackThePrintersDefaultTable) {
  ASSERT_EQ(PrnDataEnsureDefaultFontTable(context_->printer, context_), 1);
  const auto defaults = Pairs();
  ASSERT_FALSE(defaults.empty());
  DevmodePushUndo(context_);
  const std::u16string one[] = {FontSubstListEntry(u"Mine", second_)};
  FontSubstStoreLines(context_, one, 1);
  ItemReplaceFontTable(context_, 0, nullptr);
  EXPECT_EQ(Pairs(), defaults);
  DevmodePopUndo(context_, false);
}

TEST_F(FontSubstTest, TheDeviceFontListIsDisabledWhereTheTableCannotBeEdited) {
  UiControl list{};
  list.control_id = 2384;
  UiPage table{}, user{};
  table.page_id = 1009;
  user.page_id = 4004;
  const struct {
    UiPage* page;
    std::uint8_t editing_defaults;
    int disabled;
  } rows[] = {{&table, 1, 0}, {&table, 0, 1}, {&user, 1, 1}};
  for (const auto& row : rows) {
    ContextSetEnvFlag(context_, EnvFlag::UserDefault, row.editing_defaults);
    list.state = 0;
    ControlDisabledQuery query{&list, row.page, 0};
    EXPECT_EQ(FontSubstEventHook(context_, kEventControlDisabled, &query, nullptr), 1);
    EXPECT_EQ(query.answer, row.disabled) << row.page->page_id;
    EXPECT_EQ((list.state >> 2) & 3, row.disabled);
  }
  UiControl other{};
  other.control_id = 2385;
  ControlDisabledQuery query{&other, &table, 0};
  EXPECT_EQ(FontSubstEventHook(context_, kEventControlDisabled, &query, nullptr), 0);
}

}  // namespace
}  // namespace zema
