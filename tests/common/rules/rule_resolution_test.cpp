// Resolution limits: when a page is too large for the requested resolution, the administrator's
// resolution lock, and the automatic resolution-down conditions.
#include "rule_fixture.h"
#include "items/item_ids.h"
#include "system/services.h"
#include "winsim/testing.h"

namespace zema {
namespace {

using namespace ::zema::testing;

// A paper code the model has no page for: the page geometry that the judgement recomputes
// leaves the page items as each case sets them.
constexpr int kNoPage = 999;

// Checks when a page has too many dots for the requested resolution. The tests write page sizes,
// quality and load share as items, then ask for the allowed quality: 0 lets the request stand and
// 600 is the fallback. Scaling, N-up and the resolution lock start switched off, so a test turns
// on only what it examines.
class RuleResolutionTest : public testing::RuleTest {
 protected:
  void SetUp() override {
    RuleTest::SetUp();
    for (int item : {55, 56, 10425}) Set(item, 0);
    Set(8, kNoPage);
    Set(46, kNoPage);
  }
  void Page(int source_w, int source_h, int output_w, int output_h) {
    Set(41, source_w);
    Set(40, source_h);
    Set(48, output_w);
    Set(47, output_h);
  }
};
ZEMA_RULE_TEST_SUITE(RuleResolutionTest);

// The wide limit is 32124 dots and load share 3 lowers it to 30708; one dot more gives 600. Output
// paper 1024 means same-as-paper, so the source is judged and an output of 90000 does no harm.
TEST_P(RuleResolutionTest, APageTooLargeForTheResolutionFallsBackTo600) {
  struct Case {
    const char* what;
    int quality, load_share, output_paper, source, output;
    int allowed;
  } cases[] = {
      {"600 dpi, any page", 600, 0, kNoPage, 90000, 90000, 0},
      {"1200 dpi, output within the wide limit", 1200, 0, kNoPage, 90000, 32124, 0},
      {"1200 dpi, output over the wide limit", 1200, 0, kNoPage, 1000, 32125, 600},
      {"1200 dpi, same-as-paper judges the source", 1200, 0, 1024, 32124, 90000, 0},
      {"1200 dpi, same-as-paper, source too large", 1200, 2, 1024, 32125, 1000, 600},
      {"1200 dpi, load share 3: the narrow limit", 1200, 3, kNoPage, 1000, 30709, 600},
      {"1200 dpi, load share 3, within it", 1200, 3, kNoPage, 30708, 30708, 0},
      {"a draft resolution goes through the fit test", -4, 0, kNoPage, 1000, 32125, 600},
  };
  for (const Case& c : cases) {
    Set(14, c.quality);
    Set(227, 0x100 | c.load_share);  // only the low byte counts
    Set(46, c.output_paper);
    Page(c.source, c.source, c.output, c.output);
    EXPECT_EQ(RuleGetAllowedPrintQuality(context_, 0), c.allowed) << c.what;
    // Mode 1 judges zdmDstResolutionW and carries it into the print quality.
    Set(38, c.quality);
    // 300 occurs in no row, so finding the row's quality in item 14 afterwards proves that mode 1
    // carried it over. The item keeps 1200 even when the answer is 600.
    Set(14, 300);
    EXPECT_EQ(RuleGetAllowedResolutionAtMost(context_, 1), c.allowed) << c.what;
    EXPECT_EQ(ItemGetValue(context_, item::dmPrintQuality, nullptr), c.quality) << c.what;
    EXPECT_EQ(Cond(858), c.allowed == 0) << c.what;
  }
}

// The source size is enlarged and held against 30708. Type 1 takes the horizontal factor for both
// sides: 20000 at 150 per cent is 30000 and fits. Poster 0x8001 doubles the shorter side, so 16000
// becomes 32000 and fails; 0x8003 triples both, so 10300 becomes 30900 and fails.
TEST_P(RuleResolutionTest, ScalingAndPosterEnlargementCountAgainstTheNarrowLimit) {
  struct Case {
    const char* what;
    int scale, type, horizontal, vertical, nup, kind, nup_type, w, h;
    bool fits;
  } cases[] = {
      {"200 per cent zoom", 1, 0, 200, 200, 0, 0, 0, 20000, 20000, false},
      {"fit-to-paper ignores the factors", 1, 2, 200, 200, 0, 0, 0, 20000, 20000, true},
      {"type 1 keeps the aspect", 1, 1, 150, 300, 0, 0, 0, 20000, 20000, true},
      {"type 0 uses the vertical factor", 1, 0, 150, 200, 0, 0, 0, 20000, 20000, false},
      {"poster doubles the shorter side", 0, 0, 0, 0, 1, 9, 0x8001, 16000, 20000, false},
      {"poster 2 on a short page", 0, 0, 0, 0, 1, 9, 0x8001, 15000, 20000, true},
      {"poster 3 multiplies both", 0, 0, 0, 0, 1, 9, 0x8003, 10000, 10300, false},
      {"other N-up kinds do not enlarge", 0, 0, 0, 0, 1, 8, 0x8003, 16000, 20000, true},
      {"scaling wins over the poster", 1, 2, 100, 100, 1, 9, 0x8003, 16000, 20000, true},
  };
  Set(14, 1200);
  Set(227, 3);
  for (const Case& c : cases) {
    Set(55, c.scale);
    Set(87, c.type);
    Set(89, c.horizontal);
    Set(90, c.vertical);
    Set(56, c.nup);
    Set(91, c.kind);
    Set(92, c.nup_type);
    Page(c.w, c.h, 1000, 1000);
    EXPECT_EQ(RuleIsScaledPageWithinDotLimit(context_), c.fits) << c.what;
    EXPECT_EQ(RuleGetAllowedPrintQuality(context_, 0), c.fits ? 0 : 600) << c.what;
  }
}

TEST_P(RuleResolutionTest, TheLockedResolutionIsWrittenAndJudged) {
  Set(10425, 1);
  Set(10442, 4);  // 1200 dpi
  Set(227, 3);
  // 31000 lies between the narrow and the wide limit, so 1200 fails here because of load share 3.
  Page(1000, 1000, 31000, 31000);
  struct Case {
    const char* what;
    int before;
    bool at_most;
    int allowed;
  } cases[] = {
      {"asked at 1200", 1200, false, 600},
      {"asked at 600: nothing to change", 600, false, 0},
      {"at most, asked at 600", 600, true, 0},
      {"at most, asked at 1200", 1200, true, 600},
  };
  for (const Case& c : cases) {
    Set(14, c.before);
    EXPECT_EQ(GetAllowedResolution(context_, 0, c.at_most), c.allowed) << c.what;
    // The locked 1200 is written even when the request was 600 and the answer is 0.
    EXPECT_EQ(ItemGetValue(context_, item::dmPrintQuality, nullptr), 1200) << c.what;
  }
  // A locked code without a row locks nothing.
  Set(10442, 99);
  Set(14, 600);
  EXPECT_EQ(GetAllowedResolution(context_, 0, false), 0);
  EXPECT_EQ(ItemGetValue(context_, item::dmPrintQuality, nullptr), 600);
}

TEST_P(RuleResolutionTest, Windows9xJudgesTheSourceAgainstItsOwnLimit) {
  winsim::MachineProfile profile;
  profile.platform_id = 1;
  machine_.SetProfile(profile);
  // The platform changes after SetUp, so answers kept from the earlier profile must go before the
  // rules ask again.
  SysForgetCachedAnswers();
  Set(14, 1200);
  Set(227, 0);
  Page(30708, 30708, 32124, 32124);
  EXPECT_EQ(RuleGetAllowedPrintQuality(context_, 0), 0);
  // A source of 30709 fails here although the load share is 0 and the output is small.
  Page(30709, 1000, 1000, 1000);
  EXPECT_EQ(RuleGetAllowedPrintQuality(context_, 0), 600);
}

// With load share 18, one output side over the limit sets 886: at 600 dpi 32763 passes and 32764
// does not. With load share 0, 887 needs both sides within the limit, and load share 17 sets
// neither.
TEST_P(RuleResolutionTest, AutomaticResolutionDownConditions) {
  struct Case {
    int load_share, quality, w, h;
    int down, down32;
  } cases[] = {
      {18, 600, 32763, 32763, 0, 0}, {18, 600, 32764, 100, 1, 0},   {18, 300, 16383, 100, 1, 0},
      {18, 300, 16382, 100, 0, 0},   {18, 1200, 10923, 100, 1, 0},  {17, 600, 90000, 90000, 0, 0},
      {0, 600, 32763, 32763, 0, 1},  {0, 600, 32764, 100, 0, 0},    {0, 1200, 16381, 16381, 0, 1},
      {0, 1200, 16382, 100, 0, 0},
  };
  for (const Case& c : cases) {
    Set(227, c.load_share);
    Set(14, c.quality);
    Page(1000, 1000, c.w, c.h);
    EXPECT_EQ(Cond(886), c.down) << c.load_share << " " << c.quality << " " << c.w;
    EXPECT_EQ(Cond(887), c.down32) << c.load_share << " " << c.quality << " " << c.w;
    for (int id : {888, 889, 890}) EXPECT_EQ(Cond(id), 0);
  }
}

}  // namespace
}  // namespace zema
