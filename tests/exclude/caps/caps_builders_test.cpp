// The answer builders on the sample model: offered tests, lists, names and ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../api_machine.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api/setting_lookups.h"
#include "caps/caps_builders.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "tables/model_tables.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/selectable_values.h"

namespace zema::testing {
namespace {

constexpr int kNoNode = 144;

class CapsBuildersTest : public ApiMachineTest {
 protected:
  void SetUp() override {
    ApiMachineTest::SetUp();
    if (!extra_model_.empty()) std::ofstream(machine_.DriverFolder() / "ZEMH3210.ZCS", std::ios::app) << extra_model_;
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    context_ = DrvApiFindHandle(handle_);
  }
  void TearDown() override { ZEMADrvDisable(handle_); }

  std::string extra_model_;
  std::uint32_t handle_ = 0;
  DriverContext* context_ = nullptr;
};

std::int32_t OptionValue(int item, const char* name) {
  const ModelOption* option = ModelFindOptionByName(name);
  return option && option->item == item ? option->value : -1;
}
// The option's value index: the number the list answers give for it.
std::int32_t OptionCode(int item, const char* name) {
  const ModelOption* option = ModelFindOptionByName(name);
  return option && option->item == item ? option->second : -1;
}

TEST_F(CapsBuildersTest, ASettingIsDefinedByANodeOfAKnownType) {
  EXPECT_EQ(DrvApiIsOptionDefined(context_, item::dmCopies), 1);
  EXPECT_EQ(DrvApiIsOptionDefined(context_, item::wdmLogFileName), 0);  // TypeUnknown
  EXPECT_EQ(DrvApiIsOptionDefined(context_, kNoNode), 0);
}

TEST_F(CapsBuildersTest, OfferedTestsReadTheHiddenAndDisabledConditions) {
  // Hold print is hidden without the hard disk (hidden, not disabled: the two tests read apart),
  // and the upper bin without its unit.
  const std::int32_t hold = OptionValue(item::zdmPrnMethod, "IDS_PRINTTYPE_HOLD");
  const std::int32_t upper = OptionValue(item::zdmOutputTrayID, "IDS_OUTPUT_UPPERBIN");
  ASSERT_GT(hold, 0);
  ASSERT_GT(upper, 0);
  EXPECT_EQ(DrvApiIsOptionOffered(context_, item::zdmPrnMethod, hold, kOfferedVisible), 0);
  EXPECT_EQ(DrvApiIsOptionOffered(context_, item::zdmPrnMethod, hold, kOfferedEnabled), 1);
  EXPECT_EQ(DrvApiIsOptionOffered(context_, item::zdmPrnMethod, hold, kOfferedVisible | kOfferedEnabled), 0);
  EXPECT_EQ(DrvApiIsOptionOffered(context_, item::zdmOutputTrayID, upper, kOfferedVisible), 0);
  EXPECT_EQ(DrvApiIsOptionOffered(context_, item::zdmOutputTrayID, 0, kOfferedVisible | kOfferedEnabled), 1);
  EXPECT_EQ(DrvApiIsOptionOffered(context_, kNoNode, 0, 0), 0);
}

TEST_F(CapsBuildersTest, VisibleOptionValuesAreThoseOfListSettingsNotHidden) {
  const int count = DrvApiVisibleOptionValues(context_, nullptr, item::zdmOutputTrayID);
  ASSERT_EQ(count, 2);
  std::vector<std::int32_t> values(static_cast<std::size_t>(count));
  ASSERT_EQ(DrvApiVisibleOptionValues(context_, values.data(), item::zdmOutputTrayID), 2);
  // The values the setting stores for its options, which its status takes, not the option ids.
  EXPECT_EQ(values, (std::vector<std::int32_t>{OptionCode(item::zdmOutputTrayID, "IDS_OUTPUT_DEFAULT"),
                                               OptionCode(item::zdmOutputTrayID, "IDS_OUTPUT_STANDARD")}));
  EXPECT_EQ(DrvApiVisibleOptionValues(context_, nullptr, item::zdmFuncSelectDuplex), -1);  // Boolean
  EXPECT_EQ(DrvApiVisibleOptionValues(context_, nullptr, item::dmCopies), -1);             // Numeric
  EXPECT_EQ(DrvApiVisibleOptionValues(context_, nullptr, kNoNode), -1);
}

// Every option's code, hidden ones included.
int AllOptionCodes(DriverContext* context, std::uint16_t* codes, int setting) {
  return DrvApiOptionCodes(context, codes, setting, 0);
}

TEST_F(CapsBuildersTest, CodeListsWidenEveryOptionCodeHiddenOnesIncluded) {
  ASSERT_EQ(DrvCapsCodeList(context_, 0, nullptr, item::zdmOutputTrayID, AllOptionCodes), 4);
  std::vector<std::int32_t> codes(5, -7);
  ASSERT_EQ(DrvCapsCodeList(context_, 0, codes.data(), item::zdmOutputTrayID, AllOptionCodes), 4);
  // The value index, not the option id: the output tray list names the upper bin 13.
  EXPECT_EQ(codes[2], OptionCode(item::zdmOutputTrayID, "IDS_OUTPUT_UPPERBIN"));
  EXPECT_NE(codes[2], OptionValue(item::zdmOutputTrayID, "IDS_OUTPUT_UPPERBIN"));
  EXPECT_EQ(codes[4], -7);
  EXPECT_EQ(DrvCapsCodeList(context_, 0, codes.data(), item::zdmFuncSelectDuplex, AllOptionCodes), -1);
}

// A builder whose count depends on nothing: three names, the middle one filling its whole wide
// entry without a terminator.
int ThreeNames(DriverContext*, char16_t* names, int width, int) {
  if (names) {
    const std::u16string texts[] = {u"Tray 1", u"A name longer than twenty-four characters", u""};
    for (int i = 0; i < 3; ++i) {
      const std::u16string text = texts[i].substr(0, static_cast<std::size_t>(width));
      std::copy(text.begin(), text.end(), names + i * width);
    }
  }
  return 3;
}
int TwoCodes(DriverContext*, std::uint16_t* codes, int) {
  if (codes) codes[0] = 1, codes[1] = 2;
  return 2;
}

TEST_F(CapsBuildersTest, NameListsAreFixedWidthTerminatedAnsiEntries) {
  std::vector<char> names(3 * kNameWidthTray, 'x');
  ASSERT_EQ(DrvCapsNameList(context_, 0, nullptr, kNameWidthTray, 0, ThreeNames), 3);
  ASSERT_EQ(DrvCapsNameList(context_, 0, names.data(), kNameWidthTray, 0, ThreeNames), 3);
  EXPECT_STREQ(names.data(), "Tray 1");
  EXPECT_EQ(std::string(names.data() + kNameWidthTray), "A name longer than twen");
  EXPECT_EQ(names[2 * kNameWidthTray - 1], '\0');
  EXPECT_EQ(std::string(names.data() + 2 * kNameWidthTray, kNameWidthTray), std::string(kNameWidthTray, '\0'));
}

TEST_F(CapsBuildersTest, OptionNamesRefuseBuildersThatDisagreeInLength) {
  std::vector<char> names(8 * kNameWidthPaper, 'x');
  EXPECT_EQ(DrvCapsOptionNames(context_, 0, names.data(), item::zdmPrnMethod, kNameWidthPaper, TwoCodes, ThreeNames),
            -1);
}

TEST_F(CapsBuildersTest, TheOutputTrayListLeadsWithZeroAndDropsSelectableZeros) {
  int count = 0;
  ASSERT_EQ(ItemGetSelectableValues(context_, item::zdmOutputTrayID, 0, nullptr, &count), 1);
  std::vector<std::int64_t> selectable(static_cast<std::size_t>(count));
  ItemGetSelectableValues(context_, item::zdmOutputTrayID, count, selectable.data(), &count);
  std::vector<std::int32_t> expected{0};
  for (std::int64_t value : selectable)
    if (value != 0) expected.push_back(static_cast<std::int32_t>(value));
  ASSERT_GE(expected.size(), 3u) << "the sample printer offers two output trays besides the default";

  EXPECT_EQ(DrvCapsOptionList(context_, 0, nullptr, item::zdmOutputTrayID), count + 1);
  std::vector<std::int32_t> list(static_cast<std::size_t>(count) + 1, -1);
  const int answered = DrvCapsOptionList(context_, 0, list.data(), item::zdmOutputTrayID);
  ASSERT_EQ(answered, static_cast<int>(expected.size()));
  list.resize(static_cast<std::size_t>(answered));
  EXPECT_EQ(list, expected);
}

TEST_F(CapsBuildersTest, OptionNamesFollowTheListAndNameUnknownCodesByString204) {
  const int count = DrvCapsOptionNames(context_, 0, nullptr, item::zdmMediaType, kNameWidthPaper,
                                       DrvApiOfferedOptionCodes, DrvApiOfferedOptionNames);
  ASSERT_GT(count, 0);
  EXPECT_EQ(count, DrvCapsOptionList(context_, 0, nullptr, item::zdmMediaType));
  // These three codes name no media type: every entry gets the unnamed-value text, which
  // replaces what the caller left in it.
  std::vector<char> names(static_cast<std::size_t>(count) * kNameWidthPaper, 'x');
  auto codes = [](DriverContext*, std::uint16_t* out, int) {
    if (out) out[0] = 0xFFF0, out[1] = 0xFFF1, out[2] = 0xFFF2;
    return 3;
  };
  ASSERT_EQ(DrvCapsOptionNames(context_, 0, names.data(), item::zdmMediaType, kNameWidthPaper, codes, ThreeNames),
            count);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(names[static_cast<std::size_t>(i) * kNameWidthPaper + kNameWidthPaper - 1], '\0') << i;
}

TEST_F(CapsBuildersTest, ValueNamesGiveAValueWithoutAnApiNameAnEmptyTerminatedEntry) {
  const int count = DrvCapsValueNames(context_, 0, nullptr, item::zdmOutputTrayID, kNameWidthPaper, 0);
  ASSERT_EQ(count, 2);
  std::vector<char> names(2 * kNameWidthPaper, 'x');
  ASSERT_EQ(DrvCapsValueNames(context_, 0, names.data(), item::zdmOutputTrayID, kNameWidthPaper, 0), 2);
  // Left as the caller gave it, the entry would carry no terminator.
  EXPECT_EQ(std::string(names.data(), names.size()), std::string(names.size(), '\0'));
  EXPECT_EQ(DrvCapsValueNames(context_, 0, nullptr, item::zdmFuncSelectDuplex, kNameWidthPaper, 1), -1);
  EXPECT_EQ(DrvApiNameIdOf(2669), 92u);
  EXPECT_EQ(DrvApiNameIdOf(3228), 13652u);
  EXPECT_EQ(DrvApiNameIdOf(1), 0u);
}

TEST_F(CapsBuildersTest, RangesReadNumericNodesOnly) {
  std::int32_t low = -1, high = -1;
  ASSERT_EQ(DrvCapsNumericRange(context_, item::dmCopies, &low, &high), 1);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 999);
  EXPECT_EQ(DrvCapsMaxCopies(context_), 999);
  EXPECT_EQ(DrvCapsNumericRange(context_, item::zdmMediaType, &low, &high), 0);
  EXPECT_EQ(DrvCapsNumericRange(context_, kNoNode, &low, &high), 0);
  // The binding shift's node gives its range in 1/1200 inch (50 mm at most); without an output
  // asked for, the pair ranges answer 0.
  EXPECT_EQ(DrvCapsShiftRange(context_, &low, &high, nullptr, nullptr), 1);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 2362);
  EXPECT_EQ(DrvCapsShiftRange(context_, nullptr, nullptr, nullptr, nullptr), 0);
  // On an upright Postcard bound at the side, whose printable page is 2164 dots wide at 600 dpi,
  // the shift and the margins stop below half of that width: 2162 (45.8 mm), so a caller can set
  // the largest value it is told.
  ItemSetValue(context_, item::dmPaperSize, 43);
  ItemFixupAfterChange(context_, 1);
  std::int32_t odd_max = -1, even_max = -1;
  EXPECT_EQ(DrvCapsShiftRange(context_, &low, &high, nullptr, nullptr), 1);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 2162);
  EXPECT_EQ(DrvCapsMarginRange(context_, nullptr, &odd_max, nullptr, &even_max), 1);
  EXPECT_EQ(odd_max, 2162);
  EXPECT_EQ(even_max, 2162);
}

