// The colour transforms of a device instance: which transforms GDI's request makes for each
// colour-matching setting, what the delete gives back, and pictures whose palettes and rows go
// through the image transform of a known profile (a linear destination, so a mid grey darkens).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../winsim/icm/icc_profiles.h"
#include "../draw/draw_fixture.h"
#include "color/icm_transforms.h"
#include "dlist/records.h"
#include "entry/gr_entries.h"
#include "output/stream_format.h"

namespace zema::gr {
namespace {

using testing::DrawTest;
using testing::Writes;
using winsim::testing::IccGammaProfile;
using winsim::testing::IccProfile;
using winsim::testing::SrgbSpace;

// 128 of the sRGB curve on a linear destination.
constexpr std::uint8_t kMidGreyLinear = 56;

// The fixture switches driver matching on for the device instance and gives it four different
// rendering intents, then calls the driver entries on that instance directly. A test changes
// settings before Create to see which transforms are made, and after it to see how existing ones
// are used.
class IcmTransforms : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    pdev_->color = 2;
    pdev_->machine_color = 1;
    pdev_->color_matching = 1;
    pdev_->icm_type = 1;
    pdev_->intents[0] = LCS_GM_IMAGES;
    pdev_->intents[1] = LCS_GM_BUSINESS;
    pdev_->intents[2] = LCS_GM_GRAPHICS;
    pdev_->intents[3] = LCS_GM_ABS_COLORIMETRIC;
  }
  // The delete has to come before the base teardown because it works on pdev_. It also suits a
  // test that has already deleted its transform: icm_transform is null then, and the entry accepts
  // a null transform.
  void TearDown() override {
    DrvIcmDeleteColorTransform(dhpdev(), pdev_->icm_transform);
    DrawTest::TearDown();
  }
  DHPDEV dhpdev() { return reinterpret_cast<DHPDEV>(pdev_); }
  // The profile is moved into a member so that its bytes outlive the call; they stay in place
  // until the next Create or the end of the test.
  HANDLE Create(std::vector<BYTE> profile) {
    profile_ = std::move(profile);
    LOGCOLORSPACEW space = SrgbSpace();
    return DrvIcmCreateColorTransform(dhpdev(), &space, nullptr, 0, profile_.data(),
                                      static_cast<ULONG>(profile_.size()), nullptr, 0, 0);
  }
  // The one bitmap record of a 2 x 2 picture in `format` (24-bit grey rows of `grey`, or an
  // 8-bit picture with a palette of `grey` entries).
  zema::stream::StreamRecord Picture(std::uint32_t format, std::uint8_t grey) {
    Writes() = {};
    std::vector<std::uint8_t> bits(16, grey), palette(768, grey);
    // The mask drops flags such as kBitmapMatched, so a picture marked as matched by the host
    // still gets the layout of its format.
    const bool deep = (format & kBitmapFormatMask) == 4;
    // Rows are padded to four bytes: two 24-bit pixels take 6 bytes and are stored in 8, two 8-bit
    // pixels are stored in 4. The 16 bytes of bits cover both layouts.
    BitmapSource source{0, 0, 2, 2, 0, 0, 2, 2, format, bits.data(), deep ? 8 : 4, deep ? nullptr : palette.data()};
    EXPECT_NE(DListPutBitmap(pdev_, source), nullptr);
    const auto records = Flushed();
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? zema::stream::StreamRecord{} : records[0];
  }

  std::vector<BYTE> profile_;
};

