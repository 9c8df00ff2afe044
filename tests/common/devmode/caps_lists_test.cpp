#include "devmode/caps_lists.h"

#include <functional>

#include "devmode/paper_items.h"
#include "devmode_fixture.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "storage/user_lists.h"
#include "winsim/printer_ui.h"

namespace zema {
namespace {

using testing::DevmodeTest;

constexpr std::uint8_t kGuard = 0xCD;

// The two-call protocol of one list: the count without a buffer, then exactly that many
// elements of `element` bytes written into a buffer of that count, and nothing past it.
void ExpectTwoCalls(const char* what, int element, const std::function<int(void*)>& list) {
  const int count = list(nullptr);
  ASSERT_GT(count, 0) << what;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(count + 1) * element, kGuard);
  EXPECT_EQ(list(buffer.data()), count) << what;
  for (int i = 0; i < element; ++i)
    EXPECT_EQ(buffer[static_cast<std::size_t>(count) * element + i], kGuard) << what << " wrote past its count";
}

TEST_F(DevmodeTest, EachListAnswersTheSameCountWithAndWithoutABuffer) {
  ExpectTwoCalls("bins", 2, [&](void* b) { return DevmodeCapsBins(context_, static_cast<std::uint16_t*>(b)); });
  ExpectTwoCalls("bin names", 2 * 24,
                 [&](void* b) { return DevmodeCapsBinNames(context_, static_cast<char16_t*>(b), 24); });
  ExpectTwoCalls("paper names", 2 * 64,
                 [&](void* b) { return DevmodeCapsPaperNames(context_, static_cast<char16_t*>(b), 64); });
  ExpectTwoCalls("paper sizes", 8, [&](void* b) { return DevmodeCapsPaperSizes(context_, static_cast<std::int32_t*>(b)); });
  ExpectTwoCalls("resolutions", 8, [&](void* b) { return DevmodeCapsResolutions(context_, static_cast<std::int32_t*>(b)); });
  for (CoreVariant variant : {CoreVariant::Exc}) {
    SetCoreVariant(variant);
    ExpectTwoCalls("resolution codes", 4,
                   [&](void* b) { return DevmodeCapsResolutions(context_, static_cast<std::int32_t*>(b)); });
  }
  SetCoreVariant(CoreVariant::Ui);
}

TEST_F(DevmodeTest, BinsArePaperSourceCodesAndPaperSizesTheModelsTenthsOfAMillimetre) {
  const int bins = DevmodeCapsBins(context_, nullptr);
  std::vector<std::uint16_t> codes(bins);
  DevmodeCapsBins(context_, codes.data());
  EXPECT_EQ(codes.front(), DMBIN_AUTO);
  const int papers = DevmodeCapsPaperSizes(context_, nullptr);
  std::vector<std::int32_t> sizes(2 * papers);
  DevmodeCapsPaperSizes(context_, sizes.data());
  bool a4 = false;
  for (int i = 0; i < papers; ++i) a4 |= sizes[2 * i] == 2100 && sizes[2 * i + 1] == 2970;
  EXPECT_TRUE(a4);
}

TEST_F(DevmodeTest, ExtentsPackLengthOverWidthWithoutCuttingALength) {
  std::uint16_t pair[2] = {};
  EXPECT_EQ(DevmodeCapsExtent(context_, pair, DC_MINEXTENT), (2570u << 16) | 2100u);
  EXPECT_EQ(pair[0], 2100);
  EXPECT_EQ(pair[1], 2570);
  // 150000 tenths of a millimetre do not fit 16 bits: the largest length is answered, not 150000's low bits.
  const std::uint32_t max = DevmodeCapsExtent(context_, pair, DC_MAXEXTENT);
  EXPECT_EQ(pair[0], 9144);
  EXPECT_EQ(pair[1], 0x7FFF);
  EXPECT_EQ(max, (0x7FFFu << 16) | 9144u);
  EXPECT_EQ(ModelGetLandscapeAngle(context_), 90);
}

TEST(DevmodeCaps, ColourDeviceFollowsTheMachineAndTheColourLock) {
  std::vector<std::uint8_t> d(1236, 0);
  WriteU16(d.data(), dm::kSize, 220);
  WriteU16(d.data(), dm::kDriverExtra, 1016);
  d[810] = 1;
  DmSetShort(d.data(), dm::kColor, 1);
  EXPECT_EQ(DevmodeCapsIsColorDevice(1, d.data()), 0);
  EXPECT_EQ(DevmodeCapsIsColorDevice(0, d.data()), 1);
  EXPECT_EQ(DevmodeCapsIsColorDevice(-1, d.data()), 1);
  d[810] = 0;
  EXPECT_EQ(DevmodeCapsIsColorDevice(0, d.data()), 0);
  // A devmode too short to hold the machine type answers monochrome without reading past it.
  WriteU16(d.data(), dm::kDriverExtra, 16);
  d[810] = 1;
  EXPECT_EQ(DevmodeCapsIsColorDevice(0, d.data()), 0);
}

TEST_F(DevmodeTest, ACustomSlotBeyondTheLongPaperLimitLeavesThePublicSizeEmpty) {
  const struct {
    std::int32_t length;
    bool long_paper;
  } cases[] = {{156000, true}, {kLongPaperLimit, false}};
  // Paper 384 is the first named custom size: its slot, once the slots are loaded.
  UserListLoadFreeSizes(context_);
  for (const auto& c : cases) {
    context_->work->free_sizes[0].width = 9920;
    context_->work->free_sizes[0].length = c.length;
    DmSetShort(Working(), dm::kOrientation, 1);
    DevmodeSetPaperItems(384, item::dmPaperSize, context_, Working());
    EXPECT_EQ(Value(item::zdmFuncSelectFreeShortOver), c.long_paper ? 1 : 0) << c.length;
    EXPECT_EQ(DmShort(Working(), dm::kPaperLength) == 0, c.long_paper) << c.length;
    EXPECT_EQ((DmFields(Working()) & (DM_PAPERLENGTH | DM_PAPERWIDTH)) == 0, c.long_paper) << c.length;
    EXPECT_EQ(Value(item::zdmSrcPaperLengthDot),
              static_cast<std::int32_t>(DevmodeStoredToDots(c.length, Value(item::zdmDstResolutionW))))
        << c.length;
  }
}

// A devmode's own custom size is laid out at the resolution item, which the merge holds to a
// resolution the model has, whatever dmPrintQuality asked (0 or DMRES_HIGH gave a page of 0 x 0
// dots). The size is the devmode's own, also past the custom-size limits the dialogs keep to: the
// size an application asks for is the job's page.
TEST_F(DevmodeTest, ADevmodesCustomSizeIsLaidOutAtTheResolutionItem) {
  const struct {
    const char* what;
    std::int16_t quality;
    std::int32_t resolution;
    std::int16_t length, width;  // 0.1 mm
  } cases[] = {
      {"quality 0", 0, 600, 2970, 2100},
      {"DMRES_HIGH", -4, 600, 2970, 2100},
      {"quality 7", 7, 600, 2970, 2100},
      {"quality 600, resolution item 300", 600, 300, 2970, 2100},
      {"narrower than the limits", 600, 600, 2600, 1500},
      {"32767 x 32767", 600, 600, 32767, 32767},
      {"0.1 x 0.1 mm", 600, 600, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DmSetShort(Working(), dm::kPrintQuality, c.quality);
    DmSetShort(Working(), dm::kPaperLength, c.length);
    DmSetShort(Working(), dm::kPaperWidth, c.width);
    ItemSetValue(context_, item::zdmDstResolutionW, c.resolution);
    DevmodeSetCustomPaperItems(Working(), context_);
    const auto r = static_cast<std::uint32_t>(c.resolution);
    EXPECT_EQ(static_cast<std::uint32_t>(Value(item::zdmSrcPaperLengthDot)),
              ItemUserUnitsToDots(kUnitsMetric, static_cast<std::uint32_t>(c.length), r));
    EXPECT_EQ(static_cast<std::uint32_t>(Value(item::zdmSrcPaperWidthDot)),
              ItemUserUnitsToDots(kUnitsMetric, static_cast<std::uint32_t>(c.width), r));
  }
}

// Where the page items hold the input custom size to the limits, its settings take the held size
// the public fields show, so that the result merged again keeps them.
TEST_F(DevmodeTest, AnInputCustomSizeHeldToTheLimitsIsHeldInItsSettings) {
  std::int32_t low = 0, high = 0;
  ASSERT_TRUE(ItemGetCustomSizeLimits(context_, item::wdmFreeSizeWidth, &low, &high));
  const struct {
    const char* what;
    std::int32_t width;  // 1/1200 inch
    bool held;
  } cases[] = {
      {"narrower than the limits", ItemSetUserUnits(context_, 0, low) / 2, true},
      {"within the limits", ItemSetUserUnits(context_, 0, low), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t length = 14030;  // 297 mm
    ItemSetValue(context_, item::zdmPaperFreeSizeWidth, c.width);
    ItemSetValue(context_, item::zdmPaperFreeSizeLength, length);
    DevmodeSetPaperItems(256, item::dmPaperSize, context_, Working());
    const std::int32_t width = Value(item::zdmPaperFreeSizeWidth);
    EXPECT_EQ(width, c.held ? ItemSetUserUnits(context_, 0, low) : c.width);
    EXPECT_EQ(Value(item::zdmPaperFreeSizeLength), length);
    EXPECT_EQ(DmShort(Working(), dm::kPaperWidth),
              static_cast<std::int32_t>(ItemDotsToUserUnits(kUnitsMetric, static_cast<std::uint32_t>(width), 1200)));
  }
}

TEST_F(DevmodeTest, AnUnknownStandardPaperLeavesThePageItemsButClearsTheLongPaperState) {
  ItemSetValue(context_, item::zdmFuncSelectFreeShortOver, 1);
  const std::int32_t before = Value(item::zdmSrcPaperLengthDot);
  const std::uint32_t fields = DmFields(Working());
  DevmodeSetPaperItems(999, item::dmPaperSize, context_, Working());
  EXPECT_EQ(Value(item::zdmSrcPaperLengthDot), before);
  EXPECT_EQ(DmFields(Working()), fields);
  EXPECT_EQ(Value(item::zdmFuncSelectFreeShortOver), 0);
  EXPECT_EQ(DevmodeCustomSizeTray(context_, 9, 0), 0);
  EXPECT_EQ(DevmodeCustomSizeTray(context_, 9, 1), 0);
}

TEST_F(DevmodeTest, SameAsPaperCopiesACustomSourcePageExactly) {
  ItemSetValue(context_, item::zdmPaperFreeSizeWidth, 20000);
  ItemSetValue(context_, item::zdmPaperFreeSizeLength, 30000);
  DmSetShort(Working(), dm::kPaperSize, 384);
  DevmodeSetPaperItems(384, item::dmPaperSize, context_, Working());
  ItemSetValue(context_, item::zdmDstResolutionH, 300);
  DevmodeSetOutputPaperItems(1024, item::zdmOutPaperSize, context_, Working());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Value(47 + i), Value(40 + i)) << i;
}

}  // namespace
}  // namespace zema
