// The job-type module's part in every library: the separation-sheet cycle that follows the
// copies and the condition that notices fewer copies than the cycle, the automatic output paper
// size, a combo the rules settled on another value keeping its list at the next refresh, a
// refused resolution of a merged devmode falling back to the model's default, and the colour
// matching that a cancelled sub-dialog puts back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "clients/module_services.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/public_fields.h"
#include "devmode/public_layout.h"
#include "features/colour/colour_module.h"
#include "feature_context.h"
#include "features/job_type/job_type_module.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "modules/module_registry.h"
#include "tables/model_tables.h"

namespace zema {
namespace {

using namespace zema::item;

class JobTypeTest : public testing::FeatureContextTest {};

TEST_F(JobTypeTest, TheSeparationCycleFollowsTheCopies) {
  const struct {
    int copies;
    int cycle;
    int fewer_copies;
    int cycle_after;
  } rows[] = {{3, 5, 1, 3}, {5, 3, 0, 5}, {4, 4, 0, 4}, {0, 2, 1, 2}};
  for (const auto& row : rows) {
    ItemSetValue(context_, dmCopies, row.copies);
    ItemSetValue(context_, zdmSeparationSheetCycle, row.cycle);
    EXPECT_EQ(JobTypeEvalCondition(context_, 1491), row.fewer_copies) << row.copies << "/" << row.cycle;
    EXPECT_EQ(JobTypeActionNoUi(context_, kActionCopiesToSeparationCycle, nullptr), 1);
    EXPECT_EQ(ItemGetValue(context_, zdmSeparationSheetCycle, nullptr), row.cycle_after) << row.copies;
  }
  EXPECT_EQ(JobTypeActionNoUi(context_, 902, nullptr), 0);
}

TEST_F(JobTypeTest, TheAutomaticOutputSizeFollowsTheFitType) {
  const struct {
    int fit;
    std::int64_t answer;
  } rows[] = {{2, 1}, {4, 1}, {1, 2}, {0, 2}};
  for (const auto& row : rows) {
    ItemSetValue(context_, zdmPaperFitType, row.fit);
    ModuleAutoPaperSizeEvent query{0};
    EXPECT_EQ(JobTypeEvent(context_, kEventAutoPaperSize, &query, nullptr), 1);
    EXPECT_EQ(query.answer, row.answer) << row.fit;
  }
}

TEST_F(JobTypeTest, ACombosSettledValueKeepsItsListAtTheNextRefresh) {
  UiControl combo{};
  combo.flags2 = 1;
  EXPECT_EQ(JobTypeEvent(context_, 67, &combo, nullptr), 1);
  EXPECT_EQ(combo.flags2, 3u);
}

// A resolution the model does not offer, asked for by an application's devmode, is not kept:
// the merge takes the model's default.
TEST_F(JobTypeTest, ARefusedResolutionFallsBackToTheDefault) {
  ASSERT_NE(ItemFind(context_, zdmDstResolutionW), nullptr) << "the sample offers the resolution choice";
  std::vector<std::uint8_t> working(DevmodeGetSize(), 0), input(DevmodeGetSize(), 0);
  DmSetShort(input.data(), dm::kPrintQuality, 333);
  DevmodeMergePrintQuality(working.data(), input.data(), context_);
  EXPECT_NE(DmShort(working.data(), dm::kPrintQuality), 333);
  ResolutionChoiceEvent choice{working.data(), 38, 333};
  EXPECT_EQ(JobTypeEvent(context_, kEventResolutionChoice, &choice, nullptr), 1);
  EXPECT_EQ(choice.value, ItemUiToValue(context_, ItemFind(context_, 38), ModelGetItemDefault(38, context_)));
}

// A sub-dialog of a page that keeps colour matching: Cancel brings back the kept values and drops
// the backup; OK drops it; a page without the mark leaves the values and the backup alone.
TEST_F(JobTypeTest, ACancelledSubDialogPutsTheColourMatchingBack) {
  ASSERT_NE(context_->work, nullptr);
  const struct {
    const char* what;
    std::uint16_t page_flags;
    int event;
    int restored;
    std::uint8_t flags_after;
  } rows[] = {
      {"cancelled", 0x20, kEventSubDialogCancelled, 1, 0},
      {"accepted", 0x20, kEventSubDialogAccepted, 0, 0},
      {"page without the mark", 0, kEventSubDialogCancelled, 0, 0x5},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    for (int item : kColorMatchingItems) ItemSetValue(context_, item, 0);
    context_->work->kept_color_matching[0] = 1;
    context_->work->kept_color_matching[2] = 2;
    context_->work->kept_color_flags = 0x5;  // general settings and line art
    UiPage page{};
    page.page_id = 1006;
    page.flags = row.page_flags;
    EXPECT_GT(ModuleBroadcastEvent(context_, row.event, &page), 0);
    EXPECT_EQ(ItemGetValue(context_, zdmColorMatchingMode, nullptr), row.restored ? 1 : 0);
    EXPECT_EQ(ItemGetValue(context_, wdmColorMatchingText, nullptr), 0) << "its bit was not kept";
    EXPECT_EQ(ItemGetValue(context_, wdmColorMatchingLine, nullptr), row.restored ? 2 : 0);
    EXPECT_EQ(context_->work->kept_color_flags, row.flags_after);
  }
}

}  // namespace
}  // namespace zema