// GDI gets a transform and the destination profile is opened in all four cases; the settings
// decide only which of the instance's own slots are filled.
TEST_F(IcmTransforms, EachSettingMakesItsTransforms) {
  const struct {
    const char* what;
    std::uint8_t icm_type, adjust_mode;
    std::uint32_t driver_matching_off;
    bool image, text, line, general;
  } cases[] = {
      {"per object", 1, 1, 0, true, true, true, false},
      {"one for all", 1, 0, 0, false, false, false, true},
      {"system matching only", 2, 1, 0, false, false, false, false},
      {"driver matching off", 1, 1, 1, false, false, false, false},
  };
  for (const auto& c : cases) {
    pdev_->icm_type = c.icm_type;
    pdev_->adjust_mode = c.adjust_mode;
    pdev_->hidden2_func29 = c.driver_matching_off;
    const HANDLE given = Create(IccGammaProfile(1.0));
    EXPECT_NE(given, nullptr) << c.what;
    EXPECT_EQ(given, pdev_->icm_transform) << c.what;
    EXPECT_NE(pdev_->icm_dest_profile, nullptr) << c.what;
    EXPECT_EQ(pdev_->intent_transforms[kIcmSlotImage] != nullptr, c.image) << c.what;
    EXPECT_EQ(pdev_->intent_transforms[kIcmSlotText] != nullptr, c.text) << c.what;
    EXPECT_EQ(pdev_->intent_transforms[kIcmSlotLine] != nullptr, c.line) << c.what;
    EXPECT_EQ(pdev_->intent_transforms[kIcmSlotGeneral] != nullptr, c.general) << c.what;
    // The delete gives every one of them back, and the instance keeps none.
    const HANDLE made[] = {pdev_->intent_transforms[0], pdev_->intent_transforms[1], pdev_->intent_transforms[2],
                           pdev_->intent_transforms[3]};
    // The handles are copied before the delete, which clears the fields they are read from.
    const HPROFILE profile = pdev_->icm_dest_profile;
    EXPECT_TRUE(DrvIcmDeleteColorTransform(dhpdev(), given)) << c.what;
    // Deleting a handle a second time must fail, which shows that the entry really released it and
    // did not just forget it.
    EXPECT_FALSE(DeleteColorTransform(given)) << c.what;
    for (HANDLE transform : made) {
      if (transform) {
        EXPECT_FALSE(DeleteColorTransform(transform)) << c.what;
      }
    }
    EXPECT_FALSE(CloseColorProfile(profile)) << c.what;
    for (HANDLE transform : pdev_->intent_transforms) EXPECT_EQ(transform, nullptr) << c.what;
    EXPECT_EQ(pdev_->icm_transform, nullptr) << c.what;
  }
}

// A null transform does not stop the entry from releasing the instance's own transforms and
// profile, and it still reports success.
TEST_F(IcmTransforms, ADeleteWithoutATransformStillGivesBackTheRest) {
  pdev_->adjust_mode = 1;
  const HANDLE given = Create(IccGammaProfile(1.0));
  const HANDLE image = pdev_->intent_transforms[kIcmSlotImage];
  const HPROFILE profile = pdev_->icm_dest_profile;
  EXPECT_TRUE(DrvIcmDeleteColorTransform(dhpdev(), nullptr));
  EXPECT_FALSE(DeleteColorTransform(image));
  EXPECT_FALSE(CloseColorProfile(profile));
  EXPECT_TRUE(DeleteColorTransform(given)) << "GDI's own transform is still its own to delete";
  // The handle was deleted directly just above, so it is cleared here to keep TearDown from
  // passing it to the driver again.
  pdev_->icm_transform = nullptr;
}

