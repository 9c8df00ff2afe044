// The dispatch from a built-in condition id to its test, and the effective sheet orientation on
// which most tests rest.
#include <iterator>

#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "rules/option_rules.h"
#include "rules/rule_items.h"

namespace zema {
namespace {

using F = FinisherFamily;

// The conditions each finisher family answers, 0 for a test the family does not have.
struct FamilyConditions {
  F family;
  std::uint16_t port_set, land_set, size, size_ext, staple, punch, unrestricted;
};
// Row order supplies the family number in the index, and the first row with an id wins. The
// non-zero ids are all different, so order decides only who answers id 0.
constexpr FamilyConditions kFamilyConditions[] = {
    {F::Fin2000, 746, 747, 748, 751, 0, 0, 752},
    {F::Fin1000, 778, 779, 780, 0, 781, 0, 0},
    {F::FinBF, 810, 811, 0, 0, 815, 0, 0},
    {F::Fin14, 762, 763, 764, 0, 765, 0, 0},
    {F::Fin15, 794, 795, 796, 0, 797, 0, 0},
    {F::FinMF, 826, 827, 828, 831, 830, 829, 832},
    {F::FinFIN4, 834, 835, 836, 839, 838, 837, 840},
    {F::Fin50, 782, 783, 784, 787, 786, 785, 788},
    {F::Fin100, 818, 819, 820, 823, 822, 821, 824},
    {F::FinDom, 798, 799, 800, 803, 802, 801, 804},
    {F::FinCalverno, 753, 754, 755, 758, 757, 756, 759},
};

// The order has to match the ids array in MakeFamilyIndex, since the index stores a test as its
// position here. Count stays last because it gives the number of tests, 7.
enum class FamilyTest : std::uint8_t { PortSet, LandSet, Size, SizeExt, Staple, Punch, Unrestricted, Count };

// Which family and test each condition id up to the last family condition names, as the scan of
// the families in their order, each's tests in theirs, finds it first (0 is a test some families
// lack, and the first of those answers it); 0 where none does. Most conditions the rules ask are
// not family conditions, and the scan cost each of them all 77 comparisons.
constexpr int kFamilyIndexIds = 841;
struct FamilyIndex {
  // The added 1 keeps 0 free to mean "no test". With 11 families of 7 tests the highest entry is
  // 10 * 7 + 6 + 1 = 77, which fits a byte; a much longer table would need a wider type.
  std::uint8_t entry[kFamilyIndexIds] = {};  // family * kTests + test + 1
  // Cleared when an id does not fit the array, so that the static_assert can stop the build.
  bool complete = true;
};
constexpr int kTests = static_cast<int>(FamilyTest::Count);

constexpr FamilyIndex MakeFamilyIndex() {
  FamilyIndex index;
  for (int f = 0; f < static_cast<int>(std::size(kFamilyConditions)); ++f) {
    const FamilyConditions& c = kFamilyConditions[f];
    // Listed in FamilyTest order, so that t can be cast back to the enum later.
    const std::uint16_t ids[kTests] = {c.port_set, c.land_set, c.size, c.size_ext, c.staple, c.punch, c.unrestricted};
    for (int t = 0; t < kTests; ++t) {
      if (ids[t] >= kFamilyIndexIds) {
        index.complete = false;
      } else if (index.entry[ids[t]] == 0) {
        index.entry[ids[t]] = static_cast<std::uint8_t>(f * kTests + t + 1);
      }
    }
  }
  return index;
}
// Built at compile time, so a lookup at run time is one array read.
constexpr FamilyIndex kFamilyIndex = MakeFamilyIndex();

static_assert(kFamilyIndex.complete, "a family condition lies beyond the index");

// The finisher-family conditions, -1 when the id is none of them.
int EvalFamilyCondition(DriverContext* context, std::uint16_t id) {
  // The bound is tested first because ids come in over the full 16-bit range. The -1 keeps "not a
  // family condition" apart from a family test that answers 0.
  if (id >= kFamilyIndexIds || kFamilyIndex.entry[id] == 0) return -1;
  // Undoes the packing: entry 41 gives 40, and 40 / 7 = 5 is the FinMF row while 40 % 7 = 5 is
  // Punch.
  const int at = kFamilyIndex.entry[id] - 1;
  const F family = kFamilyConditions[at / kTests].family;
  switch (static_cast<FamilyTest>(at % kTests)) {
    case FamilyTest::PortSet: return RuleFinPortSet(context, family);
    case FamilyTest::LandSet: return RuleFinLandSet(context, family);
    case FamilyTest::Size: return RuleFinSizeListed(context, family);
    case FamilyTest::SizeExt: return RuleFinSizeListedExt(context, family);
    case FamilyTest::Staple: return RuleFinStapleFits(context, family);
    case FamilyTest::Punch: return RuleFinPunchFits(context, family);
    // Only Unrestricted arrives here, as the remainder never reaches Count.
    default: return RuleFinSizeUnrestricted(context, family);
  }
}

}  // namespace

int RuleAlwaysFalse(...) { return 0; }

// Starts from dmOrientation, where any value but 1 counts as landscape, and swaps the answer at
// most once. N-up is asked first, so a job with both a turning N-up and a turning duplex type is
// turned by the N-up alone, not turned twice back to where it began.
int RuleIsEffectiveLandscape(DriverContext* context) {
  const bool portrait = static_cast<std::int16_t>(RuleCachedValue(context, item::dmOrientation)) == 1;
  const auto nup_type = static_cast<std::uint16_t>(RuleCachedValue(context, item::zdmNUPType));
  // Types 1 to 18 turn the sheet: portrait with type 4 answers 1, landscape with type 4 answers 0.
  // Type 0 or 19 falls through to the duplex test.
  if (static_cast<std::int16_t>(RuleCachedValue(context, item::zdmFuncSelectNup)) == 1 && nup_type >= 1 &&
      nup_type <= 18) {
    return portrait ? 1 : 0;
  }
  const auto duplex_type = static_cast<std::uint16_t>(RuleCachedValue(context, item::zdmDuplexType));
  // Duplex types from 17 up turn the sheet; with type 16 a portrait job stays portrait and answers
  // 0.
  if (RuleCachedValue(context, item::zdmFuncSelectDuplex) == 1 && duplex_type > 16) return portrait ? 1 : 0;
  return portrait ? 0 : 1;
}

std::uint16_t RuleCurrentPaperSize(DriverContext* context) {
  return static_cast<std::uint16_t>(ItemGetOutputPaperSize(context));
}

// Family conditions are looked up first and the rest go through the switch. A case label for an id
// already in kFamilyConditions would never be reached.
std::int32_t RuleEvalBuiltinCondition(DriverContext* context, int condition) {
  // Only the low 16 bits count, so 66378 is treated as 842.
  const auto id = static_cast<std::uint16_t>(condition);
  const int family = EvalFamilyCondition(context, id);
  // An answer of 0 is final too; only -1 goes on to the switch.
  if (family >= 0) return family;
  switch (id) {
    case 749: case 750: case 791: case 792: case 793: return RuleAlwaysFalse(context);
    case 766: return RuleRollSupportsSize(context, 0);
    case 767: return RuleRollSupportsSize(context, 1);
    case 768: return RuleRollSupportsSize(context, 2);
    // The second argument is the paper source code. Sources 287, 288 and 295 return in conditions
    // 805, 806 and 809, which ask about cutting instead of the loaded size.
    case 770: return RuleTrayHasCurrentSize(context, 287);
    case 771: return RuleTrayHasCurrentSize(context, 288);
    case 774: return RuleTrayHasCurrentSize(context, 295);
    case 789: return RuleFolderSupportsSize(context);
    case 790: return RuleFoldingSupportsSize(context);
    // The size is resolved at each call, so the cut test sees the actual output size and not a
    // same-as-paper or automatic code.
    case 805: return RuleTrayCutSupportsSize(context, 287, RuleCurrentPaperSize(context));
    case 806: return RuleTrayCutSupportsSize(context, 288, RuleCurrentPaperSize(context));
    case 809: return RuleTrayCutSupportsSize(context, 295, RuleCurrentPaperSize(context));
    case 812: return RuleFinBFPortSetA4Letter(context);
    case 813: return RuleFinBFPortSetLong(context);
    case 814: return RuleFinBFSizeOrB5LandSet(context);
    case 842: return RuleIsEffectiveLandscape(context);
    // Source codes do not follow the order of the ids here: 843 asks source 7, 844 source 1, 845
    // source 3.
    case 843: return RuleTrayHasCurrentSize(context, 7);
    case 844: return RuleTrayHasCurrentSize(context, 1);
    case 845: return RuleTrayHasCurrentSize(context, 3);
    case 846: return RuleTrayHasCurrentSize(context, 2);
    case 847: case 852: return RuleTrayHasCurrentSize(context, 256);
    case 848: return RuleTrayHasCurrentSize(context, 11);
    case 849: return RuleTrayHasCurrentSize(context, 4);
    case 853: return RuleTrayHasCurrentSize(context, 261);
    case 855: return RuleTrayHasCurrentSize(context, 262);
    case 856: return RuleTrayHasCurrentSize(context, 263);
    // True only for a strict portrait requirement. When either orientation will do (3) or none is
    // known (0), both 850 and 851 answer 0.
    case 850: return RuleGetFinishingFeedOrientation(context) == 1;
    case 851: return RuleGetFinishingFeedOrientation(context) == 2;
    // The call returns 0 when the requested resolution may stay, so the condition is 1 for an
    // acceptable resolution and 0 when another has to replace it.
    case 858: return RuleGetAllowedResolutionAtMost(context, 1) == 0;
    case 859:
      return RuleSideTrayMatchesMain(context, item::zdmCoverInputTray);
    case 860:
      return RuleSideTrayMatchesMain(context, item::zdmMPInputTray);
    case 861:
      return RuleSideTrayMatchesMain(context, item::zdmBackCoverInputTray);
    case 862:
      return RuleSideTrayMatchesMain(context, item::wdmChapterTray);
    case 863:
      return RuleSideTrayMatchesMain(context, item::zdmReverseCoverInputTray);
    case 864: return RuleIsFittingActive(context);
    case 865: return RulePaperClassIs(context, 1);
    case 866: return RulePaperClassIs(context, 2);
    case 867: return RulePaperClassIs(context, 3);
    // The last argument is the wanted orientation: 868 asks for landscape, 869 for the other.
    case 868: return RulePaperClassFits(context, 1);
    case 869: return RulePaperClassFits(context, 0);
    case 874:
      // The length item and the tray item have to come from the same custom size; 874, 875 and 882
      // each pass their own pair.
      return RuleFreeSizeLengthExceeds(context, item::zdmPaperFreeSizeLength, item::zdmPaperFreeSizeTray);
    case 875:
      return RuleFreeSizeLengthExceeds(context, item::zdmPrintFreeSizeLength, item::zdmPrintFreeSizeTray);
    case 876:
      return RuleFreeSizeIsLong(context, item::zdmPaperFreeSizeLength);
    case 877:
      return RuleFreeSizeIsLong(context, item::zdmPrintFreeSizeLength);
    case 878:
    case 880:
      // Widths go through the same test as lengths, with just the item changed; 878 and 880 share
      // one answer.
      return RuleFreeSizeIsLong(context, item::zdmPaperFreeSizeWidth);
    case 879:
    case 881:
      return RuleFreeSizeIsLong(context, item::zdmPrintFreeSizeWidth);
    case 882:
      return RuleFreeSizeLengthExceeds(context, item::wdmFreeSizeLength, item::wdmFreeSizeTray);
    case 883:
      return RuleFreeSizeIsLong(context, item::wdmFreeSizeLength);
    case 884:
    case 885:
      return RuleFreeSizeIsLong(context, item::wdmFreeSizeWidth);
    case 886: return RuleAutoResolutionDown(context);
    case 887: return RuleAuto32ResolutionDown(context);
    case 888: case 889: case 890: return 0;
    default: return 0;
  }
}

}  // namespace zema