TEST_F(CapsBuildersTest, CustomSizeLimitsWriteWidthBeforeLength) {
  std::int32_t smallest[2] = {}, largest[2] = {};
  EXPECT_EQ(DrvCapsCustomSizeLimit(context_, smallest, 0), 1);
  EXPECT_EQ(DrvCapsCustomSizeLimit(context_, largest, 1), 1);
  EXPECT_LT(smallest[0], largest[0]);
  EXPECT_LT(smallest[1], largest[1]);
  // The sample model's largest custom paper is longer than it is wide.
  EXPECT_LT(largest[0], largest[1]);
}

class CapsShiftRangeTest : public CapsBuildersTest {
 protected:
  void SetUp() override {
    extra_model_ =
        "\n*OpenUI *ZPD_IDC_MARGIN_EDIT_MARGIN_TB: Numeric\n*NumericValue: \"0 0 -240 480 2 10\"\n"
        "*CloseUI: *ZPD_IDC_MARGIN_EDIT_MARGIN_TB\n";
    CapsBuildersTest::SetUp();
  }
};

TEST_F(CapsShiftRangeTest, OnlyTheRequestedSettingOfAPairIsRead) {
  std::int32_t y_min = 0, y_max = 0, x_max = 0;
  EXPECT_EQ(DrvCapsShiftRange(context_, nullptr, nullptr, &y_min, &y_max), 1);
  EXPECT_EQ(y_min, -240);
  EXPECT_EQ(y_max, 480);
  EXPECT_EQ(DrvCapsShiftRange(context_, nullptr, &x_max, &y_min, nullptr), 1);
  EXPECT_EQ(x_max, 2362);
  EXPECT_EQ(DrvCapsNumericRange(context_, item::zdmShiftMarginY, nullptr, &y_max), 1);
}

}  // namespace
}  // namespace zema::testing
