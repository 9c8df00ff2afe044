// The settings summary's text over the filter tables: rows the settings make meaningless are
// left out (by their own condition, by the occurrence of their label, or as an empty line for an
// empty text), and a row whose switch is off shows the switch's text instead of its value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/item_ids.h"
#include "items/item_value_text.h"
#include "modules/summary_hooks.h"
#include "page_fixture.h"

namespace zema::testing {
namespace {

class SummaryTextTest : public PageTest {
 protected:
  std::u16string Text(int item) {
    char16_t text[256] = {};
    ItemGetValueText(context_, ItemFind(context_, item)->symbol, text, 256);
    return text;
  }
};

TEST_F(SummaryTextTest, TheFilterTablesLeaveOutRowsTheSettingsMakeMeaningless) {
  const int copies = ModelLookupSymbol("ZPD_IDC_PRESET_EDIT_COPIES")->item_id;
  Set(copies, 7);
  const std::u16string v = Text(copies);
  ASSERT_FALSE(v.empty());
  using Row = ui::SummaryRow;
  const auto c = static_cast<std::uint16_t>(copies);
  const std::vector<Row> rows = {{1010, 0, c}, {1033, 0, c},  {1033, 0, c}, {1033, 0, c},
                                 {1033, 0, c}, {13333, 0, c}, {1047, 0, c}};
  struct Case {
    const char* what;
    int cover, watermark_kind, shift;
    const char16_t* version;
    std::u16string text;
  } cases[] = {
      {"cover off, kind 2, empty version, shift 2", 0, 2, 2, u"",
       v + u"\r\n" + v + u"\r\n" + u"\r\n"},
      {"cover on, kind 1, version, shift 3", 1, 1, 3, u"1.0",
       v + u"\r\n" + v + u"\r\n" + v + u"\r\n" + v + u"\r\n" + v},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Set(item::zdmFuncSelectCover, k.cover);
    Set(item::zdmFuncSelectWaterMark, 1);
    Set(item::zdmWmKind, k.watermark_kind);
    Set(item::zdmFuncSelectMargin, 1);
    Set(item::zdmShiftDir, k.shift);
    ItemDescSetString(context_, ItemFind(context_, item::zdmSystemVersion), k.version);
    EXPECT_EQ(ui::SummaryBuildText(context_, rows.data(), static_cast<int>(rows.size()), 10240), k.text);
  }
}

// A row with a switch shows its value only while the switch's UI value is 1; otherwise the
// switch's own text. A row with neither gives its label alone.
TEST_F(SummaryTextTest, ARowWhoseSwitchIsOffShowsTheSwitch) {
  const int copies = ModelLookupSymbol("ZPD_IDC_PRESET_EDIT_COPIES")->item_id;
  const int duplex = ModelLookupSymbol("ZPD_IDC_EDIT_CHOICE_DUPLEX")->item_id;
  Set(copies, 3);
  const ui::SummaryRow rows[] = {{240, static_cast<std::uint16_t>(duplex), static_cast<std::uint16_t>(copies)},
                                 {241, 0, 0}};
  SetUi(duplex, 0);
  EXPECT_EQ(ui::SummaryBuildText(context_, rows, 2, 10240), Text(duplex) + u"\r\n");
  SetUi(duplex, 1);
  EXPECT_EQ(ui::SummaryBuildText(context_, rows, 2, 10240), Text(copies) + u"\r\n");
}

// A text that would not fit ends in the overflow mark at the first line break with less than 256
// characters of room left.
TEST_F(SummaryTextTest, ALongListEndsInTheOverflowMark) {
  const int copies = ModelLookupSymbol("ZPD_IDC_PRESET_EDIT_COPIES")->item_id;
  std::vector<ui::SummaryRow> rows(400, ui::SummaryRow{241, 0, static_cast<std::uint16_t>(copies)});
  const std::u16string text = ui::SummaryBuildText(context_, rows.data(), static_cast<int>(rows.size()), 1025);
  const std::u16string mark = u"\u30FB\u30FB\u30FB\u30FB\u30FB" u"etc";
  ASSERT_GE(text.size(), mark.size());
  EXPECT_EQ(text.substr(text.size() - mark.size()), mark);
  EXPECT_LT(text.size(), 1025u);
  EXPECT_GT(text.size(), 1025u - 256u);
}

}  // namespace
}  // namespace zema::testing
