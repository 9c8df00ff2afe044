/*
 * Checks the lookups from the build features module against fixed tables of expected values. The
 * feature and control picture tests need no context, while the caption and model option tests each
 * create one from the template, read or write its work record, and destroy it at the end.
 */
#include <gtest/gtest.h>

#include "context/context_basic.h"
#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "modules/build_features.h"

namespace zema {
namespace {

TEST(BuildFeatures, TheSwitchesOfThisBuild) {
  const int on[] = {7, 11, 14, 16, 17, 20, 22, 23, 24, 31, 32, 33, 35};
  // The range runs past both ends of a 64-bit set, so -1 and 64 to 69 must give 0.
  for (int bit = -1; bit < 70; ++bit) {
    const bool expected = std::find(std::begin(on), std::end(on), bit) != std::end(on);
    EXPECT_EQ(SysIsBuildFeatureOn(bit), expected ? 1 : 0) << bit;
  }
  for (int level = -1; level <= 7; ++level) EXPECT_EQ(IsFeatureLevel(level), level >= 0 && level <= 5) << level;
}

TEST(BuildFeatures, OptionPicturesFollowTheControlsDisabledState) {
  struct Case {
    std::uint16_t control;
    std::uint16_t state;
    int key;
    int picture;
    // Zero is the expected text in every row, even where a picture is found.
    int text;
  } cases[] = {
      {2937, 0, 13137, 7447, 0}, {2937, 0x4, 13137, 7451, 0}, {2937, 0x8, 13140, 7452, 0},
      {2937, 0x3, 13139, 7445, 0}, {2937, 0, 13141, 0, 0},      {2938, 0, 13137, 0, 0},
  };
  for (const auto& c : cases) {
    UiControl control{};
    control.control_id = c.control;
    control.state = c.state;
    EXPECT_EQ(ControlGetOptionPicture(&control, c.key), c.picture) << c.control << " " << c.key << " " << c.state;
    EXPECT_EQ(ControlGetOptionText(&control, c.key), c.text);
  }
  EXPECT_EQ(ControlGetOptionPicture(nullptr, 13137), 0);
}

TEST(BuildFeatures, ButtonCaptionsAreKeptInTheWorkRecord) {
  DriverContext* context = ContextCreateFromTemplate();
  ASSERT_NE(context, nullptr);
  struct Case {
    int control;
    int caption;
  } cases[] = {{2003, 13187}, {2803, 13196}, {2037, 65535}, {3364, 65535}, {2004, 0}};
  for (const auto& c : cases) {
    // Preset to a nonzero value so that control 2004, which expects 0, proves the field is
    // overwritten and not merely left alone.
    context->work->button_caption = 1;
    EXPECT_EQ(ControlSelectButtonCaption(context, c.control), c.caption) << c.control;
    EXPECT_EQ(context->work->button_caption, c.caption) << c.control;
  }
  ControlSelectButtonCaption(context, 2003);
  ControlClearButtonCaption(context);
  EXPECT_EQ(context->work->button_caption, 0);
  ContextDestroyFromTemplate(context);
}

TEST(BuildFeatures, ModelOptionsAreTheBitsOfTheContextsModelEntry) {
  DriverContext* context = ContextCreateFromTemplate();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(ModelHasOption(context, 1), 0);
  context->work->model_option_bits = 0x5;
  EXPECT_EQ(ModelHasOption(context, 1), 1);
  EXPECT_EQ(ModelHasOption(context, 2), 0);
  // The option acts as a mask, not a bit index: 6 & 0x5 is 4, so one shared bit is enough, and the
  // result is still 1.
  EXPECT_EQ(ModelHasOption(context, 6), 1);
  ContextDestroyFromTemplate(context);
}

}  // namespace
}  // namespace zema
