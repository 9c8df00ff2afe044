// The job-type module's part in every library: the separation-sheet cycle that follows the
// copies and the condition that notices fewer copies than the cycle, the automatic output paper
// size, and a combo the rules settled on another value keeping its list at the next refresh.
#include <gtest/gtest.h>

#include "clients/module_services.h"
#include "feature_context.h"
#include "features/job_type/job_type_module.h"
#include "items/item_access.h"
#include "items/item_ids.h"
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

}  // namespace
}  // namespace zema
