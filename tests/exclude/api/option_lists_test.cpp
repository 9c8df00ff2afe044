// The option lists of a list setting as the settings API names them, on the sample model: value
// indexes and display texts, with or without the options the rules hide or disable now, and the
// option behind a value index.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../api_machine.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api/setting_lookups.h"
#include "caps/caps_builders.h"
#include "items/item_ids.h"
#include "tables/model_tables.h"

namespace zema::testing {
namespace {

constexpr int kNoNode = 144;
constexpr int kWidth = 64;

class OptionListsTest : public ApiMachineTest {
 protected:
  void SetUp() override {
    ApiMachineTest::SetUp();
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    context_ = DrvApiFindHandle(handle_);
  }
  void TearDown() override { ZEMADrvDisable(handle_); }

  std::vector<std::uint16_t> Codes(int setting, int flags) {
    const int count = DrvApiOptionCodes(context_, nullptr, setting, flags);
    if (count <= 0) return {};
    std::vector<std::uint16_t> codes(static_cast<std::size_t>(count));
    EXPECT_EQ(DrvApiOptionCodes(context_, codes.data(), setting, flags), count);
    return codes;
  }
  std::vector<std::u16string> Texts(int setting, int flags) {
    const int count = DrvApiOptionTexts(context_, nullptr, kWidth, setting, flags);
    if (count <= 0) return {};
    std::vector<char16_t> entries(static_cast<std::size_t>(count) * kWidth, u'\0');
    EXPECT_EQ(DrvApiOptionTexts(context_, entries.data(), kWidth, setting, flags), count);
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i) texts.emplace_back(entries.data() + static_cast<std::size_t>(i) * kWidth);
    return texts;
  }

  std::uint32_t handle_ = 0;
  DriverContext* context_ = nullptr;
};

const ModelOption& Named(int item, const char* name) {
  static const ModelOption kNone{};
  const ModelOption* option = ModelFindOptionByName(name);
  EXPECT_TRUE(option != nullptr && option->item == item) << name;
  return option != nullptr ? *option : kNone;
}

// On the sample printer the output tray's upper bin is hidden (no such bin installed), and hold
// print is disabled (no hard disk): the usable lists leave them out, the full lists keep them.
TEST_F(OptionListsTest, TheUsableFormLeavesOutHiddenAndDisabledOptions) {
  const struct {
    int setting;
    const char* left_out;
  } cases[] = {
      {item::zdmOutputTrayID, "IDS_OUTPUT_UPPERBIN"},
      {item::zdmPrnMethod, "IDS_PRINTTYPE_HOLD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left_out);
    const std::uint16_t code = static_cast<std::uint16_t>(Named(c.setting, c.left_out).second);
    const std::vector<std::uint16_t> all = Codes(c.setting, 0), usable = Codes(c.setting, kOptionsUsable);
    ASSERT_FALSE(usable.empty());
    EXPECT_NE(std::find(all.begin(), all.end(), code), all.end());
    EXPECT_EQ(std::find(usable.begin(), usable.end(), code), usable.end());
    // The usable codes keep the model's order, and the texts follow the codes entry for entry.
    std::vector<std::uint16_t> kept;
    std::copy_if(all.begin(), all.end(), std::back_inserter(kept), [&](std::uint16_t listed) {
      return std::find(usable.begin(), usable.end(), listed) != usable.end();
    });
    EXPECT_EQ(kept, usable);
    const std::vector<std::u16string> texts = Texts(c.setting, 0), usable_texts = Texts(c.setting, kOptionsUsable);
    ASSERT_EQ(texts.size(), all.size());
    ASSERT_EQ(usable_texts.size(), usable.size());
    for (std::size_t i = 0, at = 0; i < all.size(); ++i) {
      if (at < usable.size() && all[i] == usable[at]) {
        EXPECT_EQ(usable_texts[at++], texts[i]) << i;
      }
    }
  }
}

TEST_F(OptionListsTest, SettingsThatAreNoListHaveNoOptionList) {
  for (int setting : {static_cast<int>(item::zdmFuncSelectDuplex), static_cast<int>(item::dmCopies), kNoNode}) {
    for (int flags : {0, kOptionsUsable}) {
      EXPECT_EQ(DrvApiOptionCodes(context_, nullptr, setting, flags), -1) << setting;
      EXPECT_EQ(DrvApiOptionTexts(context_, nullptr, kWidth, setting, flags), -1) << setting;
    }
    EXPECT_EQ(DrvApiOptionFromIndex(context_, setting, 0), 0) << setting;
  }
  EXPECT_EQ(DrvApiOptionTexts(context_, nullptr, 0, item::zdmOutputTrayID, 0), -1) << "no entry width";
}

// Every value index of the list names its option, hidden ones included; an index no option has
// names none.
TEST_F(OptionListsTest, AValueIndexNamesItsOption) {
  for (const char* name : {"IDS_OUTPUT_DEFAULT", "IDS_OUTPUT_STANDARD", "IDS_OUTPUT_UPPERBIN"}) {
    const ModelOption& option = Named(item::zdmOutputTrayID, name);
    EXPECT_EQ(DrvApiOptionFromIndex(context_, item::zdmOutputTrayID, option.second), option.value) << name;
  }
  for (std::uint16_t code : Codes(item::zdmOutputTrayID, 0)) {
    const std::uint16_t option = DrvApiOptionFromIndex(context_, item::zdmOutputTrayID, code);
    ASSERT_NE(option, 0) << code;
    EXPECT_EQ(ModelFindOption(item::zdmOutputTrayID, option)->second, code);
  }
  EXPECT_EQ(DrvApiOptionFromIndex(context_, item::zdmOutputTrayID, 0x7FFF), 0);
}

}  // namespace
}  // namespace zema::testing
