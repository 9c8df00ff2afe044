#include <gtest/gtest.h>

#include <string>

#include "../model/image_context_fixture.h"
#include "items/item_ids.h"
#include "items/item_value_text.h"
#include "model/model_vocabulary.h"

namespace zema {
namespace {

using testing::Option;

class ValueText : public testing::ImageContextTest {
 protected:
  std::u16string Text(const char* symbol_name) {
    char16_t buffer[64];
    for (char16_t& c : buffer) c = u'#';
    ItemGetValueText(context_, ModelLookupSymbol(symbol_name)->symbol, buffer, 64);
    return buffer;
  }
};

std::u16string U(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

TEST_F(ValueText, MeasurementsShowInTheUserUnitWithSignAndDecimalSeparator) {
  UseText(
      "*OpenUI *ZPD_IDC_FREESIZE_EDIT_WIDTH_MM: Numeric\n"
      "*NumericValue: 0 \"0 0 -100000 1000000 0 0\"\n"
      "*CloseUI\n");
  ItemFind(context_, item::wdmFreeSizeWidth)->runtime_flags = 0xC0000000;  // a signed measurement
  struct Case {
    int unit;      // item 171
    int language;  // item 169; 2 writes a decimal comma
    std::int32_t stored;
    const char* text;
  } cases[] = {
      {0, 0, -22, "-0.5"},     // minus half a millimetre
      {0, 0, 590, "12.5"},     // 12.5 mm, no sign
      {0, 2, -22, "-0,5"},     // decimal comma
      {1, 0, 9924, "8.27"},    // hundredths of an inch
      {1, 21, -600, "-0,50"},  // language 21 writes a comma too
      {0, 16, 590, "12.5"},    // language 16 does not
  };
  for (const auto& c : cases) {
    Set(171, c.unit);
    Set(169, c.language);
    Set(939, c.stored);
    EXPECT_EQ(Text("ZPD_IDC_FREESIZE_EDIT_WIDTH_MM"), U(c.text)) << c.stored;
  }
  // An unsigned measurement shows no sign; an item that is no measurement shows its number.
  ItemFind(context_, item::wdmFreeSizeWidth)->runtime_flags = 0x80000000;
  Set(171, 0);
  Set(169, 0);
  Set(939, -22);
  EXPECT_EQ(Text("ZPD_IDC_FREESIZE_EDIT_WIDTH_MM"), U("0.5"));
  ItemFind(context_, item::wdmFreeSizeWidth)->runtime_flags = 0;
  Set(939, 4321);
  EXPECT_EQ(Text("ZPD_IDC_FREESIZE_EDIT_WIDTH_MM"), U("4321"));
}

TEST_F(ValueText, OptionsPassThroughTheSubstitutionTableBeforeTheirStringIsLoaded) {
  UseText(
      "*OpenUI *ZPD_RADIOLIST_4: PickOne\n"
      "*ZPD_RADIOLIST_4 IDC_PRINTQUALITY_RADIO_FAST: \"Fast\"\n"
      "*DefaultZPD_RADIOLIST_4: IDC_PRINTQUALITY_RADIO_FAST\n"
      "*CloseUI\n");
  SetUi(178, Option("IDC_PRINTQUALITY_RADIO_FAST"));
  // No resource library here: the substituted id is named in the fallback text.
  EXPECT_EQ(Text("ZPD_RADIOLIST_4"), U("60405 is not string-ID"));
}

TEST(ValueTextSubstitution, RowsApplyInOrderEachToTheResultOfTheOnesBefore) {
  int count = 0;
  ItemGetValueTextSubstitutions(&count);
  EXPECT_EQ(count, 58);
  struct Case {
    std::int32_t option, shown;
  } cases[] = {{2132, 60405}, {2565, 60405}, {2284, 261}, {3228, 13652},
               {2669, 92},    {2672, 92},    {2977, 60406}, {2133, 2133}};
  for (const auto& c : cases) EXPECT_EQ(ItemSubstituteValueText(c.option), c.shown) << c.option;
}

TEST_F(ValueText, NothingIsWrittenForASymbolWithoutNode) {
  UseText("*OpenUI *ZPD_OptionHDD: Boolean\n*DefaultZPD_OptionHDD: False\n*CloseUI\n");
  char16_t buffer[4] = {u'#', u'#', u'#', u'#'};
  ItemGetValueText(context_, ModelLookupSymbol("ZPD_RADIOLIST_4")->symbol, buffer, 4);
  EXPECT_EQ(std::u16string(buffer, 4), u"####");
}

}  // namespace
}  // namespace zema