TEST_F(IcmTransforms, AProfileThatDoesNotOpenMakesNothing) {
  std::vector<BYTE> broken = IccGammaProfile(1.0);
  // Byte 36 begins the 'acsp' signature of an ICC header; with it damaged the data is no longer
  // accepted as a profile.
  broken[36] = 'x';
  EXPECT_EQ(Create(broken), nullptr);
  EXPECT_EQ(pdev_->icm_dest_profile, nullptr);
  for (HANDLE transform : pdev_->intent_transforms) EXPECT_EQ(transform, nullptr);
  LOGCOLORSPACEW space = SrgbSpace();
  // Cleared first, so that the error checked below can only come from the call with the null
  // device.
  SetLastError(0);
  EXPECT_EQ(DrvIcmCreateColorTransform(nullptr, &space, nullptr, 0, nullptr, 0, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(DrvIcmDeleteColorTransform(nullptr, nullptr));
}

TEST_F(IcmTransforms, PicturesGoThroughTheImageTransform) {
  const std::uint32_t kDeep = 4, kPaletted = 2;
  const struct {
    const char* what;
    std::uint8_t adjust_mode;
    std::uint8_t color_mode;  // of pictures
    std::uint32_t host_matched;
    bool matched;
  } cases[] = {
      {"one transform for all", 0, 0, 0, true},
      {"per object", 1, 0, 0, true},
      {"colour mode none", 0, 0xFF, 0, false},
      {"matched by the host already", 0, 0, kBitmapMatched, false},
  };
  for (const auto& c : cases) {
    pdev_->adjust_mode = c.adjust_mode;
    // Both fields get the same mode, so the case does not depend on which of them the picture path
    // reads.
    pdev_->color_mode = pdev_->color_mode_image = c.color_mode;
    ASSERT_NE(Create(IccGammaProfile(1.0)), nullptr) << c.what;
    const std::uint8_t expected = c.matched ? kMidGreyLinear : 128;
    const auto deep = Picture(kDeep | c.host_matched, 128);
    // The flag says that the colours need no more matching, so it is set after the driver's
    // transform and also for a picture the host matched, whose bytes stay at 128.
    EXPECT_EQ((deep.bytes[3] & 0x08) != 0, c.matched || c.host_matched) << c.what;
    EXPECT_EQ(deep.bytes[56], expected) << c.what;
    // Rows are 8 bytes apart and hold 6 bytes of colour, so 8 + 5 is the last colour byte of the
    // second row.
    EXPECT_EQ(deep.bytes[56 + 8 + 5], expected) << c.what << ": the second row";
    const auto paletted = Picture(kPaletted | c.host_matched, 128);
    EXPECT_EQ((paletted.bytes[3] & 0x08) != 0, c.matched || c.host_matched) << c.what;
    EXPECT_EQ(paletted.bytes[56], expected) << c.what;
    // The palette fills 768 bytes from offset 56, so 56 + 767 = 823 is its last byte and the pixel
    // indices begin at 824.
    EXPECT_EQ(paletted.bytes[56 + 767], expected) << c.what;
    EXPECT_EQ(paletted.bytes[824], 128) << c.what << ": indices are not colours";
    // Released before the next case, whose Create fills the same fields again.
    DrvIcmDeleteColorTransform(dhpdev(), pdev_->icm_transform);
  }
}

TEST_F(IcmTransforms, AFailedTranslationSendsTheColoursAsTheyWere) {
  // A CMYK destination gives transforms that cannot write RGB rows.
  ASSERT_NE(Create(IccProfile("CMYK")), nullptr);
  // Create succeeds here and the failure shows only when rows are translated, so the record must
  // carry the original bytes with the matched flag clear.
  const auto deep = Picture(4, 128);
  EXPECT_EQ(deep.bytes[3] & 0x08, 0);
  EXPECT_EQ(deep.bytes[56], 128);
  // Without the driver's matching, nothing is translated at all.
  DrvIcmDeleteColorTransform(dhpdev(), pdev_->icm_transform);
  ASSERT_NE(Create(IccGammaProfile(1.0)), nullptr);
  // Changed after Create, so transforms are there to be used and it is the colour setting that
  // keeps the palette at 128.
  pdev_->color = 1;
  pdev_->machine_color = 1;
  const auto mono = Picture(2, 128);
  EXPECT_EQ(mono.bytes[3] & 0x08, 0);
  EXPECT_EQ(mono.bytes[56], 128);
}

}  // namespace
}  // namespace zema::gr

