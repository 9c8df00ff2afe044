// Per-model rules: paper classes and the trays that serve them, rolls, the cut tray and the
// folder of the wide-format models, and the custom-size limits.
#include "rule_fixture.h"

namespace zema {
namespace {

using namespace ::zema::testing;

// Checks the answers that depend on the machine or model: paper classes, the trays that serve
// them, rolls, the cut tray, folding and custom-size limits. Each test walks a table, writes a
// case's items through the fixture's helpers and then reads conditions through Cond. Items keep
// their values between the cases of a test, so a case rewrites or restores what it changes.
class RuleModelsTest : public testing::RuleTest {
 protected:
  void Machine(int id) { Set(35, id); }
};
ZEMA_RULE_TEST_SUITE(RuleModelsTest);

TEST_P(RuleModelsTest, PaperClassesByMachine) {
  struct Case {
    int machine, size, paper_class;
  } cases[] = {
      {144, kA3, 1},      {144, kA4, 2},   {144, kLetter, 2}, {144, kB5, 3},     {144, 390, 3},
      {144, kA3Wide, 0},  {162, kA3Wide, 1}, {162, kA4, 2},  {173, kStatement, 3}, {158, kLedger, 1},
      {100, kA3, 0},      {144, kA2, 0},
  };
  for (const Case& c : cases) {
    Machine(c.machine);
    EXPECT_EQ(RuleGetPaperClass(context_, c.size), c.paper_class) << c.machine << " " << c.size;
    // RuleGetPaperClass takes the size as an argument, but a condition takes only its id, so item
    // 46 must hold the size first. A4 on machine 144 is class 2: 866 answers 1, 865 and 867 answer
    // 0. With class 0 all three answer 0.
    Paper(c.size);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(Cond(864 + k), c.paper_class == k) << c.machine << " " << c.size;
  }
}

// Only tray 2 varies here. On machine 144, A3 lying portrait answers 869 for a portrait sheet and
// 868 for a landscape one, while A4 on a portrait sheet answers 869 from A4 itself but 868 from
// B4.
TEST_P(RuleModelsTest, APaperClassFitsWhenATrayOfTheModelServesIt) {
  struct Case {
    const char* what;
    int machine, size, sheet_orientation;
    int tray2_paper, tray2_orientation;
    int fits_landscape, fits_portrait;  // conditions 868 and 869
  } cases[] = {
      {"no table", 100, kA3, 1, kA3, 0, 0, 0},
      {"class 1 held, portrait sheet", 144, kA3, 1, kA3, 0, 0, 1},
      {"class 1 held, landscape sheet", 144, kA3, 2, kA3, 0, 1, 0},
      {"class 1 lying landscape", 144, kA3, 1, kA3, 1, 0, 0},
      {"class 2 on a portrait sheet wants any class-1 paper", 144, kA4, 1, kB4, 0, 1, 0},
      {"class 2 held itself", 144, kA4, 1, kA4, 0, 0, 1},
      {"class 3 with class-2 paper", 158, kB5, 1, kLetter, 0, 1, 1},
      {"class 3 with nothing", 158, kB5, 1, kA5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Machine(c.machine);
    Paper(c.size);
    // Item 7 counts from 1, portrait 1 and landscape 2, while the tray orientation counts from 0.
    Set(7, c.sheet_orientation);
    Tray(kTray2, c.tray2_paper, c.tray2_orientation);
    EXPECT_EQ(Cond(868), c.fits_landscape) << c.what;
    EXPECT_EQ(Cond(869), c.fits_portrait) << c.what;
  }
}

TEST_P(RuleModelsTest, AManualTrayInUseLetsNoClassFit) {
  Machine(144);
  Paper(kA3);
  Set(7, 1);
  Tray(kTray2, kA3, 0);
  Source(kTray1);
  // The fit has to hold before a manual tray comes in, or the zeros expected below would prove
  // nothing.
  ASSERT_EQ(Cond(869), 1);
  struct Case {
    const char* what;
    int tray_item, function_item;
  } cases[] = {
      {"main source", 13, 0},          {"cover", 125, 65},         {"mark sheet", 123, 64},
      {"back cover", 127, 66},         {"reverse cover", 410, 70}, {"chapter tray", 1026, 69},
      {"chapter use tray 5", 1029, 69},
  };
  for (const Case& c : cases) {
    Set(c.tray_item, kManual);
    if (c.function_item) {
      // A manual tray chosen for a function counts only once that function is on; the main source
      // has no such switch.
      EXPECT_EQ(Cond(869), 1) << c.what << ": the function is off";
      Set(c.function_item, 1);
    }
    EXPECT_EQ(Cond(869), 0) << c.what;
    EXPECT_EQ(Cond(868), 0) << c.what;
    // The class must fit again after each case, or the next one would fail its check with the
    // function off.
    Set(c.tray_item, c.tray_item == 13 ? kTray1 : 0);
    if (c.function_item) Set(c.function_item, 0);
  }
}

TEST_P(RuleModelsTest, RollsAndTheCutTraySupplyTheirSizes) {
  struct Case {
    const char* what;
    int source, tray_paper, size;
    bool supplies;
  } cases[] = {
      {"roll A2 gives A2", 287, 529, kA2, true},
      {"roll A2 gives A3", 288, 529, kA3, true},
      {"roll A2 gives no A4", 287, 529, kA4, false},
      {"a roll takes any custom size", 287, 529, 448, true},
      {"but not slot 449", 287, 529, 449, false},
      {"cut tray holding a custom slot cuts A3", 295, 449, kA3, true},
      {"cut tray holding a custom slot, custom size", 295, 449, 385, true},
      {"cut tray: A2 is no cut size", 295, 449, kA2, false},
      {"cut tray holding A4", 295, kA4, kA4, true},
      {"empty cut tray, custom size", 295, 0, kCustom, false},
      {"any other source", kTray1, 0, kA2, true},
  };
  for (const Case& c : cases) {
    Source(c.source);
    Tray(c.source, c.tray_paper);
    Paper(c.size);
    // Items 8 and 46 hold the same size here, so the three conditions must agree; the lines after
    // the loop tell 767 and 768 apart.
    Set(8, c.size);
    EXPECT_EQ(Cond(766), c.supplies) << c.what;
    EXPECT_EQ(Cond(767), c.supplies) << c.what;
    EXPECT_EQ(Cond(768), c.supplies) << c.what;
  }
  // 767 and 768 read their own items.
  Source(287);
  Tray(287, 527);
  Set(8, kA3);
  Set(46, kA4);
  EXPECT_EQ(Cond(767), 1);
  EXPECT_EQ(Cond(768), 0);
}

TEST_P(RuleModelsTest, CuttingAndFolding) {
  struct Cut {
    int tray, roll, size;
    bool cuts;
  } cuts[] = {
      {287, 527, kA3, true}, {287, 527, kA4, true}, {287, 527, kB4, false}, {287, 527, 393, true},
      {288, 528, kB4, true}, {288, 449, 448, true}, {288, 530, 448, false}, {295, 0, kA4, false},
  };
  const std::pair<int, int> condition_of[] = {{287, 805}, {288, 806}, {295, 809}};
  for (const Cut& c : cuts) {
    // The cut tray gets A3 whatever its roll column says, and A4 is not cut from it.
    Tray(c.tray, c.tray == 295 ? kA3 : c.roll);
    Paper(c.size);
    int id = 0;
    for (auto [tray, condition] : condition_of) id = tray == c.tray ? condition : id;
    EXPECT_EQ(Cond(id), c.cuts) << c.tray << " " << c.roll << " " << c.size;
  }
  struct Fold {
    const char* what;
    int source, paper, orientation, size, fan, folding_type;
    bool folds, folder;
  } folds[] = {
      {"roll A1 folds A2", 287, 533, 0, kA2, 1, 0, true, true},
      {"roll A2 folds a custom size", 287, 529, 0, 448, 1, 0, true, false},
      {"cut A3 set portrait", 295, kA3, 0, kA3, 1, 0, true, true},
      {"cut A3 set landscape", 295, kA3, 1, kA3, 1, 0, false, false},
      {"cut tray custom slot", 295, 449, 0, 448, 1, 5, true, true},
      {"type 5 drops A3 from roll A2", 287, 529, 0, kA3, 1, 5, true, false},
      {"type 8 folds everything", kTray1, kA4, 0, kA4, 1, 8, false, true},
      {"without the fan folder", kTray1, kA4, 0, kA4, 0, 8, false, false},
      {"unknown folding type", 287, 533, 0, kA2, 1, 3, true, false},
  };
  for (const Fold& f : folds) {
    Source(f.source);
    Tray(f.source, f.paper, f.orientation);
    Paper(f.size);
    Set(10296, f.fan);
    Set(695, f.folding_type);
    // Neither answer implies the other: folding type 8 gives 789 without 790, type 3 gives 790
    // without 789. The two type 8 rows differ only in item 10296, which 789 needs.
    EXPECT_EQ(Cond(790), f.folds) << f.what;
    EXPECT_EQ(Cond(789), f.folder) << f.what;
  }
}

TEST_P(RuleModelsTest, CustomSizeLengthAndWidthLimits) {
  struct Case {
    const char* what;
    int model, length, tray;
    int length_check;  // 874, 875, 882
  } cases[] = {
      {"model 65, manual tray", 65, 100000, kManual, 1},
      {"model 65, manual tray, within", 65, 94488, kManual, 0},
      {"model 65, tray 1", 65, 100000, kTray1, 0},
      {"model 65, tray 1, over its limit", 65, 708662, kTray1, 1},
      {"model 66", 66, 800000, kManual, 0},
  };
  for (const Case& c : cases) {
    Model(c.model);
    // Each of the three conditions has its own length and tray item, so equal values must give
    // equal answers. On model 65 a length of 100000 is too long for the manual tray but not for
    // tray 1.
    for (int item : {343, 347, 940}) Set(item, c.length);
    for (int item : {344, 348, 941}) Set(item, c.tray);
    for (int id : {874, 875, 882}) EXPECT_EQ(Cond(id), c.length_check) << c.what << " " << id;
  }
  const std::pair<int, int> longs[] = {{876, 343}, {877, 347}, {878, 342}, {879, 346}, {883, 940}, {884, 939}};
  for (int model : {65, 66}) {
    Model(model);
    for (auto [id, item] : longs) {
      // The threshold is exact and the same on both models: 154771 answers 0, 154772 answers 1.
      Set(item, 154771);
      EXPECT_EQ(Cond(id), 0) << id;
      Set(item, 154772);
      EXPECT_EQ(Cond(id), 1) << id;
    }
  }
}

}  // namespace
}  // namespace zema
