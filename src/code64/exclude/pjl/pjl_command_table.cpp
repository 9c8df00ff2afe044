// The 34 commands of the option-constraint API and their value lists.
#include "pjl/pjl_command_table.h"

#include <array>
#include <cstring>

namespace zema {
namespace {

// Settings the rows and their values name.
enum : int32_t {
  kPaperSize = 8, kOrientation = 7, kCopies = 12, kDefaultSource = 13, kPrintQuality = 14, kColor = 15,
  kYResolution = 17, kDstResolutionW = 38, kDstResolutionH = 39, kOutPaperSize = 46, kOutputTrayId = 53,
  kMediaType = 54, kFuncSelectScale = 55, kFuncSelectNup = 56, kFuncSelectSort = 61, kScaleType = 87,
  kScaleH = 89, kScaleV = 90, kNupPostKind = 91, kNupType = 92, kNupLine = 93, kMarginOdd = 98,
  kMarginEven = 99, kSortType = 119, kUseUserMacro = 176, kBalanceMacro = 178, kUserCode = 203,
  kPrinterMemory = 10012, kSourceOptionTypeCut = 10035, kSourceOptionTypeSingle = 10036,
  kTrayOrient14 = 10157, kTrayOrient16 = 10159, kTrayOrient17 = 10160, kTrayOrient27 = 10170,
  kTray15Paper = 10189, kTray17Paper = 10191, kTray18Paper = 10192, kTray28PaperManual = 10202,
  kTray15Media = 10221, kTray17Media = 10223, kTray18Media = 10224, kTray28MediaManual = 10234,
  kOutputFoldingFan = 10296, kOutputFoldingFolder = 10297,
};

constexpr int32_t kAnd = 2, kOr = 0, kEnd = 1;

// Companion lists.
constexpr PjlSettingPair kSortOn[] = {{0, kFuncSelectSort, 1}};
constexpr PjlSettingPair kSortOff[] = {{0, kFuncSelectSort, 0}};
constexpr PjlSettingPair kScaleOn[] = {{0, kFuncSelectScale, 1}};
constexpr PjlSettingPair kScaleOff[] = {{0, kFuncSelectScale, 0}};
constexpr PjlSettingPair kSingleFeed[] = {{0, kSourceOptionTypeSingle, 1}};
constexpr PjlSettingPair kMacro300[] = {{0, kBalanceMacro, 18}, {0, kUseUserMacro, 0}};
constexpr PjlSettingPair kMacro600[] = {{0, kBalanceMacro, 17}, {0, kUseUserMacro, 0}};
constexpr PjlSettingPair kNup2[] = {{0, kNupPostKind, 1}, {0, kFuncSelectNup, 1}};
constexpr PjlSettingPair kNup4[] = {{0, kNupPostKind, 2}, {0, kFuncSelectNup, 1}};
constexpr PjlSettingPair kNup9[] = {{0, kNupPostKind, 3}, {0, kFuncSelectNup, 1}};
constexpr PjlSettingPair kNup16[] = {{0, kNupPostKind, 4}, {0, kFuncSelectNup, 1}};
constexpr PjlSettingPair kNupOff[] = {{0, kFuncSelectNup, 0}};

// Conditions.
constexpr PjlSettingPair kNoFoldingUnit[] = {{kAnd, kOutputFoldingFolder, 0}, {kEnd, kOutputFoldingFan, 0}};
constexpr PjlSettingPair kFoldingUnit[] = {{kOr, kOutputFoldingFolder, 1}, {kEnd, kOutputFoldingFan, 1}};
constexpr PjlSettingPair kCutUnit[] = {{kEnd, kSourceOptionTypeCut, 1}};
constexpr PjlSettingPair kNupOn[] = {{kEnd, kFuncSelectNup, 1}};

constexpr PjlValue Entry(const char* text, int32_t value, PjlSettingPairs companions = {},
                         PjlSettingPairs condition = {}) {
  return {0, value, text, companions, condition};
}
constexpr PjlValue Alias(const char* text, int32_t value, PjlSettingPairs companions = {}) {
  return {kPjlHiddenAlias, value, text, companions, {}};
}
constexpr PjlValue CatchAll(const char* text, PjlSettingPairs companions) {
  return {kPjlCatchAll, 0, text, companions, {}};
}

constexpr PjlValue kCollate[] = {Entry("SORT", 1, kSortOn), Entry("ROTATEALL", 6, kSortOn), CatchAll("OFF", kSortOff)};
constexpr PjlValue kOutbin[] = {Entry("UPPER", 47), Entry("LOWER", 48, {}, kNoFoldingUnit),
                                Entry("LOWER", 49, {}, kFoldingUnit), Alias("UPPER", 0)};
constexpr PjlValue kTray[] = {Entry("ALL", 7), Entry("ROLL1", 287), Entry("ROLL2", 288, kSingleFeed),
                              Entry("CUTTRAY", 295, {}, kCutUnit), Entry("MANUAL", 4)};

#define ZEMA_PAGE_SIZES                                                                                   \
  Entry("A0", 267), Entry("A1", 268), Entry("A2", 66), Entry("A3", 8), Entry("A4", 9), Entry("JISB1", 270), \
      Entry("JISB2", 271), Entry("JISB3", 269), Entry("JISB4", 12), Entry("LETTER", 1), Entry("LEGAL", 5),  \
      Entry("LEDGER", 3), Entry("A3WIDE", 512), Entry("ANSIC", 518)
constexpr PjlValue kPageSizes[] = {ZEMA_PAGE_SIZES, Entry("CUSTOM", 256)};
constexpr PjlValue kManualPaper[] = {Entry("NONE", 0), ZEMA_PAGE_SIZES, Entry("CUSTOM", 256)};
constexpr PjlValue kOutputPaper[] = {Entry("SAME", 1024), ZEMA_PAGE_SIZES, Entry("CUSTOM", 448),
                                     Alias("CUSTOM", 384), Alias("CUSTOM", 385), Alias("CUSTOM", 386),
                                     Alias("CUSTOM", 387), Alias("CUSTOM", 388), Alias("CUSTOM", 389),
                                     Alias("CUSTOM", 390), Alias("CUSTOM", 391), Alias("CUSTOM", 392),
                                     Alias("CUSTOM", 393)};
#undef ZEMA_PAGE_SIZES
constexpr PjlValue kRollSizes[] = {Entry("NONE", 0), Entry("A0", 538), Entry("A1", 533), Entry("A2", 529),
                                   Entry("A3", 527), Entry("A4", 525), Entry("JISB1", 536), Entry("JISB2", 532),
                                   Entry("JISB3", 528), Entry("JISB4", 526), Entry("CUSTOM", 256)};
constexpr PjlValue kTraySizes[] = {Entry("NONE", 0),   Entry("A3", 8),     Entry("A4", 9),
                                   Entry("JISB4", 12), Entry("LETTER", 1), Entry("LEGAL", 5),
                                   Entry("LEDGER", 3), Entry("A3WIDE", 512), Entry("CUSTOM", 256)};
constexpr PjlValue kTrayOrient[] = {Entry("PORTRAIT", 0), Entry("LANDSCAPE", 1)};
constexpr PjlValue kPageOrient[] = {Entry("PORTRAIT", 1), Entry("LANDSCAPE", 2)};
constexpr PjlValue kMediaTypes[] = {Entry("PLAINORRECYCLED", 300), Entry("AUTO", 301), Entry("PLAIN", 1),
                                    Entry("RECYCLED", 260),        Entry("TRANSLUCENT", 263), Entry("FILM", 294)};
constexpr PjlValue kScaleTypes[] = {Entry("PAPERDEFSCALE", 2, kScaleOn), Entry("PAPERSCALE", 1, kScaleOn),
                                    CatchAll("OFF", kScaleOff)};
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

constexpr PjlCommand Listed(const char* keyword, int32_t setting, uint32_t access, PjlValues values) {
  return {setting, 0, PjlSource::ValueList, access, kPjlList, keyword, {}, values, {}};
}
constexpr PjlCommand FromModel(const char* keyword, int32_t setting, uint32_t access, uint32_t type) {
  return {setting, 0, PjlSource::ModelNode, access, type, keyword, {}, {}, {}};
}

constexpr std::array<PjlCommand, 34> kCommands = {{
    Listed("COLLATE", kSortType, kSetList, kCollate),
    Listed("OUTBIN", kOutputTrayId, kSetList, kOutbin),
    Listed("TRAY", kDefaultSource, kSetList, kTray),
    FromModel("MEMORYSIZE", kPrinterMemory, kPjlPrinterValue, kPjlList),
    FromModel("USERCODE", kUserCode, kPjlPrinterValue, kPjlString),
    Listed("ROLLPAPER1", kTray17Paper, kPjlPrinterValue, kRollSizes),
    Listed("ROLLPAPER2", kTray18Paper, kPjlPrinterValue, kRollSizes),
    Listed("TRAYPAPER2", kTray15Paper, kPjlPrinterValue, kTraySizes),
    Listed("MANUALPAPER", kTray28PaperManual, kPjlPrinterValue, kManualPaper),
    Listed("ROLLPAPERORIENT1", kTrayOrient16, kPjlPrinterValue, kTrayOrient),
    Listed("ROLLPAPERORIENT2", kTrayOrient17, kPjlPrinterValue, kTrayOrient),
    Listed("TRAYPAPERORIENT1", kTrayOrient14, kPjlPrinterValue, kTrayOrient),
    Listed("MANUALPAPERORIENT", kTrayOrient27, kPjlPrinterValue, kTrayOrient),
    Listed("ROLLPAPERMEDIA1", kTray17Media, kPjlPrinterValue, kMediaTypes),
    Listed("ROLLPAPERMEDIA2", kTray18Media, kPjlPrinterValue, kMediaTypes),
    Listed("TRAYPAPERMEDIA1", kTray15Media, kPjlPrinterValue, PjlValues(kMediaTypes).first(4)),
    Listed("MANUALPAPERMEDIA", kTray28MediaManual, kPjlPrinterValue, kMediaTypes),
    Listed("APLPAGESIZE", kPaperSize, kPjlSettable, kPageSizes),
    Listed("APLPAGELAYOUT", kOrientation, kPjlSettable, kPageOrient),
    Listed("PAPER", kOutPaperSize, kSetList, kOutputPaper),
    FromModel("COPIES", kCopies, kPjlSettable, kPjlNumber),
    Listed("SCALETYPE", kScaleType, kPjlSettable, kScaleTypes),
    FromModel("PAPERSCALEH", kScaleV, kPjlSettable, kPjlNumber),
    FromModel("PAPERSCALEW", kScaleH, kPjlSettable, kPjlNumber),
    FromModel("MARGINODD", kMarginOdd, kPjlSettable, kPjlNumber),
    FromModel("MARGINEVEN", kMarginEven, kPjlSettable, kPjlNumber),
    Listed("NUP", kNupType, kPjlSettable, kNupLayouts),
    Listed("NUPENCLOSURE", kNupLine, kPjlSettable, kNupFrame),
    Listed("MEDIATYPE", kMediaType, kPjlSettable, kMediaTypes),
    Listed("DSTRESOLUTIONH", kDstResolutionH, kPjlSettable, kResolutions),
    Listed("DSTRESOLUTIONW", kDstResolutionW, kPjlSettable, kResolutions),
    Listed("SRCRESOLUTIONH", kYResolution, kPjlSettable, kResolutions),
    Listed("SRCRESOLUTIONW", kPrintQuality, kPjlSettable, kResolutions),
    Listed("COLORSELECT", kColor, kPjlSettable, kColors),
}};

constexpr int32_t kRequired[] = {kPaperSize, kOrientation, kOutPaperSize, kDefaultSource};

}  // namespace

std::span<const PjlCommand> PjlCommandTable() { return kCommands; }
std::span<const int32_t> PjlRequiredCommands() { return kRequired; }

const PjlCommand* ExcCmdFind(std::string_view keyword, uint32_t mask) {
  // No row has an availability condition, so the first row with the keyword decides.
  for (const PjlCommand& row : kCommands) {
    if (keyword == row.keyword) return (row.access & mask) != 0 ? &row : nullptr;
  }
  return nullptr;
}

const PjlCommand* ExcCmdFindById(int32_t setting, uint32_t mask) {
  for (const PjlCommand& row : kCommands) {
    if (row.setting == setting && (row.access & mask) != 0) return &row;
  }
  return nullptr;
}

int32_t ExcCmdAliasOf(int32_t setting) { return setting == kFuncSelectSort ? kSortType : 0; }

}  // namespace zema
