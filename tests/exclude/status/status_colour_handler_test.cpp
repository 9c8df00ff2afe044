// The per-object colour items and the binding-margin gate on a model that describes them: a value
// goes to the variant the adjustment mode and object select, is compared as a signed 16-bit
// value, and a get answers the whole-page value with all three variants; a greyed binding margin
// refuses its companions.
#include <cstring>
#include <vector>

#include "../../common/model/image_context_fixture.h"
#include "items/item_ids.h"
#include "status/status_items.h"

namespace zema {
namespace {

constexpr char kModel[] =
    "*OpenUI *ZPD_IDC_USER_QUALITY_EDIT_BRIGHTNESS: Numeric\n*NumericValue: 0 \"0 0 -10 10 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_OptionHDD: Boolean\n*DefaultZPD_OptionHDD: False\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_FINISH_CHOICE_MARGIN: Boolean\n*DefaultZPD_IDC_FINISH_CHOICE_MARGIN: False\n*CloseUI\n"
    "*Judge 1=NoHdd: ZPD_OptionHDD == 0\n"
    "*Exclusive: {\n"
    "  { ZPD_IDC_FINISH_CHOICE_MARGIN NULL NoHdd NULL NULL NULL NULL NULL }\n"
    "}\n";

using Bytes = std::vector<std::uint8_t>;
std::int16_t At16(const Bytes& r, std::size_t offset) {
  std::int16_t v = 0;
  std::memcpy(&v, r.data() + offset, 2);
  return v;
}

class StatusColourHandlers : public testing::ImageContextTest {
 protected:
  void SetUp() override {
    ImageContextTest::SetUp();
    UseText(kModel);
  }
  std::int32_t Value(int setting) { return StatusValue(context_, setting); }
  Bytes Brightness(std::int16_t value) {
    Bytes r(32, 0);
    r[0] = 1;
    std::memcpy(r.data() + 8, &value, 2);
    return r;
  }
};

TEST_F(StatusColourHandlers, APerObjectValueGoesToTheSelectedVariant) {
  ASSERT_TRUE(Node(item::zdmBrightness));
  struct Case {
    const char* what;
    std::int32_t mode, object;
    std::int16_t value;
    int written;  // 0: refused
  } cases[] = {
      {"the whole page, signed", 0, 2, -5, item::zdmBrightness},
      {"the image variant", 1, 2, 7, item::wdmBrightnessImage},
      {"the text variant", 1, 0, -3, item::wdmBrightnessText},
      {"the line-art variant", 1, 1, 4, item::wdmBrightnessLine},
      {"an object without a variant leaves the whole page", 1, 9, 6, item::zdmBrightness},
      {"a value past the range", 0, 0, 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int s : {item::zdmBrightness, item::wdmBrightnessText, item::wdmBrightnessLine, item::wdmBrightnessImage}) Set(s, 0);
    Set(item::zdmAdjustMode, c.mode);
    Set(item::zdmAdjustObject, c.object);
    Bytes record = Brightness(c.value);
    const std::int32_t result = StatusColourSet(context_, 40, record.data(), nullptr, 0);
    if (c.written == 0) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(Value(item::zdmBrightness), 0);
      continue;
    }
    ASSERT_EQ(result, 1);
    EXPECT_EQ(static_cast<std::int8_t>(Value(c.written)), c.value);
    if (c.written != item::zdmBrightness) {
      EXPECT_EQ(Value(item::zdmBrightness), 0) << "the whole page is left alone";
    }
    EXPECT_EQ(StatusColourVerify(context_, 40, record.data(), nullptr, 0), 1);
    Bytes other = Brightness(static_cast<std::int16_t>(c.value + 1));
    EXPECT_EQ(StatusColourVerify(context_, 40, other.data(), nullptr, 0), -1);
  }
  // A get answers the whole page and every variant, whatever the mode.
  Set(item::zdmBrightness, -2);
  Set(item::wdmBrightnessText, 1);
  Set(item::wdmBrightnessLine, 2);
  Set(item::wdmBrightnessImage, -9);
  Bytes answer(32, 0xCD);
  ASSERT_EQ(StatusColourGet(context_, 40, answer.data(), 1), 32);
  EXPECT_EQ(At16(answer, 8), -2);
  EXPECT_EQ(At16(answer, 10), 1);
  EXPECT_EQ(At16(answer, 12), 2);
  EXPECT_EQ(At16(answer, 14), -9);
  EXPECT_EQ(answer[16], 0xCD) << "nothing past the image variant";
}

TEST_F(StatusColourHandlers, AGreyedBindingMarginRefusesItsCompanions) {
  ASSERT_TRUE(Node(item::zdmFuncSelectMargin));
  // Edge binding switched off needs nothing but a usable binding margin, which is greyed while
  // the hard disk is off.
  Bytes off(32, 0);
  off[0] = 1;
  Set(item::zdmFunc2SelectEdgeCorner, 1);
  Set(item::zdmOutputOptionTypeHDD, 0);
  EXPECT_EQ(StatusOutputSet(context_, 68, off.data(), nullptr, 0), -1);
  EXPECT_EQ(Value(item::zdmFunc2SelectEdgeCorner), 1);
  Set(item::zdmOutputOptionTypeHDD, 1);
  EXPECT_EQ(StatusOutputSet(context_, 68, off.data(), nullptr, 0), 1);
  EXPECT_EQ(Value(item::zdmFunc2SelectEdgeCorner), 0);
}

}  // namespace
}  // namespace zema
