// The devmode steps as the settings-API library runs them: a merge takes no common-settings
// request of the caller's devmode, and a reset to the model defaults leaves the settings under an
// administrator lock as they are.
#include "devmode/common_block.h"
#include "devmode/devmode_merge.h"
#include "devmode_fixture.h"
#include "items/item_ids.h"

namespace zema {
namespace {

class SettingsApiFormsTest : public testing::DevmodeTest {
 protected:
  void TearDown() override {
    SetCoreVariant(CoreVariant::Ui);
    DevmodeTest::TearDown();
  }
  // The driver's devmode carrying a common-settings request that asks for 600 dpi.
  std::vector<std::uint8_t> WithRequest() {
    auto d = Own();
    std::memset(d.data() + kCommonRequestOffset, 0, kCommonBlockBytes);
    const std::uint8_t request[] = {0, 1, 3, 0, 0, 0, 0, 2, 2};
    std::copy(std::begin(request), std::end(request), d.begin() + kCommonRequestOffset);
    return d;
  }
  bool Imported() { return (context_->work->merge_flags & kMergeCommonBlockImported) != 0; }
};

TEST_F(SettingsApiFormsTest, TheMergeTakesNoCommonSettingsRequest) {
  auto d = WithRequest();
  ASSERT_EQ(DevmodeValidateAndMerge(context_, d.data(), kMergeConversion | kMergeInBuffer), 1);
  ASSERT_TRUE(Imported()) << "the other libraries take the request";
  SetCoreVariant(CoreVariant::Exc);
  d = WithRequest();
  ASSERT_EQ(DevmodeValidateAndMerge(context_, d.data(), kMergeConversion | kMergeInBuffer), 1);
  EXPECT_FALSE(Imported());
}

TEST_F(SettingsApiFormsTest, AResetToDefaultsKeepsWhatALockHolds) {
  const std::int32_t tray_default = Value(item::dmDefaultSource), media_default = Value(item::zdmMediaType);
  auto change = [&] {
    ItemSetValue(context_, item::zdmLock000InfoBitTray, 1);
    ItemSetValue(context_, item::dmDefaultSource, 4);
    ItemSetValue(context_, item::zdmMediaType, 260);
  };
  ASSERT_NE(tray_default, 4);
  ASSERT_NE(media_default, 260);
  change();
  DevmodeInitItemDefaults(context_);
  EXPECT_EQ(Value(item::dmDefaultSource), tray_default) << "the other libraries reset a locked setting too";
  SetCoreVariant(CoreVariant::Exc);
  change();
  DevmodeInitItemDefaults(context_);
  EXPECT_EQ(Value(item::dmDefaultSource), 4);
  EXPECT_EQ(Value(item::zdmMediaType), media_default) << "no lock holds the media type";
}

}  // namespace
}  // namespace zema
