// Paper sources: which tray holds which paper in which orientation, automatic selection, the
// manual and multi trays, custom sizes and the side trays.
#include "rule_fixture.h"

namespace zema {
namespace {

using namespace ::zema::testing;

class RuleTraysTest : public testing::RuleTest {};
ZEMA_RULE_TEST_SUITE(RuleTraysTest);

// The flags column is a pair of bits: 1 for portrait, 2 for landscape, 0 when the tray cannot feed
// the size. Tray 2 with A4 set landscape therefore refuses orientation 0, accepts orientation 1
// and yields 2.
TEST_P(RuleTraysTest, CassettesAndFixedTraysHoldTheirPaperInTheirOrientation) {
  struct Case {
    const char* what;
    int model, source, paper, orientation, size;
    bool holds_portrait, holds_landscape, has;
    int flags;
  } cases[] = {
      {"tray 1, A4 set portrait", 65, kTray1, kA4, 0, kA4, true, false, true, 1},
      {"tray 2, A4 set landscape", 65, kTray2, kA4, 1, kA4, false, true, true, 2},
      {"tray 1 holds B5", 65, kTray1, kB5, 0, kA4, false, false, false, 0},
      {"model 162: a custom size in any custom slot", 162, kTray1, 385, 0, 448, true, false, true, 1},
      {"model 162: 256 is no custom slot", 162, kTray1, kCustom, 0, 448, false, false, false, 0},
      {"model 144 matches custom sizes exactly", 144, kTray1, 385, 0, 448, false, false, false, 0},
      {"model 165 takes any slot too", 165, kTray4, 449, 1, kCustom, false, true, true, 2},
      {"large-capacity tray, exact only", 162, kLct, 385, 0, 448, false, false, false, 0},
      {"roll 1", 65, 287, 529, 0, 529, true, false, true, 1},
      {"cut tray", 65, 295, kA3, 1, kA3, false, true, true, 2},
      {"source 286 answers nothing as the main tray", 65, 286, kA4, 0, kA4, false, false, false, 0},
  };
  for (const Case& c : cases) {
    Model(c.model);
    Tray(c.source, c.paper, c.orientation);
    // RuleTrayFeedFlags takes a size but no source, so the tray under test must also be made the
    // main source before it is asked.
    Source(c.source);
    EXPECT_EQ(RuleTrayHolds(context_, c.source, c.size, 0), c.holds_portrait) << c.what;
    EXPECT_EQ(RuleTrayHolds(context_, c.source, c.size, 1), c.holds_landscape) << c.what;
    EXPECT_EQ(RuleTrayHasSize(context_, c.source, c.size), c.has) << c.what;
    EXPECT_EQ(RuleTrayFeedFlags(context_, c.size), c.flags) << c.what;
    // Paper 0 empties the tray again, so that no later row is answered by paper left over from
    // this one.
    Tray(c.source, 0);
  }
}

TEST_P(RuleTraysTest, AutomaticSelectionSkipsLockedTraysAndJoinsOrientations) {
  Source(kAuto);
  Tray(kTray1, kA4, 1);
  Tray(kTray2, kA4, 0);
  // Tray 1 adds landscape (2) and tray 2 adds portrait (1), which join to 3.
  EXPECT_EQ(RuleTrayFeedFlags(context_, kA4), 3);
  EXPECT_TRUE(RuleTrayHolds(context_, kAuto, kA4, 0));
  // The fourth argument locks the tray. Tray 2 was the one with portrait A4, so the flags drop
  // from 3 to 2 and orientation 0 is no longer held.
  Tray(kTray2, kA4, 0, 1);
  EXPECT_EQ(RuleTrayFeedFlags(context_, kA4), 2);
  EXPECT_FALSE(RuleTrayHolds(context_, kAuto, kA4, 0));
  Tray(kTray1, kA4, 1, 1);
  EXPECT_EQ(RuleTrayFeedFlags(context_, kA4), 0);
  EXPECT_FALSE(RuleTrayHasSize(context_, kAuto, kA4));
  // The large-capacity, multi and manual trays join only when installed (or on manual-tray models).
  struct Case {
    const char* what;
    int model, source, option;
    bool has;
  } cases[] = {
      // (outside models 144 and 150 the fifth tray reads the large-capacity tray's items)
      {"large capacity not installed", 144, kLct, 0, false},
      {"large capacity installed", 144, kLct, 10018, true},
      {"multi tray not installed", 65, -4, 0, false},
      {"multi tray installed", 65, -4, 10022, true},
      {"manual tray not installed", 65, kManual, 0, false},
      {"manual tray installed", 65, kManual, 10021, true},
      {"manual-tray model", 149, kManual, 0, true},
      {"the cut tray always", 65, 295, 0, true},
  };
  // The question goes to kAuto and not to the row's own source. Trays 1 and 2 still hold A4, so a
  // hit for B4 has to come from the tray loaded here. The three options are cleared first because
  // an earlier row may have switched one on.
  for (const Case& c : cases) {
    Model(c.model);
    On({10018, 10021, 10022}, 0);
    if (c.option) On({c.option});
    Tray(c.source, kB4);
    EXPECT_EQ(RuleTrayHasSize(context_, kAuto, kB4), c.has) << c.what;
    Tray(c.source, 0);
  }
}

// The two trays hold the same size in opposite orientations, so the orientation that answers tells
// which tray stood behind the source: landscape for the manual tray, portrait for the multi tray.
TEST_P(RuleTraysTest, TheManualSourceIsTheManualOrTheMultiTray) {
  Tray(kManual, kA4, 1);
  Tray(-4, kA4, 0);
  // The multi tray stays installed for all three rows, so the last row also shows that an
  // installed manual tray goes before it.
  On({10022});
  struct Case {
    const char* what;
    int model, manual_option;
    bool portrait, landscape;
  } cases[] = {
      {"manual-tray model: the manual tray", 149, 0, false, true},
      {"multi tray without the manual option", 65, 0, true, false},
      {"manual option installed", 65, 1, false, true},
  };
  Source(kManual);
  for (const Case& c : cases) {
    Model(c.model);
    Set(10021, c.manual_option);
    EXPECT_EQ(RuleTrayHolds(context_, kManual, kA4, 0), c.portrait) << c.what;
    EXPECT_EQ(RuleTrayHolds(context_, kManual, kA4, 1), c.landscape) << c.what;
    EXPECT_EQ(RuleTrayFeedFlags(context_, kA4), c.portrait ? 1 : 2) << c.what;
  }
  // Model 165 matches a custom size against any custom slot of the manual tray, either way round.
  Model(165);
  // Slot 449 is loaded landscape, yet both orientations of kCustom must be held.
  Tray(kManual, 449, 1);
  EXPECT_TRUE(RuleTrayHolds(context_, kManual, kCustom, 0));
  EXPECT_TRUE(RuleTrayHolds(context_, kManual, kCustom, 1));
  EXPECT_TRUE(RuleTrayHasSize(context_, kManual, kCustom));
  // Without manual and multi trays source 4 holds nothing and gives no paper.
  Model(65);
  On({10021, 10022}, 0);
  EXPECT_FALSE(RuleTrayHasSize(context_, kManual, 449));
  // The outputs start at -1, a value the checks below expect to find again when there is no tray
  // to report.
  int16_t paper = -1;
  int32_t orientation = -1;
  RuleTrayGetPaper(context_, kManual, &paper, &orientation);
  EXPECT_EQ(paper, -1);
  EXPECT_EQ(orientation, -1);
}

// Each pair joins a condition to the tray it asks about; 847 and 852 both ask about tray 4. The
// trays are loaded locked, since a lock does not make these conditions fail.
TEST_P(RuleTraysTest, ConditionsForFixedSourcesAskForTheCurrentSizeLockedOrNot) {
  const std::pair<int, int> conditions[] = {{844, kTray1}, {845, kTray2}, {846, kTray3}, {847, kTray4},
                                            {852, kTray4}, {848, kLct},   {853, 261},    {855, 262},
                                            {856, 263},    {770, 287},    {771, 288},    {774, 295}};
  Paper(kA3);
  for (auto [id, source] : conditions) {
    EXPECT_EQ(Cond(id), 0) << id;
    Tray(source, kA3, 1, 1);
    EXPECT_EQ(Cond(id), 1) << id;
    // Without emptying the tray, 852 would already find A3 in tray 4 from the 847 pass and fail
    // its check for 0.
    Tray(source, 0);
  }
  Tray(kTray1, kA3, 0, 1);
  EXPECT_EQ(Cond(843), 0);  // automatic selection leaves a locked tray out
  Tray(kTray1, kA3, 0, 0);
  EXPECT_EQ(Cond(843), 1);
}

TEST_P(RuleTraysTest, SideTraysMatchWhenTheMainTrayHoldsTheirPaperTheSameWay) {
  struct Case {
    const char* what;
    int model, main_source, side;
    bool matches;
  } cases[] = {
      {"cover tray 2 holds the main tray's paper", 65, kTray1, kTray2, true},
      {"cover tray 3 holds other paper", 65, kTray1, kTray3, false},
      {"automatic main tray reads as tray 1", 65, kAuto, kTray2, true},
      {"a model that keeps automatic selection", 144, kAuto, kTray3, true},
      {"side tray 0", 65, kTray1, 0, false},
      {"side tray 5", 65, kTray1, 5, false},
      {"side tray 286 supplies its paper", 65, kTray1, 286, true},
  };
  // Trays 1, 2 and 286 agree in size and orientation, and tray 3 differs in size. Side tray 3 thus
  // fails against tray 1 but matches where automatic selection may find its A5.
  Tray(kTray1, kA4, 0);
  Tray(kTray2, kA4, 0);
  Tray(kTray3, kA5, 0);
  Tray(286, kA4, 0);
  for (const Case& c : cases) {
    Model(c.model);
    Source(c.main_source);
    // The five side tray items get the same value, so the five conditions must all give the row's
    // answer.
    for (int item : {125, 123, 127, 1026, 410}) Set(item, c.side);
    for (int id : {859, 860, 861, 862, 863}) EXPECT_EQ(Cond(id), c.matches) << c.what << " " << id;
  }
  // On a model that keeps automatic selection, tray 3's A5 is found in tray 3 itself.
  Model(144);
  Source(kAuto);
  Set(125, kTray3);
  EXPECT_EQ(Cond(859), 1);
  // Nothing but the model changes here. Automatic selection now reads as tray 1, whose A4 is not
  // the A5 of tray 3, and the answer turns from 1 to 0.
  Model(65);
  EXPECT_EQ(Cond(859), 0);
}

}  // namespace
}  // namespace zema
