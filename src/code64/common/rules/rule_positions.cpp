// Staple and punch positions: a position is fixed relative to the sheet as it travels through the
// finisher, so whether it can be served depends on how the paper lies in the tray, on the printed
// sheet's orientation, on the size and on the finisher variant installed.
#include <initializer_list>

#include "rules/option_rules.h"
#include "items/item_ids.h"
#include "rules/rule_items.h"

namespace zema {
namespace {

using F = FinisherFamily;

// What one evaluation of a position condition looks at.
struct Feed {
  std::uint16_t size;
  bool p, ls, l;  // lies portrait, lies landscape, the sheet is landscape
  // p and ls are separate bits. With both set, Same and Cross are both true for either sheet
  // direction, since one of the two ways of lying fits; with neither set, both are false.
  bool Same() const { return (p && !l) || (ls && l); }
  bool Cross() const { return (p && l) || (ls && !l); }
  // The portrait side does not take B5.
  bool SameNoB5() const { return (p && !l && size != 13) || (ls && l); }
  bool CrossNoB5() const { return (p && l && size != 13) || (ls && !l); }
};

Feed ReadFeed(DriverContext* context) {
  const std::uint16_t size = RuleCurrentPaperSize(context);
  // Bit 1 says the current size lies portrait, bit 2 that it lies landscape. The flags are read
  // once for each evaluation, so the position tests all work from the same Feed.
  const std::uint16_t flags = RuleTrayFeedFlags(context, size);
  return {size, (flags & 1) != 0, (flags & 2) != 0, RuleIsEffectiveLandscape(context) == 1};
}

bool IsCachedSet(DriverContext* context, int item) { return RuleCachedValue(context, item) != 0; }
std::uint16_t StapleCode(DriverContext* context) {
  return static_cast<std::uint16_t>(RuleCachedValue(context, item::zdmStapleType));
}
std::uint16_t PunchCode(DriverContext* context) {
  return static_cast<std::uint16_t>(RuleCachedValue(context, item::zdmPunchType));
}

bool IsMfGroup(F family) {
  // FinDom is left out because it has its own staple and punch tables, though FeedColumn does put
  // it in the same column as most of these.
  return family == F::FinMF || family == F::FinFIN4 || family == F::Fin50 || family == F::Fin100 ||
         family == F::FinCalverno;
}

// Staple position D (68): the paper lies portrait and the model does not refuse the size.
bool PositionDFits(DriverContext* context, F family, const Feed& feed) {
  if (family == F::Fin50 || !feed.p) return false;
  // For FinFIN4 and Fin100, position D also requires FinBF to be installed.
  if ((family == F::FinFIN4 || family == F::Fin100) && !RuleFinFamilyPresent(context, F::FinBF)) return false;
  const auto model = static_cast<std::uint16_t>(RuleModelCode(context));
  for (const StapleRefusalRow* row = tables::staple_refusals; row->family != F::Count; ++row) {
    if (row->family != family) continue;
    // The first row of the family that names the model, or names no models at all, decides alone.
    // A row without models must therefore follow the family's model-specific rows, or those would
    // never be reached.
    if (!row->models || RuleListHas(row->models, model)) return !RuleListHas(row->refused, feed.size);
  }
  // A family with no matching row has no refusals.
  return true;
}

bool FinBFStapleFits(DriverContext* context) {
  if (!RuleFinFamilyPresent(context, F::FinBF)) return false;
  const bool l = RuleIsEffectiveLandscape(context) == 1;
  const bool a = RuleFinPortSet(context, F::FinBF), b = RuleFinLandSet(context, F::FinBF);
  switch (StapleCode(context)) {
    // Size 9 lying portrait fails RuleFinPortSet for FinBF, because 9 is not a portrait-only size,
    // so the extra call is what lets 33 and 34 accept it.
    case 33: case 34: return a || b || RuleFinBFPortSetA4Letter(context);
    // With size 8 set portrait, a is true: a portrait sheet passes 65, and a landscape sheet
    // passes 66 and 67 instead.
    case 65: return (a && !l) || (b && l);
    case 66: case 67: return (a && l) || (b && !l);
    case 68: return RuleFinBFPortSetLong(context);
    default: return false;
  }
}

int PunchGroup(std::uint16_t code) {
  if (code >= 1 && code <= 3) return kPunchG1;
  if (code >= 17 && code <= 19) return kPunchG2;
  if (code >= 33 && code <= 35) return kPunchG3;
  if (code >= 49 && code <= 51) return kPunchG4;
  // A code outside the ranges gives 0, which shares no bit with any mask, so RuleFinPunchFits
  // refuses it even when every group is allowed.
  return code == 66 ? kPunch66 : 0;
}

// The positions the installed variant allows: the first set option item of the family decides.
std::uint16_t AllowedGroups(DriverContext* context, F family) {
  for (const PunchOptionRow* row = tables::punch_options; row->family != F::Count; ++row) {
    if (row->family != family) continue;
    // A negative item is a FIN4 member number: -2 reads member 2, whose real item id depends on
    // the model.
    const bool set = row->item < 0 ? RuleFin4Member(context, -row->item) != 0 : IsCachedSet(context, row->item);
    if (!set) continue;
    std::uint16_t groups = row->groups;
    // On model 144 the Fin100 option gains the second group and on model 165 code 66, on top of
    // what its row grants.
    if (row->item == item::zdmOutputOption2TypeFin100 && RuleIsModel(context, 144)) groups |= kPunchG2;
    if (row->item == item::zdmOutputOption2TypeFin100 && RuleIsModel(context, 165)) groups |= kPunch66;
    // Rows after the first set one are not merged in, so the order of a family's rows matters when
    // several options are set.
    return groups;
  }
  // With no option item set, the variant limits nothing and the later tests decide.
  return 0xFFFF;
}

// Positions of the second and third groups on paper lying landscape: 1 unless the model refuses.
bool MfCrossFits(DriverContext* context, F family, const Feed& feed) {
  // Only size 6 on model 144 can be refused; there FinMF and FinCalverno each check their own pair
  // of option items, and Fin50 passes.
  if (!RuleIsModel(context, 144) || feed.size != 6) return true;
  if (family == F::FinMF)
    return !IsCachedSet(context, item::zdmOutputOption2TypeFIN1NA) && !IsCachedSet(context, item::zdmOutputOption2TypeFIN1EU);
  if (family == F::FinCalverno)
    return !IsCachedSet(context, item::zdmOutputOption2TypeFIN4NA2) && !IsCachedSet(context, item::zdmOutputOption2TypeFIN4EU);
  return true;
}

bool MfPunch(DriverContext* context, F family, const Feed& feed, std::uint16_t code) {
  const bool unrestricted = RuleFinSizeNotInList(family, feed.size);
  switch (code) {
    // The first and fourth groups depend only on how the paper lies against the sheet, not on the
    // restricted sizes.
    case 1: case 49: return feed.Same();
    case 2: case 3: case 50: case 51: return feed.Cross();
    case 17: case 33:
      // The landscape answer is final when the sheet matches it: if the paper also lies portrait,
      // that side is not tried after a refusal. The restricted list applies to the portrait side
      // only.
      if (feed.ls && feed.l) return MfCrossFits(context, family, feed);
      return feed.p && !feed.l && unrestricted;
    case 18: case 19: case 34: case 35:
      if (feed.ls && !feed.l) return MfCrossFits(context, family, feed);
      return feed.p && feed.l && unrestricted;
    default: return false;
  }
}

bool Fin4Punch(DriverContext* context, F family, const Feed& feed, std::uint16_t code) {
  const bool fin100 = family == F::Fin100;
  // a and b stand for the same kind of variant in both families: Fin100 has its own option items,
  // FinFIN4 uses members 2 and 4.
  const bool a = fin100 ? IsCachedSet(context, item::zdmOutputOption2TypeFIN3NA) : RuleFin4Member(context, 2) != 0;
  const bool b = fin100 ? IsCachedSet(context, item::zdmOutputOption2TypeFIN3EU) : RuleFin4Member(context, 4) != 0;
  const bool m144 = RuleIsModel(context, 144);
  const bool unrestricted = RuleFinSizeNotInList(family, feed.size);
  const bool g2_fits = !(m144 && a && feed.size == 6);
  const bool g3_fits = !(m144 && b && (feed.size == 6 || feed.size == 13));
  // Third group on the portrait side. Other models need only an unrestricted size; model 144 also
  // needs b and a size other than 12.
  const bool f = unrestricted && (!m144 || (b && feed.size != 12));
  const bool ne_refuses = m144 && IsCachedSet(context, item::zdmOutputOption2TypeFIN3NE) && feed.size == 6;
  switch (code) {
    case 1: return feed.Same();
    case 2: case 3: return feed.Cross();
    // The condition covers both ls and l, so g2_fits decides alone for a landscape feed under a
    // landscape sheet. On model 144 with a set, size 6 is false there, though lying portrait under
    // a portrait sheet it passes if unrestricted.
    case 17: return feed.ls && feed.l ? g2_fits : feed.p && !feed.l && unrestricted;
    case 18: case 19: return feed.ls && !feed.l ? g2_fits : feed.p && feed.l && unrestricted;
    case 33: return feed.ls && feed.l ? g3_fits : feed.p && !feed.l && f;
    case 34: case 35: return feed.ls && !feed.l ? g3_fits : feed.p && feed.l && f;
    // FinFIN4 has no fourth group. RuleGetFinishingFeedOrientation skips codes 49 to 51 for it
    // too, so the two must change together.
    case 49: return fin100 && ((feed.ls && feed.l) || (feed.p && !feed.l && !ne_refuses));
    case 50: case 51: return fin100 && ((feed.ls && !feed.l) || (feed.p && feed.l && !ne_refuses));
    case 66:
      // Code 66 exists for Fin100 only, with the paper and the sheet both portrait.
      return fin100 && feed.p && !feed.l && (feed.size == 9 || feed.size == 256 || feed.size == 448 ||
                                             RuleIsCustomSizeSlot(feed.size));
    default: return false;
  }
}

bool DomPunch(DriverContext* context, const Feed& feed, std::uint16_t code) {
  const bool na2 = IsCachedSet(context, item::zdmOutputOption2TypeFIN4NA2);
  // With the NA2 option set, the first group on the landscape side is left with sizes 9 and 1, and
  // on the portrait side only size 12 drops out.
  const bool j = !na2 || feed.size == 9 || feed.size == 1;
  const bool b4_refused = na2 && feed.size == 12;
  const bool unrestricted = RuleFinSizeNotInList(F::FinDom, feed.size);
  const bool a4_letter = feed.size == 9 || feed.size == 1;
  switch (code) {
    case 1: return feed.ls && feed.l ? j : feed.p && !feed.l && !b4_refused;
    case 2: case 3: return feed.ls && !feed.l ? j : feed.p && feed.l && !b4_refused;
    case 17: return feed.ls && feed.l ? a4_letter : feed.p && !feed.l && unrestricted;
    case 18: case 19: return feed.ls && !feed.l ? a4_letter : feed.p && feed.l && unrestricted;
    // The third group takes one size each way: 9 lying landscape, 8 lying portrait.
    case 33: return feed.ls && feed.l ? feed.size == 9 : feed.p && !feed.l && feed.size == 8;
    case 34: case 35: return feed.ls && !feed.l ? feed.size == 9 : feed.p && feed.l && feed.size == 8;
    case 49: return feed.Same();
    case 50: case 51: return feed.Cross();
    default: return false;
  }
}

// Staple table of the feed orientation: 0-3 as answered, 4 portrait sheet 1 / landscape 2, 5 the
// reverse. Columns: Fin2000, Fin1000, FinBF, Fin14, Fin15, the FinMF group, Fin50.
constexpr std::uint8_t kPL = 4, kLP = 5;
struct FeedRow {
  // Two codes that share a row; a row for a single code repeats it.
  std::uint16_t codes[2];
  // The column order is the one FeedColumn returns, so the two have to change together.
  std::uint8_t answer[7];
};
constexpr FeedRow kFeedRows[] = {
    {{33, 33}, {kPL, kPL, 3, 0, 0, kPL, kPL}}, {{34, 34}, {kLP, kLP, 3, 0, 0, kLP, kLP}},
    {{65, 65}, {kPL, 0, kPL, 0, kPL, kPL, kPL}}, {{66, 67}, {kLP, 0, kLP, 0, kLP, kLP, kLP}},
    {{49, 49}, {3, 0, 0, kPL, 3, 3, 3}},        {{50, 50}, {3, 0, 0, kLP, 3, 3, 3}},
    {{68, 68}, {0, 0, 1, 0, 0, 1, 0}},
};

int FeedColumn(F family) {
  switch (family) {
    case F::Fin2000: return 0;
    case F::Fin1000: return 1;
    case F::FinBF: return 2;
    case F::Fin14: return 3;
    case F::Fin15: return 4;
    // Fin50 differs from column 5 only in code 68, where it answers 0, in line with PositionDFits
    // refusing it.
    case F::Fin50: return 6;
    default: return 5;
  }
}

bool PunchesFirst(F family) {
  // The same four families are named again as strict in RuleGetFinishingFeedOrientation; for them
  // the punch setting never affects the feed.
  return family != F::Fin1000 && family != F::FinBF && family != F::Fin14 && family != F::Fin15;
}

// The no-punch variant test of the feed orientation. FIN4 has no variant without a punch unit, so
// nothing stops it punching.
bool NoPunchPasses(DriverContext* context, F family) {
  // Fin2000 is blocked by either of two items, more than the single no_punch field of a row can
  // hold.
  if (family == F::Fin2000)
    return !IsCachedSet(context, item::zdmOutputOptionTypeFin2000NoPunch) &&
           !IsCachedSet(context, item::zdmOutputOption2TypeFin3000NoPunch);
  const std::uint16_t item = tables::finisher_families[static_cast<int>(family)].no_punch;
  // An item of 0 means the family has no such variant, so the test passes.
  return item == 0 || !IsCachedSet(context, item);
}

}  // namespace

bool RuleFinStapleFits(DriverContext* context, F family) {
  // FinBF is answered from the set conditions, which read the trays themselves, so no Feed is
  // built for it.
  if (family == F::FinBF) return FinBFStapleFits(context);
  if (family == F::Fin2000) return false;
  const Feed feed = ReadFeed(context);
  // Stapling uses the plain size list, while punching below uses the extended one; a size can
  // therefore be punched and still not stapled.
  if (!RuleFinFamilyPresent(context, family) || !RuleFinSizeInList(context, family, feed.size, false)) return false;
  // Codes 49 and 50 return true for Fin15 and the MF group without looking at the feed, so paper
  // that lies neither way has to be stopped here.
  if (!feed.p && !feed.ls) return false;
  const std::uint16_t code = StapleCode(context);
  if (family == F::FinDom) {
    switch (code) {
      case 33: case 65: return feed.SameNoB5();
      case 34: case 66: case 67: return feed.CrossNoB5();
      case 49: case 50: return feed.ls || (feed.p && feed.size != 13);
      case 68: return feed.p && feed.size != 13;
      default: return false;
    }
  }
  switch (code) {
    case 33: return (family == F::Fin1000 || IsMfGroup(family)) && feed.Same();
    case 34: return (family == F::Fin1000 || IsMfGroup(family)) && feed.Cross();
    case 65: return (family == F::Fin15 || IsMfGroup(family)) && feed.Same();
    case 66: case 67: return (family == F::Fin15 || IsMfGroup(family)) && feed.Cross();
    // Fin14 needs the sheet direction to match and refuses size 13 on the portrait side. Fin15 and
    // the MF group take this position either way round.
    case 49: return family == F::Fin14 ? feed.SameNoB5() : family == F::Fin15 || IsMfGroup(family);
    case 50: return family == F::Fin14 ? feed.CrossNoB5() : family == F::Fin15 || IsMfGroup(family);
    case 68: return IsMfGroup(family) && PositionDFits(context, family, feed);
    default: return false;
  }
}

bool RuleFinPunchFits(DriverContext* context, F family) {
  const std::uint16_t no_punch = tables::finisher_families[static_cast<int>(family)].no_punch;
  if (no_punch != 0 && IsCachedSet(context, no_punch)) return false;
  const Feed feed = ReadFeed(context);
  if (!RuleFinFamilyPresent(context, family) || !RuleFinSizeInList(context, family, feed.size, true)) return false;
  // This has to be checked apart from the list, because RuleFinSizeInList accepts 512 for Fin50 on
  // model 162.
  if ((family == F::Fin50 || family == F::FinCalverno) && feed.size == 512 && RuleIsModel(context, 162)) return false;
  if (!feed.p && !feed.ls) return false;
  const std::uint16_t code = PunchCode(context);
  // The installed variant is asked before the per-family tables, so those need not check whether
  // the code's group exists on it.
  if (!(AllowedGroups(context, family) & PunchGroup(code))) return false;
  // FinFIN4 is not among these families, although RuleFinSizeListedExt refuses the two sizes for
  // it as well.
  if ((family == F::FinMF || family == F::Fin50 || family == F::Fin100) && (feed.size == 517 || feed.size == 93) &&
      (RuleIsModel(context, 158) || RuleIsModel(context, 165))) {
    return false;
  }
  switch (family) {
    case F::FinMF:
    case F::Fin50:
    case F::FinCalverno: return MfPunch(context, family, feed, code);
    case F::FinFIN4:
    case F::Fin100: return Fin4Punch(context, family, feed, code);
    case F::FinDom: return DomPunch(context, feed, code);
    default: return false;
  }
}

std::uint16_t RuleGetFinishingFeedOrientation(DriverContext* context) {
  int deciding = -1;
  // The first installed family in enum order decides alone. If its list lacks the size, the answer
  // is 0 and no other installed family is tried.
  for (int f = 0; f < static_cast<int>(F::Count) && deciding < 0; ++f) {
    if (RuleFinFamilyPresent(context, static_cast<F>(f))) deciding = f;
  }
  if (deciding < 0) return 0;
  const auto family = static_cast<F>(deciding);
  const std::uint16_t size = RuleCurrentPaperSize(context);
  const bool strict = family == F::Fin1000 || family == F::FinBF || family == F::Fin14 || family == F::Fin15;
  if (!RuleFinSizeInList(context, family, size, !strict)) return 0;
  const bool l = RuleIsEffectiveLandscape(context) == 1;
  // Under a landscape sheet as_sheet is 2 and across_sheet is 1; under a portrait sheet they swap.
  const std::uint16_t as_sheet = l ? 2 : 1, across_sheet = l ? 1 : 2;
  // Punching outranks stapling: once a punch code gives an answer the staple code is not read. A
  // code that gives none falls through to the staple part.
  if (PunchesFirst(family) && IsCachedSet(context, item::zdmFuncSelectPunch) && NoPunchPasses(context, family)) {
    const std::uint16_t code = PunchCode(context);
    const bool answers = !(family == F::FinFIN4 && code >= 49 && code <= 51);
    if (answers && (code == 1 || code == 17 || code == 33 || code == 49)) return as_sheet;
    if (answers && (code == 2 || code == 3 || code == 18 || code == 19 || code == 34 || code == 35 || code == 50 ||
                    code == 51)) {
      return across_sheet;
    }
    // This answer is 1 whichever way the sheet is turned, as Fin4Punch accepts code 66 only on
    // paper lying portrait.
    if (family == F::Fin100 && code == 66) return 1;
  }
  if (!IsCachedSet(context, item::zdmFuncSelectStaple)) return 3;
  const std::uint16_t code = StapleCode(context);
  for (const FeedRow& row : kFeedRows) {
    if (code != row.codes[0] && code != row.codes[1]) continue;
    const std::uint8_t answer = row.answer[FeedColumn(family)];
    // Code 66 on Fin15 finds the {66, 67} row and kLP in column 4, so a landscape sheet gives 1
    // and a portrait sheet 2.
    return answer == kPL ? as_sheet : answer == kLP ? across_sheet : answer;
  }
  // Stapling is on but the code has no row, so the answer is 0, not the 3 given when stapling is
  // off.
  return 0;
}

}  // namespace zema
