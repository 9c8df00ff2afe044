// The 34 commands of the option-constraint API and their value lists.
#include "pjl/pjl_command_table.h"

#include <array>
#include <cstring>

#include "items/item_ids.h"

namespace zema {
namespace {

// Companion lists.
constexpr PjlSettingPair kSortOn[] = {{0, item::zdmFuncSelectSort, 1}};
// Turning sorting off changes the switch alone; zdmSortType keeps its value because OFF is a
// catch-all.
constexpr PjlSettingPair kSortOff[] = {{0, item::zdmFuncSelectSort, 0}};
constexpr PjlSettingPair kScaleOn[] = {{0, item::zdmFuncSelectScale, 1}};
constexpr PjlSettingPair kScaleOff[] = {{0, item::zdmFuncSelectScale, 0}};
constexpr PjlSettingPair kSingleFeed[] = {{0, item::zdmSourceOptionTypeSingle, 1}};
// The four resolution commands share these pairs, so in a command base the one applied last
// decides: DSTRESOLUTIONH 600 followed by SRCRESOLUTIONH 300 leaves zdmBalanceMacro at 18.
constexpr PjlSettingPair kMacro300[] = {{0, item::zdmBalanceMacro, 18}, {0, item::zdmUseUserMacro, 0}};
constexpr PjlSettingPair kMacro600[] = {{0, item::zdmBalanceMacro, 17}, {0, item::zdmUseUserMacro, 0}};
// The kind runs 1, 2, 3, 4 for 2, 4, 9 and 16 pages, and each list also switches the function on,
// so a layout text needs no second command.
constexpr PjlSettingPair kNup2[] = {{0, item::zdmNUPPOSTKind, 1}, {0, item::zdmFuncSelectNup, 1}};
constexpr PjlSettingPair kNup4[] = {{0, item::zdmNUPPOSTKind, 2}, {0, item::zdmFuncSelectNup, 1}};
constexpr PjlSettingPair kNup9[] = {{0, item::zdmNUPPOSTKind, 3}, {0, item::zdmFuncSelectNup, 1}};
constexpr PjlSettingPair kNup16[] = {{0, item::zdmNUPPOSTKind, 4}, {0, item::zdmFuncSelectNup, 1}};
// zdmNUPPOSTKind is left alone here; only the switch goes to 0.
constexpr PjlSettingPair kNupOff[] = {{0, item::zdmFuncSelectNup, 0}};

// Conditions.
constexpr PjlSettingPair kNoFoldingUnit[] = {{kPjlAnd, item::zdmOutputOption3TypeFoldingFolder, 0},
                                             {kPjlEnd, item::zdmOutputOption3TypeFoldingFan, 0}};
// The opposite of kNoFoldingUnit: one unit is enough here, while there both must be absent. With
// folder 1 and fan 0 this holds and the other fails, so for settings of 0 or 1 exactly one of the
// two is true.
constexpr PjlSettingPair kFoldingUnit[] = {{kPjlOr, item::zdmOutputOption3TypeFoldingFolder, 1},
                                           {kPjlEnd, item::zdmOutputOption3TypeFoldingFan, 1}};
constexpr PjlSettingPair kCutUnit[] = {{kPjlEnd, item::zdmSourceOptionTypeCut, 1}};
// Makes both frame texts depend on page combining being on, so with zdmFuncSelectNup at 0 neither
// CHAINSTITCH nor OFF meets its condition.
constexpr PjlSettingPair kNupOn[] = {{kPjlEnd, item::zdmFuncSelectNup, 1}};

// The pair lists are held as spans, which point at the arrays without copying them. Pass only
// arrays that live as long as the program, like the constants above.
constexpr PjlValue Entry(const char* text, int32_t value, PjlSettingPairs companions = {},
                         PjlSettingPairs condition = {}) {
  return {0, value, text, companions, condition};
}
// Takes no condition parameter, and the empty condition is what keeps an alias out of the listed
// values.
constexpr PjlValue Alias(const char* text, int32_t value, PjlSettingPairs companions = {}) {
  return {kPjlHiddenAlias, value, text, companions, {}};
}
// The 0 is not written to the setting: ExcCmdApply sees the flag and records the context's value
// instead. Only the companions have an effect.
constexpr PjlValue CatchAll(const char* text, PjlSettingPairs companions) {
  return {kPjlCatchAll, 0, text, companions, {}};
}

constexpr PjlValue kCollate[] = {Entry("SORT", 1, kSortOn), Entry("ROTATEALL", 6, kSortOn), CatchAll("OFF", kSortOff)};
// LOWER stands twice because its number depends on the installed units: 48 without a folding unit,
// 49 with one. The two conditions exclude each other, so the text is not offered twice. The alias
// lets a setting of 0 be written back as UPPER.
constexpr PjlValue kOutbin[] = {Entry("UPPER", 47), Entry("LOWER", 48, {}, kNoFoldingUnit),
                                Entry("LOWER", 49, {}, kFoldingUnit), Alias("UPPER", 0)};
// ROLL2 also sets zdmSourceOptionTypeSingle to 1, and CUTTRAY depends on zdmSourceOptionTypeCut
// being 1.
constexpr PjlValue kTray[] = {Entry("ALL", 7), Entry("ROLL1", 287), Entry("ROLL2", 288, kSingleFeed),
                              Entry("CUTTRAY", 295, {}, kCutUnit), Entry("MANUAL", 4)};

// Shared by the three lists below so that their numbers cannot drift apart. There is no comma at
// the end; each use adds its own.
#define ZEMA_PAGE_SIZES                                                                                   \
  Entry("A0", 267), Entry("A1", 268), Entry("A2", 66), Entry("A3", 8), Entry("A4", 9), Entry("JISB1", 270), \
      Entry("JISB2", 271), Entry("JISB3", 269), Entry("JISB4", 12), Entry("LETTER", 1), Entry("LEGAL", 5),  \
      Entry("LEDGER", 3), Entry("A3WIDE", 512), Entry("ANSIC", 518)
constexpr PjlValue kPageSizes[] = {ZEMA_PAGE_SIZES, Entry("CUSTOM", 256)};
constexpr PjlValue kManualPaper[] = {Entry("NONE", 0), ZEMA_PAGE_SIZES, Entry("CUSTOM", 256)};
// CUSTOM is 448 here, not 256 as in the other size lists. The aliases let 384 to 393 be written
// back as CUSTOM too.
constexpr PjlValue kOutputPaper[] = {Entry("SAME", 1024), ZEMA_PAGE_SIZES, Entry("CUSTOM", 448),
                                     Alias("CUSTOM", 384), Alias("CUSTOM", 385), Alias("CUSTOM", 386),
                                     Alias("CUSTOM", 387), Alias("CUSTOM", 388), Alias("CUSTOM", 389),
                                     Alias("CUSTOM", 390), Alias("CUSTOM", 391), Alias("CUSTOM", 392),
                                     Alias("CUSTOM", 393)};
#undef ZEMA_PAGE_SIZES
// Rolls have their own numbers for the same texts, for example A1 is 533 here and 268 as a page
// size, so the lists cannot stand in for each other.
constexpr PjlValue kRollSizes[] = {Entry("NONE", 0), Entry("A0", 538), Entry("A1", 533), Entry("A2", 529),
                                   Entry("A3", 527), Entry("A4", 525), Entry("JISB1", 536), Entry("JISB2", 532),
                                   Entry("JISB3", 528), Entry("JISB4", 526), Entry("CUSTOM", 256)};
constexpr PjlValue kTraySizes[] = {Entry("NONE", 0),   Entry("A3", 8),     Entry("A4", 9),
                                   Entry("JISB4", 12), Entry("LETTER", 1), Entry("LEGAL", 5),
                                   Entry("LEDGER", 3), Entry("A3WIDE", 512), Entry("CUSTOM", 256)};
// Tray and page orientation count differently: 1 is LANDSCAPE in this list and PORTRAIT in the
// next, so the two must not be merged.
constexpr PjlValue kTrayOrient[] = {Entry("PORTRAIT", 0), Entry("LANDSCAPE", 1)};
constexpr PjlValue kPageOrient[] = {Entry("PORTRAIT", 1), Entry("LANDSCAPE", 2)};
// The order matters: TRAYPAPERMEDIA1 takes the first four entries, which leaves out TRANSLUCENT
// and FILM. A new entry placed before those two would change what that row knows.
constexpr PjlValue kMediaTypes[] = {Entry("PLAINORRECYCLED", 300), Entry("AUTO", 301), Entry("PLAIN", 1),
                                    Entry("RECYCLED", 260),        Entry("TRANSLUCENT", 263), Entry("FILM", 294)};
constexpr PjlValue kScaleTypes[] = {Entry("PAPERDEFSCALE", 2, kScaleOn), Entry("PAPERSCALE", 1, kScaleOn),
                                    CatchAll("OFF", kScaleOff)};
// The numbers do not follow the order of the texts: 4IN1P2 is 37 and 4IN1P3 is 34. The alias gives
// 3 the text 2IN1P1, the same as 1. OFF has no number of its own and matches whatever the setting
// holds.
constexpr PjlValue kNupLayouts[] = {
    Entry("2IN1P1", 1, kNup2),    Entry("2IN1P2", 2, kNup2),    Alias("2IN1P1", 3, kNup2),
    Entry("4IN1P1", 33, kNup4),   Entry("4IN1P2", 37, kNup4),   Entry("4IN1P3", 34, kNup4),
    Entry("4IN1P4", 38, kNup4),   Entry("9IN1P1", 65, kNup9),   Entry("9IN1P2", 69, kNup9),
    Entry("9IN1P3", 66, kNup9),   Entry("9IN1P4", 70, kNup9),   Entry("16IN1P1", 97, kNup16),
    Entry("16IN1P2", 101, kNup16), Entry("16IN1P3", 98, kNup16), Entry("16IN1P4", 102, kNup16),
    CatchAll("OFF", kNupOff)};
constexpr PjlValue kNupFrame[] = {Entry("CHAINSTITCH", 1, {}, kNupOn), Entry("OFF", 0, {}, kNupOn)};
constexpr PjlValue kResolutions[] = {Entry("300", 300, kMacro300), Entry("600", 600, kMacro600)};
constexpr PjlValue kColors[] = {Entry("MONO", 1)};

constexpr uint32_t kSetList = kPjlSettable | kPjlListable;

// Rows built here have no companions or availability condition; what else a value sets hangs on
// its entry.
constexpr PjlCommand Listed(const char* keyword, int32_t setting, uint32_t access, PjlValues values) {
  return {setting, 0, PjlSource::ValueList, access, kPjlList, keyword, {}, values, {}};
}
// The value list stays empty because texts and numbers come from the model's item node;
// ExcCmdApply chooses that path by the source.
constexpr PjlCommand FromModel(const char* keyword, int32_t setting, uint32_t access, uint32_t type) {
  return {setting, 0, PjlSource::ModelNode, access, type, keyword, {}, {}, {}};
}

// Keywords must be unique, since ExcCmdFind stops at the first match. Change kPjlCommandCount
// together with the rows: too many rows do not compile, and too few leave a row with a null
// keyword, which the search must not compare.
constexpr std::array<PjlCommand, kPjlCommandCount> kCommands = {{
    Listed("COLLATE", item::zdmSortType, kSetList, kCollate),
    Listed("OUTBIN", item::zdmOutputTrayID, kSetList, kOutbin),
    Listed("TRAY", item::dmDefaultSource, kSetList, kTray),
    FromModel("MEMORYSIZE", item::zdmPrinterMemory, kPjlPrinterValue, kPjlList),
    FromModel("USERCODE", item::zdmUserCode, kPjlPrinterValue, kPjlString),
    Listed("ROLLPAPER1", item::zdmTray17Paper, kPjlPrinterValue, kRollSizes),
    Listed("ROLLPAPER2", item::zdmTray18Paper, kPjlPrinterValue, kRollSizes),
    Listed("TRAYPAPER2", item::zdmTray15Paper, kPjlPrinterValue, kTraySizes),
    Listed("MANUALPAPER", item::zdmTray28PaperManual, kPjlPrinterValue, kManualPaper),
    Listed("ROLLPAPERORIENT1", item::zdmTrayOrient16, kPjlPrinterValue, kTrayOrient),
    Listed("ROLLPAPERORIENT2", item::zdmTrayOrient17, kPjlPrinterValue, kTrayOrient),
    Listed("TRAYPAPERORIENT1", item::zdmTrayOrient14, kPjlPrinterValue, kTrayOrient),
    Listed("MANUALPAPERORIENT", item::zdmTrayOrient27, kPjlPrinterValue, kTrayOrient),
    Listed("ROLLPAPERMEDIA1", item::zdmTray17Media, kPjlPrinterValue, kMediaTypes),
    Listed("ROLLPAPERMEDIA2", item::zdmTray18Media, kPjlPrinterValue, kMediaTypes),
    Listed("TRAYPAPERMEDIA1", item::zdmTray15Media, kPjlPrinterValue, PjlValues(kMediaTypes).first(4)),
    Listed("MANUALPAPERMEDIA", item::zdmTray28MediaManual, kPjlPrinterValue, kMediaTypes),
    Listed("APLPAGESIZE", item::dmPaperSize, kPjlSettable, kPageSizes),
    Listed("APLPAGELAYOUT", item::dmOrientation, kPjlSettable, kPageOrient),
    Listed("PAPER", item::zdmOutPaperSize, kSetList, kOutputPaper),
    FromModel("COPIES", item::dmCopies, kPjlSettable, kPjlNumber),
    Listed("SCALETYPE", item::zdmScaleType, kPjlSettable, kScaleTypes),
    FromModel("PAPERSCALEH", item::zdmScaleV, kPjlSettable, kPjlNumber),
    FromModel("PAPERSCALEW", item::zdmScaleH, kPjlSettable, kPjlNumber),
    FromModel("MARGINODD", item::zdmMarginOdd, kPjlSettable, kPjlNumber),
    FromModel("MARGINEVEN", item::zdmMarginEven, kPjlSettable, kPjlNumber),
    Listed("NUP", item::zdmNUPType, kPjlSettable, kNupLayouts),
    Listed("NUPENCLOSURE", item::zdmNUPLine, kPjlSettable, kNupFrame),
    Listed("MEDIATYPE", item::zdmMediaType, kPjlSettable, kMediaTypes),
    Listed("DSTRESOLUTIONH", item::zdmDstResolutionH, kPjlSettable, kResolutions),
    Listed("DSTRESOLUTIONW", item::zdmDstResolutionW, kPjlSettable, kResolutions),
    Listed("SRCRESOLUTIONH", item::dmYResolution, kPjlSettable, kResolutions),
    Listed("SRCRESOLUTIONW", item::dmPrintQuality, kPjlSettable, kResolutions),
    Listed("COLORSELECT", item::dmColor, kPjlSettable, kColors),
}};

// These are the settings of APLPAGESIZE, APLPAGELAYOUT, PAPER and TRAY; ExcCmdCheckRequired
// returns -1 if one is not recorded.
constexpr int32_t kRequired[] = {item::dmPaperSize, item::dmOrientation, item::zdmOutPaperSize, item::dmDefaultSource};

}  // namespace

// The finders return pointers into this same array, so a caller can subtract data() to get a row's
// index, as PjlReadCommands does.
std::span<const PjlCommand> PjlCommandTable() { return kCommands; }
std::span<const int32_t> PjlRequiredCommands() { return kRequired; }

const PjlCommand* ExcCmdFind(std::string_view keyword, uint32_t mask) {
  // No row has an availability condition, so the first row with the keyword decides.
  for (const PjlCommand& row : kCommands) {
    // A keyword found without the wanted access ends the search with null: COPIES is settable
    // only, so asking for it as listable gives null.
    if (keyword == row.keyword) return (row.access & mask) != 0 ? &row : nullptr;
  }
  return nullptr;
}

const PjlCommand* ExcCmdFindById(int32_t setting, uint32_t mask) {
  for (const PjlCommand& row : kCommands) {
    // Unlike the keyword search, a row of the setting without the wanted access is passed over and
    // the search goes on.
    if (row.setting == setting && (row.access & mask) != 0) return &row;
  }
  return nullptr;
}

// zdmFuncSelectSort has no row of its own, only a place in COLLATE's companions, so it is mapped
// to the setting of the COLLATE row.
int32_t ExcCmdAliasOf(int32_t setting) { return setting == item::zdmFuncSelectSort ? item::zdmSortType : 0; }

}  // namespace zema
