// The condition ids the evaluator sends to the option rules, the sheet orientation they rest on,
// and the sample models' exclusions on a context.
#include <cstring>
#include <vector>

#include "context/devmode_sizes.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "rule_fixture.h"

namespace zema {
namespace {

using namespace ::zema::testing;

using testing::Option;

class RuleConditionsTest : public testing::RuleTest {};
ZEMA_RULE_TEST_SUITE(RuleConditionsTest);

TEST_P(RuleConditionsTest, TheSheetOrientationFollowsNupAndTurningDuplexTypes) {
  struct Case {
    const char* what;
    int nup, nup_type, duplex, duplex_type, orientation, landscape;
  } cases[] = {
      {"portrait", 0, 0, 0, 0, 1, 0},
      {"landscape", 0, 0, 0, 0, 2, 1},
      {"unset counts as landscape", 0, 0, 0, 0, 0, 1},
      {"N-up 4 turns a landscape page", 1, 4, 0, 0, 2, 0},
      {"N-up 4 turns a portrait page", 1, 4, 0, 0, 1, 1},
      {"N-up 18 still turns", 1, 18, 0, 0, 1, 1},
      {"N-up type 0 does not turn", 1, 0, 0, 0, 1, 0},
      {"N-up type 19 does not turn", 1, 19, 0, 0, 1, 0},
      {"N-up off: the type is ignored", 0, 4, 0, 0, 1, 0},
      {"duplex type 17 turns", 0, 0, 1, 17, 1, 1},
      {"duplex type 16 does not", 0, 0, 1, 16, 1, 0},
      {"N-up type 19 leaves it to duplex", 1, 19, 1, 17, 2, 0},
  };
  for (const Case& c : cases) {
    Set(56, c.nup);
    Set(92, c.nup_type);
    Set(58, c.duplex);
    Set(94, c.duplex_type);
    Set(7, c.orientation);
    EXPECT_EQ(RuleIsEffectiveLandscape(context_), c.landscape) << c.what;
    EXPECT_EQ(Cond(842), c.landscape) << c.what;
  }
}

TEST_P(RuleConditionsTest, IdsWithoutATestAnswerZeroWhateverTheirBitHolds) {
  // A state in which many tests hold: A4 set portrait in every tray, finishers installed.
  Paper(kA4);
  Source(kTray1);
  for (int source : {int{kTray1}, int{kTray2}, int{kTray3}, int{kTray4}, int{kLct}, 287, 288, 295}) Tray(source, kA4);
  On({10082, 10083, 10058, 10049, 10059, 10060, 10061, 10084, 10102});
  for (int id : {749, 750, 760, 761, 769, 772, 773, 775, 776, 777, 791, 792, 793, 807, 808, 816, 817, 825, 833, 841,
                 854, 857, 870, 871, 872, 873, 888, 889, 890, 891, 900, 937}) {
    Set(id, 1);
    EXPECT_EQ(Cond(id), 0) << id;
  }
  EXPECT_EQ(RuleAlwaysFalse(context_, 1, 2), 0);
  // The same state does answer the tested neighbours.
  EXPECT_EQ(Cond(844), 1);
  EXPECT_EQ(Cond(826), 1);
}

TEST_P(RuleConditionsTest, ConditionsThatShareATestAnswerAlike) {
  const std::pair<int, int> pairs[] = {{847, 852}, {878, 880}, {879, 881}, {884, 885}};
  struct State {
    int tray4_paper, width;
  } states[] = {{kA4, 100}, {kA3, 154772}, {kA4, 154771}};
  for (const State& s : states) {
    Paper(kA4);
    Tray(kTray4, s.tray4_paper);
    for (int item : {342, 346, 939}) Set(item, s.width);
    for (auto [a, b] : pairs) EXPECT_EQ(Cond(a), Cond(b)) << a << " " << b << " width " << s.width;
  }
}

// Every condition but the resolution check leaves the settings as they were.
TEST_P(RuleConditionsTest, OnlyTheResolutionCheckWritesSettings) {
  On({10425});      // the administrator locked the resolution
  Set(10442, 4);    // at 1200 dpi
  Set(14, 600);
  Set(38, 600);
  Paper(kA4);
  const uint32_t size = DevmodeGetWorkSize();
  std::vector<uint8_t> before(context_->working_devmode, context_->working_devmode + size);
  for (int id = kFirstBuiltinCondition; id <= kLastBuiltinCondition; ++id) {
    if (id == 858) continue;
    Cond(id);
    ASSERT_EQ(std::memcmp(before.data(), context_->working_devmode, size), 0) << "condition " << id;
  }
  Cond(858);
  EXPECT_EQ(ItemGetValue(context_, item::zdmDstResolutionW, nullptr), 1200);
  EXPECT_EQ(ItemGetValue(context_, item::dmPrintQuality, nullptr), 1200);
}

// The sample models' rules on a context: the finisher tray, the paper, its tray and the way the
// paper lies there exclude one another.
TEST_P(RuleConditionsTest, TheFinisherTrayTakesOnlyPaperTheFinisherCanServe) {
  const uint16_t finisher = Option("IDS_OUTPUT_PRINTPOST1");
  auto disabled = [&] { return RuleIsOptionDisabled(Node(53), finisher, context_); };
  auto hidden = [&] { return ModelNodeIsHidden(context_, Node(53), finisher); };
  SetUi(10082, 0);
  EXPECT_TRUE(hidden());
  SetUi(10082, 1);
  EXPECT_FALSE(hidden());
  struct Case {
    const char* what;
    int paper, source, tray1, tray1_orientation, sheet_orientation;
    bool disabled;
  } cases[] = {
      {"A4 set portrait in tray 1", kA4, kTray1, kA4, 0, 1, false},
      {"A4 set landscape in tray 1", kA4, kTray1, kA4, 1, 1, false},
      {"A3 set landscape: portrait only", kA3, kTray1, kA3, 1, 1, true},
      {"A3 set portrait", kA3, kTray1, kA3, 0, 2, false},
      {"postcards are no finisher size", 43, kTray1, 43, 0, 1, true},
      {"tray 1 holds other paper", kA4, kTray1, kB5, 0, 1, true},
      {"automatic selection finds it", kA4, kAuto, kA4, 0, 1, false},
  };
  for (const Case& c : cases) {
    Paper(c.paper);
    Source(c.source);
    Tray(kTray1, c.tray1, c.tray1_orientation);
    Set(7, c.sheet_orientation);
    EXPECT_EQ(disabled(), c.disabled) << c.what;
  }
  // Changing the tray's paper while the finisher tray is chosen moves the output back.
  Paper(kA4);
  Source(kTray1);
  Tray(kTray1, kA4);
  SetUi(53, finisher);
  EXPECT_EQ(RuleRunItemTransact(Node(10175), context_), 0);
  EXPECT_EQ(Ui(53), finisher);
  Tray(kTray1, kA5);
  RuleRunItemTransact(Node(10175), context_);
  EXPECT_NE(Ui(53), finisher);
}

TEST_P(RuleConditionsTest, TooLargeAPageForTheHighResolutionExcludesIt) {
  ImageRecord options = ModelGetItemOptions(item::zdmDstResolutionW, context_, nullptr);
  ASSERT_TRUE(options);
  // The model's highest resolution is its last option.
  uint16_t high = 0;
  for (ImageRecord o = options; o; o = o.Follow(0)) high = o.U16(image_option::kOptionId);
  const int dpi = std::string(GetParam()) == "ZEMH4810" ? 1200 : 600;
  Set(227, 3);
  for (int item : {40, 41, 47, 48}) Set(item, 20000);
  Set(38, dpi);
  EXPECT_FALSE(RuleIsOptionDisabled(Node(38), high, context_));
  for (int item : {40, 41, 47, 48}) Set(item, 31000);
  EXPECT_EQ(RuleIsOptionDisabled(Node(38), high, context_), dpi > 600);
}

}  // namespace
}  // namespace zema
