// Paper sources: which paper each source holds, in which orientation it lies, whether the source
// takes part in automatic selection, and the questions the finisher, roll and side-tray
// conditions ask of them.
#include "context/driver_context.h"
#include "context/model_record.h"
#include "items/item_ids.h"
#include "rules/option_rules.h"
#include "rules/rule_items.h"

namespace zema {
namespace {

// Answers whether a paper source holds a given size and orientation, reading the tray items afresh
// for each question. Sources fall into four groups: cassettes, exact sources, source 4, which
// stands for the manual or the multi tray, and source 7, which searches the unlocked trays.
// RuleTrayHolds, RuleTrayHasSize and RuleTrayFeedFlags share this split and differ in how they
// treat orientation, so a change to one group usually has to be made in all three. A lock counts
// only in the automatic search; a source named directly is asked even when locked.
constexpr std::uint16_t kSourceManual = 4, kSourceAuto = 7;

// The three items of one tray as read now.
struct Tray {
  std::uint16_t paper;
  std::int32_t orientation;  // 0 set portrait, otherwise set landscape
  bool locked;
};

// Item ids, not values: ReadTray turns a row into a Tray.
struct TrayItems {
  std::uint16_t source, paper, orientation, lock;  // lock 0: the source has no lock item
};
// Searched by source, so the row order has no effect. Source 261 has no row because ReadFixed gets
// it from its own functions, and 4 and 7 have none because they do not name one fixed tray.
constexpr TrayItems kTrayItems[] = {
    {1, 10175, 10143, 10239},   {3, 10176, 10144, 10240},   {2, 10177, 10145, 10241},
    {256, 10178, 10146, 10242}, {262, 10180, 10148, 10244}, {263, 10181, 10149, 10245},
    {11, 10200, 10168, 10264},  {286, 10204, 10172, 0},     {287, 10191, 10159, 10255},
    {288, 10192, 10160, 10256}, {295, 10189, 10157, 10253},
};
constexpr TrayItems kManualTray = {kSourceManual, 10202, 10170, 10266};
// Shares source 4 with the manual tray; the callers choose between the two by model and installed
// options.
constexpr TrayItems kMultiTray = {kSourceManual, 10203, 10171, 10267};

Tray ReadTray(DriverContext* context, const TrayItems& items) {
  return {static_cast<std::uint16_t>(RuleCachedValue(context, items.paper)),
          static_cast<std::int32_t>(RuleCachedValue(context, items.orientation)),
          items.lock != 0 && RuleCachedValue(context, items.lock) != 0};
}

// A fixed tray of a source other than 4 and 7; false for a source without one.
bool ReadFixed(DriverContext* context, std::uint16_t source, Tray& tray) {
  // This tray's paper, orientation and lock come from functions instead of fixed item ids.
  if (source == 261) {
    tray = {static_cast<std::uint16_t>(RuleFifthTrayPaper(context)),
            static_cast<std::int32_t>(RuleFifthTrayOrientation(context)), RuleFifthTrayLock(context) != 0};
    return true;
  }
  for (const TrayItems& items : kTrayItems) {
    if (items.source == source) {
      tray = ReadTray(context, items);
      return true;
    }
  }
  // The caller's tray is left as it was.
  return false;
}

bool IsCassette(std::uint16_t source) { return source == 1 || source == 2 || source == 3 || source == 256; }
// These sources need an equal size code on every model, without the custom-slot matching of the
// cassettes. Source 286 is in neither group, so the matching questions answer false for it, though
// RuleTrayGetPaper can still read its paper.
bool IsExactSource(std::uint16_t source) {
  return source == 11 || source == 261 || source == 262 || source == 263 || source == 287 || source == 288 ||
         source == 295;
}
bool Is(DriverContext* context, int model) { return RuleModelCode(context) == model; }
bool ManualOptionSet(DriverContext* context) { return RuleCachedValue(context, item::zdmSourceOptionTypeManual) != 0; }
bool MultiOptionSet(DriverContext* context) { return RuleCachedValue(context, item::zdmSourceOptionTypeMulti) != 0; }

// A cassette of models 162 and 165 answers a custom size with any custom slot it holds.
bool CassetteMatches(DriverContext* context, std::uint16_t paper, std::uint16_t size) {
  // On these models a request for 256 is met by a cassette holding 385; elsewhere only equal codes
  // match.
  if ((Is(context, 162) || Is(context, 165)) && RuleIsCustomSizeCode(size)) return RuleIsCustomSizeSlot(paper);
  return paper == size;
}
// The manual tray of model 165 does the same.
bool ManualMatches(DriverContext* context, std::uint16_t paper, std::uint16_t size) {
  if (Is(context, 165) && RuleIsCustomSizeCode(size)) return RuleIsCustomSizeSlot(paper);
  return paper == size;
}

// Calls `each` with every unlocked tray of automatic selection, in order, until it answers true.
template <class Each>
bool AnyAutoTray(DriverContext* context, Each each) {
  static constexpr std::uint16_t kFirst[] = {1, 3, 2, 256, 261, 262, 263};
  static constexpr std::uint16_t kLast[] = {287, 288, 295};
  Tray tray{};
  // The lock is tested first, so the callback never sees a locked tray.
  auto visit = [&](const Tray& t) { return !t.locked && each(t); };
  for (std::uint16_t source : kFirst) {
    if (ReadFixed(context, source, tray) && visit(tray)) return true;
  }
  // Source 11 and the multi tray take part only when their option is set; the manual tray also
  // takes part on models that have it built in.
  if (RuleCachedValue(context, item::zdmSourceOptionTypeLCT1) != 0 && ReadFixed(context, 11, tray) && visit(tray))
    return true;
  if (MultiOptionSet(context) && visit(ReadTray(context, kMultiTray))) return true;
  if ((RuleModelHasManualTray(context) || ManualOptionSet(context)) && visit(ReadTray(context, kManualTray))) return true;
  for (std::uint16_t source : kLast) {
    if (ReadFixed(context, source, tray) && visit(tray)) return true;
  }
  return false;
}

// One bit for each orientation, so the flags of several trays can be combined with OR.
std::uint16_t Flags(const Tray& tray) { return tray.orientation == 0 ? 1 : 2; }

}  // namespace

// 256 and 448 are custom sizes to ask for but not slots, so the two tests must not be swapped.
bool RuleIsCustomSizeCode(std::uint16_t code) { return code == 256 || code == 448 || RuleIsCustomSizeSlot(code); }
bool RuleIsCustomSizeSlot(std::uint16_t code) { return (code >= 384 && code <= 393) || code == 449; }

bool RuleModelHasManualTray(DriverContext* context) {
  const int model = RuleModelCode(context);
  return model == 143 || model == 147 || model == 149 || model == 164;
}

// Models outside this list have automatic selection treated as source 1 by
// RuleMainTrayHoldsAutoAsTray1.
bool RuleModelKeepsAutoTray(DriverContext* context) {
  static constexpr int kModels[] = {142, 144, 146, 149, 150, 151, 158, 160, 162, 164, 165, 166, 167, 170, 173};
  const int model = RuleModelCode(context);
  for (int m : kModels) {
    if (m == model) return true;
  }
  // These two models qualify by sub-model; without a model record the answer is false.
  return (model == 145 || model == 148) && context && context->record && context->record->sub_model == 1;
}

bool RuleTrayHolds(DriverContext* context, std::uint16_t source, std::uint16_t size, int orientation) {
  Tray tray{};
  if (IsCassette(source)) {
    // The result can be ignored, as every cassette source has a row in kTrayItems.
    ReadFixed(context, source, tray);
    return tray.orientation == orientation && CassetteMatches(context, tray.paper, size);
  }
  if (IsExactSource(source)) {
    ReadFixed(context, source, tray);
    return tray.orientation == orientation && tray.paper == size;
  }
  if (source == kSourceManual) {
    const Tray manual = ReadTray(context, kManualTray);
    if (RuleModelHasManualTray(context)) return manual.orientation == orientation && manual.paper == size;
    // For a custom size on model 165 any slot will do and the orientation is not compared.
    if (Is(context, 165) && RuleIsCustomSizeCode(size)) return RuleIsCustomSizeSlot(manual.paper);
    // Model 165 reads its manual tray without asking for the option. Other models fall back to the
    // multi tray, and with neither option set source 4 holds nothing.
    if (!Is(context, 165) && !ManualOptionSet(context)) {
      if (!MultiOptionSet(context)) return false;
      const Tray multi = ReadTray(context, kMultiTray);
      return multi.orientation == orientation && multi.paper == size;
    }
    return manual.orientation == orientation && manual.paper == size;
  }
  if (source == kSourceAuto) {
    return AnyAutoTray(context, [&](const Tray& t) { return t.paper == size && t.orientation == orientation; });
  }
  return false;
}

// Tells in which orientations the main source can feed the size: 0 for none, 1 portrait, 2
// landscape, 3 both.
std::uint16_t RuleTrayFeedFlags(DriverContext* context, std::uint16_t size) {
  const auto source = static_cast<std::uint16_t>(RuleCachedValue(context, item::dmDefaultSource));
  Tray tray{};
  if (IsCassette(source)) {
    ReadFixed(context, source, tray);
    return CassetteMatches(context, tray.paper, size) ? Flags(tray) : 0;
  }
  if (IsExactSource(source)) {
    ReadFixed(context, source, tray);
    return tray.paper == size ? Flags(tray) : 0;
  }
  if (source == kSourceManual) {
    if (RuleModelHasManualTray(context) || Is(context, 165) || ManualOptionSet(context)) {
      tray = ReadTray(context, kManualTray);
      return ManualMatches(context, tray.paper, size) ? Flags(tray) : 0;
    }
    if (!MultiOptionSet(context)) return 0;
    tray = ReadTray(context, kMultiTray);
    return tray.paper == size ? Flags(tray) : 0;
  }
  if (source == kSourceAuto) {
    std::uint16_t flags = 0;
    // Returning false keeps the search going through every tray: one unlocked portrait tray and
    // one landscape tray of this size give 1 | 2 = 3. Returning true would stop at the first
    // match.
    AnyAutoTray(context, [&](const Tray& t) {
      if (t.paper == size) flags |= Flags(t);
      return false;
    });
    return flags;
  }
  return 0;
}

// Follows the same choice of tray as RuleTrayHolds but accepts either orientation.
bool RuleTrayHasSize(DriverContext* context, std::uint16_t source, std::uint16_t size) {
  Tray tray{};
  if (IsCassette(source)) {
    ReadFixed(context, source, tray);
    return CassetteMatches(context, tray.paper, size);
  }
  if (IsExactSource(source)) {
    ReadFixed(context, source, tray);
    return tray.paper == size;
  }
  if (source == kSourceManual) {
    const Tray manual = ReadTray(context, kManualTray);
    if (RuleModelHasManualTray(context)) return manual.paper == size;
    if (Is(context, 165)) return ManualMatches(context, manual.paper, size);
    // The multi tray is consulted only when the manual option is not set, so with both options the
    // manual tray alone decides.
    if (!ManualOptionSet(context)) return MultiOptionSet(context) && ReadTray(context, kMultiTray).paper == size;
    return manual.paper == size;
  }
  if (source == kSourceAuto) return AnyAutoTray(context, [&](const Tray& t) { return t.paper == size; });
  return false;
}

// Writes nothing when the source names no tray, as with source 7 or with source 4 lacking both
// options, so callers must preset the outputs. Either pointer may be null.
void RuleTrayGetPaper(DriverContext* context, std::uint16_t source, std::int16_t* paper, std::int32_t* orientation) {
  Tray tray{};
  if (source == kSourceManual) {
    if (RuleModelHasManualTray(context) || ManualOptionSet(context)) {
      tray = ReadTray(context, kManualTray);
    } else if (MultiOptionSet(context)) {
      tray = ReadTray(context, kMultiTray);
    } else {
      return;
    }
  } else if (!ReadFixed(context, source, tray)) {
    return;
  }
  if (paper) *paper = static_cast<std::int16_t>(tray.paper);
  if (orientation) *orientation = tray.orientation;
}

bool RuleMainTrayHolds(DriverContext* context, std::uint16_t size, int orientation) {
  return RuleTrayHolds(context, static_cast<std::uint16_t>(RuleCachedValue(context, item::dmDefaultSource)), size,
                       orientation);
}

bool RuleMainTrayHoldsAutoAsTray1(DriverContext* context, std::uint16_t size, int orientation) {
  auto source = static_cast<std::uint16_t>(RuleCachedValue(context, item::dmDefaultSource));
  // Must precede the lookup, so that tray 1 alone is asked and no other unlocked tray can answer
  // for it.
  if (source == kSourceAuto && !RuleModelKeepsAutoTray(context)) source = 1;
  return RuleTrayHolds(context, source, size, orientation);
}

bool RuleTrayHasCurrentSize(DriverContext* context, std::uint16_t source) {
  return RuleTrayHasSize(context, source, RuleCurrentPaperSize(context));
}

bool RuleSideTrayMatchesMain(DriverContext* context, int tray_item) {
  const auto side = static_cast<std::uint16_t>(RuleCachedValue(context, tray_item));
  // Presets for a side source without a tray: they go on as paper 65535 and orientation -1, which
  // match only a tray storing those same values.
  std::int16_t paper = -1;
  std::int32_t orientation = -1;
  RuleTrayGetPaper(context, side, &paper, &orientation);
  return RuleMainTrayHoldsAutoAsTray1(context, static_cast<std::uint16_t>(paper), orientation);
}

}  // namespace zema
