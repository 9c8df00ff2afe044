// Staple and punch positions: how the paper lies in the tray against the printed sheet, the
// finisher variant's punch units, and the feed orientation the chosen positions need.
#include "rule_fixture.h"

namespace zema {
namespace {

using namespace ::zema::testing;

using F = FinisherFamily;

// Checks which staple and punch positions a finisher can serve for paper lying one way in the tray
// and a sheet printed one way. A case sets a finisher item, puts paper into tray 1 or trays 1 and
// 2, sets the sheet's orientation and a position code, and reads the family's condition. The last
// test instead asks which feed orientation the chosen positions need. Finisher items outlive a
// case, so tables that change finishers clear them first.
class RulePositionsTest : public testing::RuleTest {
 protected:
  void SetUp() override {
    // The base call loads the sample image, so the clearing has to follow it; the image's own
    // finishers and source would otherwise take part in the answers.
    RuleTest::SetUp();
    for (int item = 10049; item <= 10103; ++item) Set(item, 0);
    Source(kTray1);
  }
  // The size in tray 1 lying portrait (flags 1), landscape (2) or in both trays 1 and 2 under
  // automatic selection (3); flags 0 leaves the trays empty.
  void Lie(int size, int flags) {
    Paper(size);
    // Both trays are emptied first, so that paper from the case before cannot satisfy this one.
    Tray(kTray1, 0);
    Tray(kTray2, 0);
    Source(flags == 3 ? kAuto : kTray1);
    if (flags & 1) Tray(kTray1, size, 0);
    // With flags 3 tray 1 already holds the portrait paper, so the landscape paper goes into tray
    // 2; with flags 2 it goes into tray 1.
    if (flags & 2) Tray(flags == 3 ? kTray2 : kTray1, size, 1);
  }
  void Sheet(bool landscape) { Set(7, landscape ? 2 : 1); }
  // Staple and Punch each switch their function on and choose a position, and neither switches the
  // other off.
  void Staple(int code) {
    Set(63, 1);
    Set(121, code);
  }
  void Punch(int code) {
    Set(62, 1);
    Set(120, code);
  }

