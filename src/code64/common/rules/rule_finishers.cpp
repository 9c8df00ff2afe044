// Finisher families: whether a family is installed, which paper sizes it handles, and whether
// the current size is loaded in the current tray the way the family needs it.
#include <initializer_list>

#include "rules/option_rules.h"
#include "rules/rule_items.h"

namespace zema {
namespace {

using F = FinisherFamily;

// FinBF's list for RuleFinPortSet, and the sizes RuleFinLandSet turns down for the other families.
// RuleListHas is also handed bare pointers with no length, so the closing 0 marks the end and new
// codes go before it.
constexpr std::uint16_t kPortraitOnly[] = {8, 12, 5, 3, 514, 513, 14, 517, 512, 0};

// The enum value is the row number and there is no range check, so the table must keep the enum's
// order and F::Count must not be passed.
const FinisherFamilyRow& Row(F family) { return tables::finisher_families[static_cast<int>(family)]; }

bool AnySet(DriverContext* context, std::initializer_list<int> items) {
  for (int item : items) {
    if (RuleCachedValue(context, item) != 0) return true;
  }
  return false;
}

// The extended form's additions beyond the list.
bool ExtendedAddition(DriverContext* context, F family, std::uint16_t size) {
  const bool custom = RuleIsCustomSizeCode(size);
  // RuleFinSizeInList asks this only after the plain list has missed, so a case holds just the
  // extras. Size 6 mostly depends on the family being installed; for Fin2000 it depends on five
  // particular option items instead.
  switch (family) {
    case F::Fin2000:
      return size == 11 || (size == 6 && AnySet(context, {10058, 10074, 10075, 10076, 10077}));
    case F::FinMF:
    case F::Fin50:
      return size == 11 || (size == 6 && RuleFinFamilyPresent(context, family)) || (custom && RuleIsModel(context, 162));
    case F::FinFIN4:
      return size == 11 || (size == 6 && RuleFinFamilyPresent(context, family));
    case F::Fin100:
      return size == 11 || (size == 6 && RuleFinFamilyPresent(context, family)) ||
             (size == 512 && RuleIsModel(context, 162)) || (custom && RuleIsModel(context, 165));
    case F::FinDom:
      return size == 6 && RuleFinFamilyPresent(context, family);
    case F::FinCalverno:
      // Statement needs the family installed, as with every other family.
      return size == 11 || (size == 6 && RuleFinFamilyPresent(context, family)) || (custom && RuleIsModel(context, 162));
    default:
      return false;
  }
}

// The form of the list the PortSet and LandSet conditions use.
bool ListedForSet(DriverContext* context, F family, std::uint16_t size) {
  // Fin1000, Fin14 and Fin15 have no case in ExtendedAddition, so the plain form gives them the
  // same answer as the extended one. FinBF gets here only for the portrait condition, because
  // RuleFinLandSet answers for it earlier.
  switch (family) {
    case F::Fin1000:
    case F::Fin14:
    case F::Fin15: return RuleFinSizeInList(context, family, size, false);
    case F::FinBF: return RuleIsPortraitOnlySize(size);
    default: return RuleFinSizeInList(context, family, size, true);
  }
}

bool Refused(DriverContext* context, F family, std::uint16_t size, bool landscape) {
  // These refusals override the list. Size 11, for example, is an extended addition for FinMF, yet
  // on model 138 both set conditions fail for it. Fin14 refuses 7, 13 and 93 in portrait on every
  // model, but in landscape only 7 on model 131.
  switch (family) {
    case F::Fin14:
      return landscape ? size == 7 && RuleIsModel(context, 131) : size == 7 || size == 13 || size == 93;
    case F::Fin15: return !landscape && size == 512 && RuleIsModel(context, 142);
    case F::FinMF:
    case F::FinFIN4:
    case F::Fin50:
    case F::Fin100: return size == 11 && RuleIsModel(context, 138);
    default: return false;
  }
}

}  // namespace

bool RuleFinFamilyPresent(DriverContext* context, F family) {
  const FinisherFamilyRow& row = Row(family);
  // The members' item ids depend on the model, so they are read through RuleFin4Member and the
  // row's presence list is not consulted.
  if (row.fin4_members) {
    for (int member = 1; member <= 4; ++member) {
      if (RuleFin4Member(context, member) != 0) return true;
    }
    return false;
  }
  for (const std::uint16_t* item = row.presence; *item; ++item) {
    if (RuleCachedValue(context, *item) != 0) return true;
  }
  return false;
}

bool RuleFinSizeInList(DriverContext* context, F family, std::uint16_t size, bool extended) {
  // This has to come before the list lookup, which could otherwise accept 517 or 93 from the
  // family's own row.
  if ((family == F::Fin14 || family == F::Fin15) && RuleIsModel(context, 146) && (size == 517 || size == 93)) return false;
  if (RuleListHas(Row(family).sizes, size)) return true;
  // Size 512 on model 162 counts even in the plain form here, whereas Fin100 gets it only in the
  // extended form.
  if ((family == F::FinMF || family == F::Fin50) && size == 512 && RuleIsModel(context, 162)) return true;
  return extended && ExtendedAddition(context, family, size);
}

bool RuleFinSizeNotInList(F family, std::uint16_t size) { return !RuleListHas(Row(family).restricted, size); }

bool RuleIsPortraitOnlySize(std::uint16_t size) { return RuleListHas(kPortraitOnly, size); }

// The set conditions ask first whether the family is there at all, which is the cheaper question
// and on most printers the end of it, before they work out the current paper size.
bool RuleFinPortSet(DriverContext* context, F family) {
  if (!RuleFinFamilyPresent(context, family)) return false;
  const std::uint16_t size = RuleCurrentPaperSize(context);
  return !Refused(context, family, size, false) && ListedForSet(context, family, size) &&
         RuleMainTrayHolds(context, size, 0);
}

bool RuleFinLandSet(DriverContext* context, F family) {
  if (!RuleFinFamilyPresent(context, family)) return false;
  const std::uint16_t size = RuleCurrentPaperSize(context);
  // FinBF lying landscape has its own three sizes and skips both the refusals and the list.
  if (family == F::FinBF) return (size == 1 || size == 9 || size == 13) && RuleMainTrayHolds(context, size, 1);
  return !Refused(context, family, size, true) && ListedForSet(context, family, size) &&
         !RuleIsPortraitOnlySize(size) && RuleMainTrayHolds(context, size, 1);
}

bool RuleFinSizeListed(DriverContext* context, F family) {
  // Only the size is judged; whether the family is installed is left to the caller.
  return RuleFinSizeInList(context, family, RuleCurrentPaperSize(context), false);
}

bool RuleFinSizeListedExt(DriverContext* context, F family) {
  const std::uint16_t size = RuleCurrentPaperSize(context);
  const bool fin_pair = family == F::FinMF || family == F::FinFIN4 || family == F::Fin50 || family == F::Fin100;
  // The refusal applies before the list is read, and RuleFinSizeListed does not make it.
  if (fin_pair && (size == 517 || size == 93) && (RuleIsModel(context, 158) || RuleIsModel(context, 165))) return false;
  return RuleFinSizeInList(context, family, size, true);
}

bool RuleFinSizeUnrestricted(DriverContext* context, F family) {
  return RuleFinSizeNotInList(family, RuleCurrentPaperSize(context));
}

bool RuleFinBFPortSetA4Letter(DriverContext* context) {
  const std::uint16_t size = RuleCurrentPaperSize(context);
  // Sizes 9 and 1 are not in kPortraitOnly, so RuleFinPortSet answers false for FinBF with them;
  // this condition covers that case.
  return RuleFinFamilyPresent(context, F::FinBF) && (size == 9 || size == 1) && RuleMainTrayHolds(context, size, 0);
}

bool RuleFinBFPortSetLong(DriverContext* context) {
  const std::uint16_t size = RuleCurrentPaperSize(context);
  if (!RuleFinFamilyPresent(context, F::FinBF)) return false;
  // Size 5 is in kPortraitOnly and would pass below, so it is stopped here unless the model is
  // 151.
  if (size == 5 && !RuleIsModel(context, 151)) return false;
  return (size == 9 || size == 1 || RuleIsPortraitOnlySize(size)) && RuleMainTrayHolds(context, size, 0);
}

bool RuleFinBFSizeOrB5LandSet(DriverContext* context) {
  const std::uint16_t size = RuleCurrentPaperSize(context);
  // A size in FinBF's row passes however the paper lies; only 13 must also be in the main tray in
  // landscape.
  return RuleListHas(Row(F::FinBF).sizes, size) || (size == 13 && RuleMainTrayHolds(context, 13, 1));
}

}  // namespace zema
