// Per-model rules: trays grouped by paper class, the wide-format models' rolls, cut tray and
// folder, and the custom-size length limits.
#include <initializer_list>

#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "rules/option_rules.h"
#include "rules/rule_items.h"

namespace zema {
namespace {

constexpr std::uint16_t kRoll1 = 287, kRoll2 = 288, kCutTray = 295, kManual = 4;

std::uint16_t MachineId(DriverContext* context) {
  return static_cast<std::uint16_t>(RuleItemValue(context, item::zdmMachineID));
}

// The first row that lists the machine decides. Null means the model has no row, which
// AnyModelTray treats as having no trays.
const std::uint16_t* ModelTrayList(DriverContext* context) {
  const std::uint16_t machine = MachineId(context);
  for (const ModelTrayRow* row = tables::model_trays; row->models; ++row) {
    if (RuleListHas(row->models, machine)) return row->sources;
  }
  return nullptr;
}

// Calls `each` (paper, orientation) for every source of the model's tray list until it answers true.
template <class Each>
bool AnyModelTray(DriverContext* context, Each each) {
  const std::uint16_t* sources = ModelTrayList(context);
  for (; sources && *sources; ++sources) {
    // Should the call leave these untouched, the orientation stays -1 and cannot match the 0 that
    // RulePaperClassFits looks for.
    std::int16_t paper = -1;
    std::int32_t orientation = -1;
    RuleTrayGetPaper(context, *sources, &paper, &orientation);
    if (each(static_cast<std::uint16_t>(paper), orientation)) return true;
  }
  return false;
}

bool AnyTrayHoldsSize(DriverContext* context, std::uint16_t size, int orientation) {
  return AnyModelTray(context, [&](std::uint16_t paper, int o) { return paper == size && o == orientation; });
}

bool AnyTrayHoldsClass(DriverContext* context, int paper_class, int orientation) {
  return AnyModelTray(context, [&](std::uint16_t paper, int o) {
    // The orientation is compared first because the class lookup reads the machine id and walks a
    // table for each tray.
    return o == orientation && RuleGetPaperClass(context, paper) == paper_class;
  });
}

// The supplies of `roll` in `table`; null when the roll code has no row there.
const std::uint16_t* Supplies(RollTable table, std::uint16_t roll) {
  // The table ends at the row whose table is RollTable::Count, so that row must stay last.
  for (const RollSupplyRow* row = tables::roll_supplies; row->table != RollTable::Count; ++row) {
    if (row->table == table && row->roll == roll) return row->supplies;
  }
  return nullptr;
}

bool Tray16(DriverContext* context, int item, std::uint16_t value) {
  return static_cast<std::uint16_t>(RuleItemValue(context, item)) == value;
}
// Only the exact value 1 counts as on; another nonzero value is off.
bool FunctionOn(DriverContext* context, int item) { return static_cast<std::int32_t>(RuleItemValue(context, item)) == 1; }

std::uint16_t MainSource(DriverContext* context) {
  return static_cast<std::uint16_t>(RuleCachedValue(context, item::dmDefaultSource));
}

// The paper of the roll or cut tray feeding now; none for any other source.
struct FoldingPaper {
  // When this is false the other two fields are filler zeros. Orientation 0 is also a real answer,
  // so this flag has to be tested first.
  bool present;
  std::uint16_t paper;
  std::int32_t orientation;
};
FoldingPaper MainRollOrCutPaper(DriverContext* context) {
  const std::uint16_t source = MainSource(context);
  if (source != kRoll1 && source != kRoll2 && source != kCutTray) return {false, 0, 0};
  std::int16_t paper = -1;
  std::int32_t orientation = -1;
  RuleTrayGetPaper(context, source, &paper, &orientation);
  return {true, static_cast<std::uint16_t>(paper), orientation};
}

// The tray holds exactly the size, set portrait, for one of `sizes`. A roll answers through its own
// orientation item like the cut tray.
bool SameCodeRule(const FoldingPaper& d, std::uint16_t size, std::initializer_list<std::uint16_t> sizes) {
  // Paper 8 at orientation 0 passes for size 8 with the list {8}; the same paper at orientation 1
  // fails, and so does size 9 because it differs from the paper.
  if (!d.present || d.paper != size || d.orientation != 0) return false;
  for (std::uint16_t s : sizes) {
    if (s == size) return true;
  }
  return false;
}

bool ChapterUsesManualTray(DriverContext* context) {
  // The chapter trays keep their values while the function is off, so they count only when it is
  // on.
  if (!FunctionOn(context, item::zdmFuncSelectChapter)) return false;
  for (int item : {1026, 1020, 1021, 1022, 1028, 1029, 1030, 1031}) {
    if (Tray16(context, item, kManual)) return true;
  }
  return false;
}

}  // namespace

bool RuleIsFittingActive(DriverContext* context) { return ItemIsAutoFitPaper(context); }

int RuleGetPaperClass(DriverContext* context, std::uint16_t size) {
  const std::uint16_t machine = MachineId(context);
  for (const PaperClassTable* table = tables::paper_classes; table->models; ++table) {
    // The first table that lists the machine is final: a size missing from it gets class 0, and
    // later tables are not tried.
    if (!RuleListHas(table->models, machine)) continue;
    for (const PaperClassRow* row = table->rows; row->paper; ++row) {
      if (row->paper == size) return row->paper_class;
    }
    return 0;
  }
  return 0;
}

bool RulePaperClassIs(DriverContext* context, int paper_class) {
  // Asking for class 0 is true for a size that has no class on this model.
  return RuleGetPaperClass(context, RuleCurrentPaperSize(context)) == paper_class;
}

bool RuleIsManualTrayFree(DriverContext* context) {
  // The main source blocks the tray outright. The cover, mark, back and reverse cover trays block
  // it only while their function is on, so a leftover 4 in a disabled function does no harm.
  if (Tray16(context, item::dmDefaultSource, kManual)) return false;
  if (Tray16(context, item::zdmCoverInputTray, kManual) && FunctionOn(context, item::zdmFuncSelectCover)) return false;
  if (Tray16(context, item::zdmMPInputTray, kManual) && FunctionOn(context, item::zdmFuncSelectMark)) return false;
  if (Tray16(context, item::zdmBackCoverInputTray, kManual) && FunctionOn(context, item::zdmFuncSelectBack))
    return false;
  if (Tray16(context, item::zdmReverseCoverInputTray, kManual) && FunctionOn(context, item::zdmFuncSelectReverseCover))
    return false;
  return !ChapterUsesManualTray(context);
}

bool RulePaperClassFits(DriverContext* context, int landscape_wanted) {
  if (!RuleIsManualTrayFree(context)) return false;
  const std::uint16_t size = RuleCurrentPaperSize(context);
  const int paper_class = RuleGetPaperClass(context, size);
  const int landscape = RuleIsEffectiveLandscape(context);
  // Class 1 needs the wanted direction to equal the sheet's and a tray with that very size. Class
  // 2 with wanted 1 on a sheet reading 0 is met by any class 1 paper at orientation 0, and with
  // equal directions by its own size. Class 3 ignores the direction and takes class 1 or 2 paper.
  switch (paper_class) {
    case 1: return landscape_wanted == landscape && AnyTrayHoldsSize(context, size, 0);
    case 2:
      return landscape_wanted != landscape ? AnyTrayHoldsClass(context, 1, 0) : AnyTrayHoldsSize(context, size, 0);
    case 3: return AnyTrayHoldsClass(context, 1, 0) || AnyTrayHoldsClass(context, 2, 0);
    default: return false;
  }
}

bool RuleRollSupportsSize(DriverContext* context, int which) {
  // 0 asks about the current size, 1 about dmPaperSize, and any other value about zdmOutPaperSize.
  const std::uint16_t size = which == 0   ? RuleCurrentPaperSize(context)
                             : which == 1 ? static_cast<std::uint16_t>(RuleItemValue(context, item::dmPaperSize))
                                          : static_cast<std::uint16_t>(RuleItemValue(context, item::zdmOutPaperSize));
  const std::uint16_t source = MainSource(context);
  // 449 is kept out of the custom sizes, so on a roll it has to appear in the supply list like a
  // fixed size.
  const bool custom_size = RuleIsCustomSizeCode(size) && size != 449;
  if (source == kRoll1 || source == kRoll2) {
    // A custom size passes on a roll before the roll's code is even read.
    if (custom_size) return true;
    const auto roll = static_cast<std::uint16_t>(RuleCachedValue(context, source == kRoll1 ? 10191 : 10192));
    return RuleListHas(Supplies(RollTable::Roll, roll), size);
  }
  if (source == kCutTray) {
    const auto paper = static_cast<std::uint16_t>(RuleCachedValue(context, item::zdmTray15Paper));
    // These seven sizes need the same paper in the cut tray, or a custom slot there. Another size
    // passes only if it is custom and the tray reports some paper.
    if (size == 1 || size == 3 || size == 5 || size == 8 || size == 9 || size == 12 || size == 512) {
      return paper == size || RuleIsCustomSizeSlot(paper);
    }
    return custom_size && paper != 0;
  }
  // A source that is neither roll nor cut tray sets no limit here, while RuleFoldingSupportsSize
  // answers false for it.
  return true;
}

bool RuleFoldingSupportsSize(DriverContext* context) {
  const std::uint16_t size = RuleCurrentPaperSize(context);
  const FoldingPaper d = MainRollOrCutPaper(context);
  if (!d.present) return false;
  const std::uint16_t* supplies = Supplies(RollTable::Roll, d.paper);
  // A custom size passes here only when the paper has a supply row; without one, the last line
  // still accepts it if the paper is a custom slot.
  if (supplies && (RuleListHas(supplies, size) || RuleIsCustomSizeCode(size))) return true;
  if (SameCodeRule(d, size, {8, 9, 12, 1, 5, 3, 512})) return true;
  return RuleIsCustomSizeSlot(d.paper) && RuleIsCustomSizeCode(size);
}

bool RuleFolderSupportsSize(DriverContext* context) {
  if (RuleCachedValue(context, item::zdmOutputOption3TypeFoldingFan) == 0) return false;
  const std::uint16_t size = RuleCurrentPaperSize(context);
  const FoldingPaper d = MainRollOrCutPaper(context);
  const std::uint16_t paper = d.present ? d.paper : 0;
  // Only the low byte selects the case, so a value of 0x105 is handled as 5.
  switch (static_cast<std::uint8_t>(RuleCachedValue(context, item::zdmFoldingType))) {
    // Type 8 passes whatever the source, paper or size.
    case 8: return true;
    case 5:
      // Custom sizes pass for type 5 from any source, but types 0, 1 and 4 have no such allowance.
      return RuleListHas(Supplies(RollTable::Folder5, paper), size) || SameCodeRule(d, size, {8, 12, 5, 3, 512}) ||
             RuleIsCustomSizeCode(size);
    case 0: case 1: case 4:
      return RuleListHas(Supplies(RollTable::Folder014, paper), size) || SameCodeRule(d, size, {8});
    default: return false;
  }
}

bool RuleTrayCutSupportsSize(DriverContext* context, std::uint16_t tray, std::uint16_t size) {
  // The cut tray needs an exact match; a custom slot does not stand in for other sizes as it does
  // in RuleRollSupportsSize.
  if (tray == kCutTray) return static_cast<std::uint16_t>(RuleCachedValue(context, item::zdmTray15Paper)) == size;
  if (tray != kRoll1 && tray != kRoll2) return false;
  const auto roll = static_cast<std::uint16_t>(RuleCachedValue(context, tray == kRoll1 ? 10191 : 10192));
  // A roll with a Cut row serves its listed sizes and any custom size. Without a row, both the
  // roll code and the size have to be custom.
  if (const std::uint16_t* supplies = Supplies(RollTable::Cut, roll)) {
    return RuleListHas(supplies, size) || RuleIsCustomSizeCode(size);
  }
  return RuleIsCustomSizeSlot(roll) && RuleIsCustomSizeCode(size);
}

bool RuleFreeSizeLengthExceeds(DriverContext* context, int length_item, int tray_item) {
  if (RuleModelCode(context) != 65) return false;
  const bool manual = Tray16(context, tray_item, kManual);
  // The limit itself is still allowed: from the manual tray 94488 is false and 94489 is true. The
  // unsigned cast turns a negative value into a huge one, which exceeds both limits.
  return static_cast<std::uint32_t>(ItemGetUiValue(context, length_item, nullptr)) > (manual ? 94488u : 708661u);
}

bool RuleFreeSizeIsLong(DriverContext* context, int item) {
  // Unlike the check above, this one depends on neither model nor tray; 154771 is still not long.
  return static_cast<std::uint32_t>(ItemGetUiValue(context, item, nullptr)) > 154771u;
}

}  // namespace zema
