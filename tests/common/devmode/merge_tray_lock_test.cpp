// The administrator's tray lock holds through every merge: the tray is a public field, and the
// public fields are merged after the locks are read, from the caller's devmode or, without one,
// from the working devmode's own earlier state.
#include "devmode/devmode_merge.h"
#include "devmode_fixture.h"
#include "items/item_ids.h"

namespace zema {
namespace {

constexpr std::int32_t kLockedTray = 7, kCallerTray = 4;

class MergeTrayLockTest : public testing::DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    std::int32_t tray = kLockedTray;
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"LockTrayData"), REG_BINARY,
                              reinterpret_cast<BYTE*>(&tray), sizeof tray),
              static_cast<DWORD>(ERROR_SUCCESS));
    ItemSetValue(context_, item::zdmLock000InfoBitTray, 1);
  }
};

TEST_F(MergeTrayLockTest, TheLockedTrayHoldsUnderEveryMergeFlag) {
  const struct {
    const char* caller;
    std::uint32_t flags;
  } cases[] = {
      {"document properties", DM_IN_BUFFER | DM_COPY | kMergeDocumentProperties | kMergeDocumentSheets},
      {"document sheet", kMergeDocumentSheets | DM_IN_BUFFER | kMergeInPrompt},
      {"conversion", kMergeConversion | kMergeInBuffer},
      {"form check", kMergeFormCheck | kMergeInBuffer},
      {"capabilities", kMergeCapabilities | kMergeInBuffer},
      {"settings file", kMergeSettingsFile | kMergeInBuffer},
  };
  for (const auto& c : cases) {
    auto in = Own();
    DmSetShort(in.data(), dm::kDefaultSource, kCallerTray);
    DmSetFields(in.data(), DmFields(in.data()) | DM_DEFAULTSOURCE);
    ASSERT_EQ(DevmodeValidateAndMerge(context_, in.data(), c.flags, static_cast<std::uint32_t>(in.size())), 1);
    EXPECT_EQ(DmShort(Working(), dm::kDefaultSource), kLockedTray) << c.caller;
    EXPECT_EQ(Value(item::dmDefaultSource), kLockedTray) << c.caller;
  }
}

// Without an input the working devmode merges into itself: a tray it held before the lock was
// read does not come back.
TEST_F(MergeTrayLockTest, AMergeWithoutAnInputKeepsTheLockedTray) {
  for (std::uint32_t flags : {kMergeConversion | kMergeInBuffer | 0x00080000u | kMergeInPrompt,
                              kMergeConversion | kMergeInBuffer | 0x2u}) {
    DmSetShort(Working(), dm::kDefaultSource, kCallerTray);
    ASSERT_EQ(DevmodeValidateAndMerge(context_, nullptr, flags), 1);
    EXPECT_EQ(DmShort(Working(), dm::kDefaultSource), kLockedTray) << flags;
  }
}

}  // namespace
}  // namespace zema
