// Finisher families: presence, the size lists in their strict and extended forms, and whether
// the current size lies in the current tray the way the family needs it.
#include <string>
#include <utility>

#include "rule_fixture.h"

namespace zema {
namespace {

using namespace ::zema::testing;

using F = FinisherFamily;

// Answers depend on the installed option items, the model, the paper size and how that paper lies
// in the current tray, so the tests set all of these that matter before they ask a condition.
class RuleFinishersTest : public testing::RuleTest {
 protected:
  // The option items the tests switch on are all in here. One that is missing would stay set from
  // case to case and could make a family look present.
  static constexpr int kAllOptionItems[] = {
      10049, 10050, 10058, 10059, 10060, 10061, 10074, 10075, 10076, 10077, 10078, 10079, 10080, 10081, 10082,
      10083, 10084, 10086, 10087, 10088, 10089, 10090, 10091, 10092, 10093, 10094, 10095, 10096, 10097, 10098,
      10099, 10100, 10101, 10102, 10103};
  // Settings last from one case to the next on the same context, so a case clears all options
  // before it installs its own.
  void NoFinisher() {
    for (int item : kAllOptionItems) Set(item, 0);
  }
};
ZEMA_RULE_TEST_SUITE(RuleFinishersTest);

// Asking before and after the single write shows that this one item is enough for the family. It
// need not be the family's only one: FinMF is found through 10089 here, while other tests install
// it through 10082.
TEST_P(RuleFinishersTest, EachFamilyIsPresentThroughItsOwnItems) {
  struct Case {
    F family;
    int item;
  } cases[] = {{F::Fin2000, 10081}, {F::Fin1000, 10049}, {F::FinBF, 10059}, {F::Fin14, 10060},
               {F::Fin15, 10061},   {F::FinMF, 10089},   {F::Fin50, 10093}, {F::Fin100, 10094},
               {F::FinDom, 10103},  {F::FinCalverno, 10102}};
  for (const Case& c : cases) {
    NoFinisher();
    EXPECT_FALSE(RuleFinFamilyPresent(context_, c.family)) << c.item;
    Set(c.item, 1);
    EXPECT_TRUE(RuleFinFamilyPresent(context_, c.family)) << c.item;
  }
  // The FIN4 family's members depend on the model.
  NoFinisher();
  // Item 10092 counts as FIN4 on model 65 but not on model 158, where 10100 does. The model has to
  // be set before asking, as the same items then answer differently.
  Set(10092, 1);
  Model(65);
  EXPECT_TRUE(RuleFinFamilyPresent(context_, F::FinFIN4));
  Model(158);
  EXPECT_FALSE(RuleFinFamilyPresent(context_, F::FinFIN4));
  Set(10100, 1);
  EXPECT_TRUE(RuleFinFamilyPresent(context_, F::FinFIN4));
}

// A4 lies portrait in tray 1, a position that a finisher such as FinMF accepts, so the zeros of
// the first list come from the missing finisher and not from the paper.
TEST_P(RuleFinishersTest, SizeConditionsAnswerFromTheListsWithoutAFinisher) {
  NoFinisher();
  Source(kTray1);
  Tray(kTray1, kA4, 0);
  Paper(kA4);
  // PortSet, LandSet and the FinBF extras need the finisher; Size, SizeExt, Unrestricted and 814 not.
  for (int id : {746, 747, 778, 779, 810, 811, 812, 813, 762, 763, 794, 795, 826, 827, 834, 835, 782, 783, 818,
                 819, 798, 799, 753, 754}) {
    EXPECT_EQ(Cond(id), 0) << id;
  }
  for (int id : {748, 751, 780, 764, 796, 828, 831, 836, 839, 784, 787, 820, 823, 800, 803, 755, 758, 814}) {
    EXPECT_EQ(Cond(id), 1) << id;
  }
  for (int id : {752, 832, 840, 788, 824, 804, 759}) EXPECT_EQ(Cond(id), 0) << id;  // A4 is restricted
  // Just the current paper changes and the tray still holds A4, yet all seven conditions turn to
  // 1: they go by the paper size, not by what the tray contains.
  Paper(kA3);
  for (int id : {752, 832, 840, 788, 824, 804, 759}) EXPECT_EQ(Cond(id), 1) << id;
}

TEST_P(RuleFinishersTest, PortraitAndLandscapeSettingByFamilySizeAndModel) {
  struct Case {
    const char* what;
    int model, option, size, tray_orientation;
    // A size_ext of 0 marks a family without an extended form; its ext column is then not checked.
    int port_set, land_set, size_cond, size_ext;  // condition ids
    // The four answers are independent. Statement on FinMF can be set portrait though only the
    // extended form lists it, 16K on model 158 is in the strict list but not in the extended one,
    // and A3 lying landscape is in both lists but fits neither setting.
    int port, land, listed, ext;
  } cases[] = {
      {"FinMF, A4 set portrait", 65, 10082, kA4, 0, 826, 827, 828, 831, 1, 0, 1, 1},
      {"FinMF, A4 set landscape", 65, 10082, kA4, 1, 826, 827, 828, 831, 0, 1, 1, 1},
      {"FinMF, Statement only in the extended form", 65, 10082, kStatement, 0, 826, 827, 828, 831, 1, 0, 0, 1},
      {"FinMF, A5 refused on model 138", 138, 10082, kA5, 0, 826, 827, 828, 831, 0, 0, 0, 1},
      {"FinMF, A5 elsewhere", 65, 10082, kA5, 1, 826, 827, 828, 831, 0, 1, 0, 1},
      {"FinMF, A3 landscape is portrait only", 65, 10082, kA3, 1, 826, 827, 828, 831, 0, 0, 1, 1},
      {"FinMF, A3 Wide on model 162", 162, 10082, kA3Wide, 0, 826, 827, 828, 831, 1, 0, 1, 1},
      {"FinMF, A3 Wide on model 144", 144, 10082, kA3Wide, 0, 826, 827, 828, 831, 0, 0, 0, 0},
      {"FinMF, custom sizes on model 162", 162, 10082, 448, 0, 826, 827, 828, 831, 0, 0, 0, 1},
      {"FinMF, 16K on model 158", 158, 10082, kPrc16K, 0, 826, 827, 828, 831, 1, 0, 1, 0},
      {"Fin50, 16K on model 165", 165, 10083, kPrc16K, 0, 782, 783, 784, 787, 1, 0, 1, 0},
      {"Fin14 refuses B5 portrait", 65, 10060, kB5, 0, 762, 763, 764, 0, 0, 0, 1, 0},
      {"Fin14 takes B5 landscape", 65, 10060, kB5, 1, 762, 763, 764, 0, 0, 1, 1, 0},
      {"Fin14, Executive landscape on model 131", 131, 10060, kExecutive, 1, 762, 763, 764, 0, 0, 0, 1, 0},
      {"Fin14, 16K not listed on model 146", 146, 10060, 517, 0, 762, 763, 764, 0, 0, 0, 0, 0},
      {"Fin15, 517 listed on model 144", 144, 10061, 517, 0, 794, 795, 796, 0, 1, 0, 1, 0},
      {"Fin15, A3 Wide refused on model 142", 142, 10061, kA3Wide, 0, 794, 795, 796, 0, 0, 0, 1, 0},
      {"Fin1000, strict form only", 65, 10049, kA5, 1, 778, 779, 780, 0, 0, 0, 0, 0},
      {"Fin2000, A5 in the extended form", 65, 10058, kA5, 1, 746, 747, 748, 751, 0, 1, 0, 1},
      {"Fin2000, Statement needs a 2000 item", 65, 10050, kStatement, 0, 746, 747, 748, 751, 0, 0, 0, 0},
      {"Fin100, A3 Wide on model 162", 162, 10084, kA3Wide, 0, 818, 819, 820, 823, 1, 0, 0, 1},
      {"Fin100, custom on model 165", 165, 10084, 385, 0, 818, 819, 820, 823, 1, 0, 0, 1},
      {"FinDom, Statement", 65, 10103, kStatement, 0, 798, 799, 800, 803, 1, 0, 0, 1},
      {"FinDom, no A5", 65, 10103, kA5, 0, 798, 799, 800, 803, 0, 0, 0, 0},
      {"FinCalverno, Statement when installed", 65, 10102, kStatement, 0, 753, 754, 755, 758, 1, 0, 0, 1},
  };
  Source(kTray1);
  for (const Case& c : cases) {
    Model(c.model);
    // Clearing comes before installing; the other way round would remove the option under test.
    NoFinisher();
    Set(c.option, 1);
    Paper(c.size);
    // The tray gets the same size as the current paper, so the two setting conditions turn on the
    // orientation, 0 for portrait and 1 for landscape, and on the size rules.
    Tray(kTray1, c.size, c.tray_orientation);
    EXPECT_EQ(Cond(c.port_set), c.port) << c.what;
    EXPECT_EQ(Cond(c.land_set), c.land) << c.what;
    EXPECT_EQ(Cond(c.size_cond), c.listed) << c.what;
    if (c.size_ext) {
      EXPECT_EQ(Cond(c.size_ext), c.ext) << c.what;
    }
  }
}

// Statement in the FinCalverno extended form needs the family installed, like every other family.
TEST_P(RuleFinishersTest, NoFamilyTakesStatementWithoutItsItems) {
  // The same seven extended conditions answer 1 for A4 with no finisher at all, so the zeros here
  // are particular to Statement. Installing 10102 lifts the refusal for its own family, condition
  // 758.
  NoFinisher();
  Paper(kStatement);
  for (int id : {751, 831, 839, 787, 823, 803, 758}) EXPECT_EQ(Cond(id), 0) << id;
  Set(10102, 1);
  EXPECT_EQ(Cond(758), 1);
}

// Option 10059 stays installed for all cases, so the differences come from size, orientation and
// model. B5 landscape passes 814 and 811 but neither 812 nor 813, and B5 portrait passes none of
// the four. Legal portrait passes 813 on model 151 and fails it on 144.
TEST_P(RuleFinishersTest, TheBookletFinisherHasItsOwnRules) {
  struct Case {
    const char* what;
    int model, size, tray_orientation;
    int a4_letter, long_edge, size_or_b5, land;
  } cases[] = {
      {"A4 portrait", 65, kA4, 0, 1, 1, 1, 0},
      {"Letter landscape", 65, kLetter, 1, 0, 0, 1, 1},
      {"B5 landscape: only through 814 and LandSet", 65, kB5, 1, 0, 0, 1, 1},
      {"B5 portrait", 65, kB5, 0, 0, 0, 0, 0},
      {"Legal portrait on model 151", 151, kLegal, 0, 0, 1, 1, 0},
      {"Legal portrait elsewhere", 144, kLegal, 0, 0, 0, 1, 0},
      {"A3 portrait", 65, kA3, 0, 0, 1, 1, 0},
  };
  Source(kTray1);
  for (const Case& c : cases) {
    Model(c.model);
    NoFinisher();
    Set(10059, 1);
    Paper(c.size);
    Tray(kTray1, c.size, c.tray_orientation);
    EXPECT_EQ(Cond(812), c.a4_letter) << c.what;
    EXPECT_EQ(Cond(813), c.long_edge) << c.what;
    EXPECT_EQ(Cond(814), c.size_or_b5) << c.what;
    EXPECT_EQ(Cond(811), c.land) << c.what;
  }
  // 814 has no presence test.
  NoFinisher();
  // The paper is still the A3 portrait of the last case; with every option cleared the condition
  // holds all the same.
  EXPECT_EQ(Cond(814), 1);
}

// Each family condition id is its own family's test: the dispatch answers as the test does, in
// states where the families' answers differ (some present, some not; sizes each list takes or
// refuses; either way the paper lies in the tray).
TEST_P(RuleFinishersTest, EachFamilyConditionIdAsksItsFamilysTest) {
  // A 0 stands for a test the family has no condition id for. Fin1000, for example, has a staple
  // condition, 781, but no extended, punch or unrestricted one.
  struct Ids {
    F family;
    int port_set, land_set, size, size_ext, staple, punch, unrestricted;
  } ids[] = {{F::Fin2000, 746, 747, 748, 751, 0, 0, 752},   {F::Fin1000, 778, 779, 780, 0, 781, 0, 0},
             {F::FinBF, 810, 811, 0, 0, 815, 0, 0},         {F::Fin14, 762, 763, 764, 0, 765, 0, 0},
             {F::Fin15, 794, 795, 796, 0, 797, 0, 0},       {F::FinMF, 826, 827, 828, 831, 830, 829, 832},
             {F::FinFIN4, 834, 835, 836, 839, 838, 837, 840}, {F::Fin50, 782, 783, 784, 787, 786, 785, 788},
             {F::Fin100, 818, 819, 820, 823, 822, 821, 824}, {F::FinDom, 798, 799, 800, 803, 802, 801, 804},
             {F::FinCalverno, 753, 754, 755, 758, 757, 756, 759}};
  // Each state installs one item and puts its paper in tray 1. Mixing families, sizes and
  // orientations makes it likely that an id wired to the wrong family gives a different answer in
  // some state.
  struct State {
    int present_item, size, tray_orientation;
  } states[] = {{10082, kA4, 0}, {10082, kA4, 1}, {10089, kA3, 0}, {10093, kStatement, 1},
                {10081, kA5, 0}, {10059, kLetter, 1}, {10102, kA3, 1}, {10061, kExecutive, 0}};
  Source(kTray1);
  for (const State& st : states) {
    NoFinisher();
    Set(st.present_item, 1);
    Paper(st.size);
    Tray(kTray1, st.size, st.tray_orientation);
    for (const Ids& f : ids) {
      const std::string at = "family " + std::to_string(static_cast<int>(f.family)) + ", item " +
                             std::to_string(st.present_item) + ", size " + std::to_string(st.size);
      // The seven tests share one signature, so each id can sit beside the function it should
      // reach and one loop covers them all.
      const std::pair<int, bool (*)(DriverContext*, F)> tests[] = {
          {f.port_set, RuleFinPortSet},       {f.land_set, RuleFinLandSet},  {f.size, RuleFinSizeListed},
          {f.size_ext, RuleFinSizeListedExt}, {f.staple, RuleFinStapleFits}, {f.punch, RuleFinPunchFits},
          {f.unrestricted, RuleFinSizeUnrestricted}};
      for (const auto& [id, test] : tests) {
        if (id == 0) continue;
        // Both sides are computed, so this compares the routing of ids; which answers are right is
        // settled by the expected values in the tests before it. For FinMF, condition 826 must
        // agree with RuleFinPortSet in all eight states.
        EXPECT_EQ(Cond(id), test(context_, f.family)) << at << ", condition " << id;
      }
    }
  }
}

}  // namespace
}  // namespace zema