namespace zema::gr {
namespace {

// Flag 0x40 selects the text transform and its absence the line transform. A missing text
// transform is not replaced by the line one: the colours stay at 128 and are not marked final.
// Colours that arrive with 0x80 are left alone although both transforms exist.
TEST_F(IcmTransforms, ColoursAndPatternsGoThroughTheTransformOfTheirKind) {
  pdev_->adjust_mode = 1;
  ASSERT_NE(Create(IccGammaProfile(1.0)), nullptr);
  const HTRANSFORM text = pdev_->intent_transforms[kIcmSlotText], line = pdev_->intent_transforms[kIcmSlotLine];
  const struct {
    const char* what;
    std::uint8_t flags;
    bool text_transform, line_transform;
    std::uint8_t colour, final_flag;
  } cases[] = {
      {"text colours", 0x01 | 0x08 | 0x40, true, false, kMidGreyLinear, 0x80},
      {"text colours without a text transform", 0x01 | 0x40, false, true, 128, 0},
      {"line colours", 0x01 | 0x08 | 0x10, false, true, kMidGreyLinear, 0x80},
      {"colours already final", 0x01 | 0x80, true, true, 128, 0x80},
  };
  for (const auto& c : cases) {
    // Emptying a slot only hides the handle; the local copies keep it for the restore after the
    // loop.
    pdev_->intent_transforms[kIcmSlotText] = c.text_transform ? text : nullptr;
    pdev_->intent_transforms[kIcmSlotLine] = c.line_transform ? line : nullptr;
    Writes() = {};
    // All channels are equal, so the check does not depend on their order in the record.
    ASSERT_NE(DListPutColor(pdev_, ColorRecord{c.flags, 0x808080, 0x808080, 0x808080}), nullptr);
    const auto records = Flushed();
    ASSERT_EQ(records.size(), 1u) << c.what;
    EXPECT_EQ(records[0].bytes[2] & 0x80, c.final_flag) << c.what;
    // One colour is always present, and 0x08 and 0x10 add one each: the line case has three
    // colours, which makes 9 bytes to check from offset 4.
    const std::size_t colours = 1 + ((c.flags & 0x08) ? 1 : 0) + ((c.flags & 0x10) ? 1 : 0);
    for (std::size_t i = 0; i < 3 * colours; ++i) EXPECT_EQ(records[0].bytes[4 + i], c.colour) << c.what << " byte " << i;
  }
  // The slots must hold their handles again before the pattern is put and before TearDown, whose
  // delete releases what it finds there.
  pdev_->intent_transforms[kIcmSlotText] = text;
  pdev_->intent_transforms[kIcmSlotLine] = line;

  // A 24-bit pattern: matched into the record, the realized brush keeping its bits.
  std::vector<std::uint8_t> brush(sizeof(BrushState) + 32 * 32 * 3, 128);
  // The header lies at the front of the buffer with the 32 x 32 x 3 = 3072 pattern bytes straight
  // after it; filling it in leaves those bytes at 128.
  auto* head = reinterpret_cast<BrushState*>(brush.data());
  *head = BrushState{3, 0, 0, 0, 0xFFFFFF, 24, 32, 0};
  // With host_icm set the pattern counts as matched already and its bytes go out unchanged; flag
  // 0x40 is expected either way.
  for (std::uint32_t host : {0u, 1u}) {
    head->host_icm = host;
    Writes() = {};
    ASSERT_NE(DListPutPattern(pdev_, head), nullptr);
    const auto records = Flushed();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].bytes[1] & 0x40, 0x40) << host;
    EXPECT_EQ(records[0].bytes[6], host ? 128 : kMidGreyLinear) << host;
    // The pattern starts at offset 6, so 6 + 3071 is the last of its 3072 bytes and shows that the
    // whole pattern was translated, not just its first row.
    EXPECT_EQ(records[0].bytes[6 + 3071], host ? 128 : kMidGreyLinear) << host;
    EXPECT_EQ(brush.back(), 128) << "the brush keeps its own bits";
  }
}

}  // namespace
}  // namespace zema::gr