  // One finisher variant, a position, the size lying in tray 1 and the sheet's orientation.
  struct PositionCase {
    const char* what;
    int model, option, condition, code, size, flags;
    bool landscape;
    int fits;
  };
  void Check(const PositionCase& c, bool punch) {
    // The model comes first because changing it empties the reader slots, which would otherwise
    // keep items chosen for the previous model.
    Model(c.model);
    for (int item = 10049; item <= 10103; ++item) Set(item, 0);
    Set(c.option, 1);
    Lie(c.size, c.flags);
    Sheet(c.landscape);
    punch ? Punch(c.code) : Staple(c.code);
    EXPECT_EQ(Cond(c.condition), c.fits) << c.what;
  }
};
ZEMA_RULE_TEST_SUITE(RulePositionsTest);

// On FinMF, code 33 wants the paper to lie as the sheet is printed and 34 wants it across: A4
// lying portrait fits 33 on a portrait sheet and 34 on a landscape one. Code 49 takes either feed,
// and 68 needs portrait paper and a size that the model allows.
TEST_P(RulePositionsTest, StaplePositionsByFamilyFeedAndSheet) {
  const PositionCase cases[] = {
      {"FinMF 33, lies portrait, portrait sheet", 65, 10082, 830, 33, kA4, 1, false, 1},
      {"FinMF 33, lies portrait, landscape sheet", 65, 10082, 830, 33, kA4, 1, true, 0},
      {"FinMF 33, lies both ways", 65, 10082, 830, 33, kA4, 3, true, 1},
      {"FinMF 34 across", 65, 10082, 830, 34, kA4, 1, true, 1},
      {"FinMF 49 whatever the feed", 65, 10082, 830, 49, kA4, 2, false, 1},
      {"FinMF 50 without the paper", 65, 10082, 830, 50, kA4, 0, false, 0},
      {"FinMF 68 refuses Legal by default", 65, 10082, 830, 68, kLegal, 1, false, 0},
      {"FinMF 68 takes Legal on model 162", 162, 10082, 830, 68, kLegal, 1, false, 1},
      {"FinMF 68 refuses Executive on model 144", 144, 10082, 830, 68, kExecutive, 1, false, 0},
      {"FinMF 68 needs the paper portrait", 65, 10082, 830, 68, kA4, 2, false, 0},
      {"FinMF unknown code", 65, 10082, 830, 40, kA4, 1, false, 0},
      {"FinMF not in its list", 65, 10082, 830, 33, kA5, 1, false, 0},
      {"Fin1000 65 is no position of it", 65, 10049, 781, 65, kA4, 1, false, 0},
      {"Fin1000 34 across", 65, 10049, 781, 34, kA4, 2, false, 1},
      {"Fin14 49 same but not B5 portrait", 65, 10060, 765, 49, kB5, 1, false, 0},
      {"Fin14 49 B5 landscape", 65, 10060, 765, 49, kB5, 2, true, 1},
      {"Fin15 50 any feed", 65, 10061, 797, 50, kA4, 2, false, 1},
      {"Fin15 33 none", 65, 10061, 797, 33, kA4, 1, false, 0},
      {"Fin50 68 never", 65, 10083, 786, 68, kA4, 1, false, 0},
      {"FinFIN4 68 needs the booklet finisher", 65, 10090, 838, 68, kA4, 1, false, 0},
      {"FinDom 33 B5 portrait", 65, 10102, 802, 33, kB5, 1, false, 0},
      {"FinDom 33 B5 landscape on a landscape sheet", 65, 10102, 802, 33, kB5, 2, true, 1},
      {"FinDom 49 B5 lying landscape", 65, 10102, 802, 49, kB5, 2, false, 1},
      {"FinDom 68 B5 portrait", 65, 10102, 802, 68, kB5, 1, false, 0},
      {"FinCalverno 68 on model 162 refuses Folio", 162, 10102, 757, 68, kFolio, 1, false, 0},
  };
  for (const PositionCase& c : cases) Check(c, false);
  // FinFIN4 and Fin100 serve position D only with the booklet finisher there too.
  Model(65);
  // The FinFIN4 row above refused code 68 for the same A4 paper and sheet with 10090 set; with
  // 10059 set as well it fits.
  Set(10090, 1);
  Set(10059, 1);
  Lie(kA4, 1);
  Sheet(false);
  Staple(68);
  EXPECT_EQ(Cond(838), 1);
}

TEST_P(RulePositionsTest, TheBookletFinisherStaplesByItsSetConditions) {
  Set(10059, 1);
  struct Case {
    const char* what;
    int code, size, flags;
    bool landscape;
    int fits;
  } cases[] = {
      {"33 with A4 set portrait", 33, kA4, 1, false, 1},
      {"65 with A3 set portrait, portrait sheet", 65, kA3, 1, false, 1},
      {"65 with A3 set portrait, landscape sheet", 65, kA3, 1, true, 0},
      {"66 landscape set, portrait sheet", 66, kA4, 2, false, 1},
      {"68 A3 portrait", 68, kA3, 1, false, 1},
      {"68 B5", 68, kB5, 1, false, 0},
      {"49 is none of its positions", 49, kA4, 1, false, 0},
  };
  for (const Case& c : cases) {
    Lie(c.size, c.flags);
    Sheet(c.landscape);
    Staple(c.code);
    EXPECT_EQ(Cond(815), c.fits) << c.what;
  }
}

// Codes 1, 17, 33 and 49 are used for groups 1 to 4, and the finisher variant decides which groups
// it allows. Code 17 with A4 lying landscape on a landscape sheet fits with 10086 but not with
// 10082 or 10087. The model can matter too: code 66 fits on 165 and not on 144.
TEST_P(RulePositionsTest, PunchPositionsByVariantFeedAndSheet) {
  const PositionCase cases[] = {
      {"FinMF plain: group 1 same", 65, 10082, 829, 1, kA4, 1, false, 1},
      {"FinMF plain: group 2 not allowed", 65, 10082, 829, 17, kA4, 2, true, 0},
      {"FIN1EU: group 2 not allowed", 65, 10087, 829, 17, kA4, 2, true, 0},
      {"FIN1NA: group 2 lying landscape", 65, 10086, 829, 17, kA4, 2, true, 1},
      {"FIN1NA: Statement on model 144", 144, 10086, 829, 17, kStatement, 2, true, 0},
      {"FIN1NA: 17 lying portrait needs an unrestricted size", 65, 10086, 829, 17, kA4, 1, false, 0},
      {"FIN1NA: 17 lying portrait, A3", 65, 10086, 829, 17, kA3, 1, false, 1},
      {"FIN1NE: group 4 across", 65, 10088, 829, 51, kA4, 1, true, 1},
      {"no-punch variant", 65, 10089, 829, 1, kA4, 1, false, 0},
      {"FinMF 16K on model 158", 158, 10082, 829, 1, kPrc16K, 1, false, 0},
      {"FinMF without the paper", 65, 10082, 829, 1, kA4, 0, false, 0},
      {"Fin50 A3 Wide on model 162", 162, 10083, 785, 1, kA3Wide, 1, false, 0},
      {"FinFIN4 fourth member allows group 3 only", 65, 10093, 837, 33, kA4, 2, true, 1},
      {"FinFIN4 fourth member refuses group 1", 65, 10093, 837, 1, kA4, 1, false, 0},
      {"Fin100 66 on model 165", 165, 10084, 821, 66, kA4, 1, false, 1},
      {"Fin100 66 on model 144", 144, 10084, 821, 66, kA4, 1, false, 0},
      {"Fin100 group 2 on model 144", 144, 10084, 821, 18, kA4, 2, false, 1},
      {"Fin100 FIN3NE group 4, Statement on 144", 144, 10096, 821, 49, kStatement, 1, false, 0},
      {"Fin100 FIN3NE group 4, A4 on 144", 144, 10096, 821, 49, kA4, 1, false, 1},
      {"FinDom FIN4NA2: B4 portrait refused", 65, 10098, 801, 1, kB4, 1, false, 0},
      {"FinDom FIN4NA2: A4 lying landscape", 65, 10098, 801, 1, kA4, 2, true, 1},
      {"FinDom group 3 A3 portrait", 65, 10103, 801, 33, kA3, 1, false, 1},
      {"FinCalverno FIN4EU group 3", 65, 10099, 756, 34, kA4, 2, false, 1},
  };
  for (const PositionCase& c : cases) Check(c, true);
}

// Several finishers may be set, and one family decides: staple 68 gives 1 with 10082 alone but 0
// once 10058 is there. A punch position goes before the staple, so punch 2 with staple 33 gives 2,
// unless 10089 leaves the answer to the staple, which gives 1.
TEST_P(RulePositionsTest, TheFinishingFeedOrientationFollowsTheDecidingFamily) {
  struct Case {
    const char* what;
    std::initializer_list<int> options;
    int size, punch, staple;
    bool landscape;
    int feed;
  } cases[] = {
      {"no finisher", {}, kA4, 0, 33, false, 0},
      {"nothing chosen", {10082}, kA4, 0, 0, false, 3},
      {"size not listed", {10082}, 70, 0, 33, false, 0},
      {"staple 33, portrait sheet", {10082}, kA4, 0, 33, false, 1},
      {"staple 33, landscape sheet", {10082}, kA4, 0, 33, true, 2},
      {"staple 34", {10082}, kA4, 0, 34, false, 2},
      {"staple 49 either way", {10082}, kA4, 0, 49, false, 3},
      {"staple 68 of FinMF", {10082}, kA4, 0, 68, false, 1},
      {"punch first", {10082}, kA4, 2, 33, false, 2},
      {"no-punch variant leaves it to the staple", {10082, 10089}, kA4, 2, 33, false, 1},
      {"Fin2000 decides before FinMF", {10058, 10082}, kA4, 0, 68, false, 0},
      {"FinBF 33 either way", {10059}, kA4, 0, 33, false, 3},
      {"Fin14 49", {10060}, kA4, 0, 49, true, 2},
      {"Fin100 punch 66", {10084}, kA4, 66, 0, false, 1},
      {"FinFIN4 group 4 does not answer", {10090}, kA4, 49, 34, false, 2},
      {"FinFIN4 punches whatever the 10097 item holds", {10090, 10097}, kA4, 1, 0, true, 2},
      {"FinDom decides before FinCalverno", {10102}, kA4, 0, 65, true, 2},
  };
  for (const Case& c : cases) {
    for (int item = 10049; item <= 10103; ++item) Set(item, 0);
    for (int item : c.options) Set(item, 1);
    Lie(c.size, 1);
    Sheet(c.landscape);
    // Code 0 means not chosen, so both switches are written every time; a punch left on from the
    // row before would decide this one.
    Set(62, c.punch != 0);
    Set(120, c.punch);
    Set(63, c.staple != 0);
    Set(121, c.staple);
    EXPECT_EQ(RuleGetFinishingFeedOrientation(context_), c.feed) << c.what;
    // Feed 1 is portrait, 2 landscape, 3 either and 0 no answer; for 0 and 3 both conditions
    // answer 0.
    EXPECT_EQ(Cond(850), c.feed == 1) << c.what;
    EXPECT_EQ(Cond(851), c.feed == 2) << c.what;
  }
}

}  // namespace
}  // namespace zema
