// The status table: 97 rows in number order, 1-84 then 257-269. Every row carries its number,
// whether it is usable, the highest version of its value record, its main and related settings;
// the rows whose status items are built also name their handlers. The switch settings of the
// switchable statuses are here too.
#include "status/status_table.h"

#include <array>
#include <initializer_list>

#include "api/api_levels.h"
#include "items/item_ids.h"
#include "status/status_items.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_table {

// Maps the two number ranges onto one run of rows without a gap: 1 gives row 0, 84 gives row 83,
// 257 gives 84 + (257 - 257) = 84, and 269 gives 96. Nothing is range-checked here: 0 would give
// -1, and 85 to 256 would wrap to a negative row, so callers with an outside number must rule
// those out first, as DrvStatusRowOf does.
constexpr int RowOf(std::uint32_t number) {
  return number <= kStatusLastLowNumber ? static_cast<int>(number) - 1
                                        : static_cast<int>(kStatusLastLowNumber + (number - kStatusFirstHighNumber));
}

// Inverse of RowOf, used to number the rows while the table is built: row 83 gives 84, row 84
// gives 257, row 96 gives 269. The literal 84 has to stay equal to kStatusLastLowNumber, otherwise
// the high numbers shift and the assertions after kTable stop the build.
constexpr std::uint32_t NumberOfRow(int row) {
  return row < static_cast<int>(kStatusLastLowNumber) ? static_cast<std::uint32_t>(row + 1)
                                                      : kStatusFirstHighNumber + static_cast<std::uint32_t>(row - 84);
}

// The record versions above 1.
struct VersionRow {
  // Has to be a number the table holds, because BuildTable passes it to RowOf without a check.
  std::uint32_t number;
  // Becomes record_version, the ceiling to which StatusSetVersion lowers the version a caller's
  // record claims.
  std::uint32_t version;
};
// Each version here equals the last filled index of the same status in kVersionTables, so the two
// lists must change together. Status 10, for instance, has 3 here and its last filled entry, {484,
// 14}, at index 3. With a lower number here, StatusSetVersion would reduce newer records to an
// older layout; with a higher one it would let through a version that has no size.
constexpr VersionRow kVersions[] = {{7, 2},  {8, 3},  {10, 3}, {11, 2}, {14, 2}, {16, 3},
                                    {19, 2}, {28, 3}, {47, 2}, {56, 2}, {67, 2}};

// The record-version tables: {size, minimum API level} per version, index 0 {0, 0}.
struct VersionTable {
  std::uint32_t number;
  // Indexed directly by version number, which is why index 0 is a filler. {0, 0} marks a version
  // that does not exist; the length of 4 is repeated as the bound in DrvStatusVersion.
  StatusVersionSize versions[4];
};
// A status needs a row here when it has more than one version or when its only version is not the
// plain {32, 1}. That is why 50, 55, 59, 60, 63 and 80 appear although they are not in kVersions.
// Status 56 has nothing at index 1: its one defined version is 2, with 824 bytes from level 11.
// Row order does not matter, since the lookup compares numbers.
constexpr VersionTable kVersionTables[] = {
    {7, {{0, 0}, {32, 1}, {32, 12}, {0, 0}}},     {8, {{0, 0}, {32, 1}, {32, 10}, {32, 12}}},
    {10, {{0, 0}, {392, 1}, {408, 10}, {484, 14}}}, {11, {{0, 0}, {32, 1}, {32, 14}, {0, 0}}},
    {14, {{0, 0}, {32, 1}, {32, 10}, {0, 0}}},    {16, {{0, 0}, {372, 1}, {412, 3}, {420, 10}}},
    {19, {{0, 0}, {32, 1}, {32, 10}, {0, 0}}},    {28, {{0, 0}, {32, 1}, {32, 12}, {32, 14}}},
    {47, {{0, 0}, {104, 8}, {108, 10}, {0, 0}}},  {56, {{0, 0}, {0, 0}, {824, 11}, {0, 0}}},
    {67, {{0, 0}, {36, 13}, {40, 15}, {0, 0}}},   {50, {{0, 0}, {300, 1}, {0, 0}, {0, 0}}},
    {55, {{0, 0}, {172, 1}, {0, 0}, {0, 0}}},    {59, {{0, 0}, {524, 1}, {0, 0}, {0, 0}}},
    {60, {{0, 0}, {44, 1}, {0, 0}, {0, 0}}},     {63, {{0, 0}, {56, 1}, {0, 0}, {0, 0}}},
    {80, {{0, 0}, {56, 1}, {0, 0}, {0, 0}}},
};

// Main setting and related settings of every row, in number order.
struct SettingsRow {
  std::uint32_t number;
  // 0 means the status has no main setting, as with 1, 50 or 66. The single-value handlers read
  // this field through the table and answer -1 on 0, so changing it for one of their rows changes
  // which setting they read and write.
  int main;
  // Places not listed are filled with 0. The longest lists, those of 10, 47, 67 and 79, hold eight
  // settings, so kStatusRelated cannot go below 8.
  std::uint16_t related[kStatusRelated];
};
// One row per table row. The array length is fixed, so an extra row does not compile, and a
// forgotten one leaves a last element with number 0, for which RowOf gives -1 and the compile-time
// build fails. Settings are not unique to a status: 54, 59 and 60 share
// zdmPrnFuncAuthenticationMode, and 51 and 83 share zdmFuncSelectFold, so a setting cannot be
// turned back into one status number. Rows 66 and 262 have related settings but no main one.
constexpr SettingsRow kSettings[kStatusRows] = {
    {1, 0, {}},
    {2, item::dmDefaultSource, {item::dmDefaultSource}},
    {3, item::zdmMediaType, {item::zdmMediaType}},
    {4, item::zdmOutputTrayID, {item::zdmOutputTrayID}},
    {5, item::dmColor, {item::dmColor}},
    {6, item::dmOrientation, {item::dmOrientation}},
    {7, item::dmPaperSize, {item::dmPaperSize, item::dmPaperWidth, item::dmPaperLength}},
    {8, item::zdmOutPaperSize, {item::zdmOutPaperSize}},
    {9, item::dmCopies, {item::dmCopies}},
    {10, item::zdmPrnMethod, {item::zdmPrnMethod, item::zdmUserID, item::zdmJOBPassword, item::zdmStoredPassword, item::zdmOwnerName, item::zdmDocumentName, item::zdmMergeFileName, item::wdmOvlPath}},
    {11, item::zdmFuncSelectScale, {item::zdmFuncSelectScale, item::zdmScaleType, item::zdmScaleH, item::zdmScaleV}},
    {12, item::zdmFuncSelectCover, {item::zdmFuncSelectCover, item::zdmCoverType, item::zdmCoverInputTray}},
    {13, item::zdmFuncSelectMark, {item::zdmFuncSelectMark, item::zdmMarkPaperType, item::zdmMPInputTray}},
    {14, item::zdmFuncSelectNup, {item::zdmFuncSelectNup, item::zdmNUPPOSTKind, item::zdmNUPType}},
    {15, item::zdmFuncSelectDuplex, {item::zdmFuncSelectDuplex, item::zdmDuplexType}},
    {16, item::zdmWmKind, {}},
    {17, item::zdmFuncSelectWaterMark, {item::zdmFuncSelectWaterMark, item::zdmWmID}},
    {18, item::zdmFuncSelectMargin, {item::zdmFuncSelectMargin, item::zdmShiftDir}},
    {19, item::zdmFuncSelectSort, {item::zdmFuncSelectSort, item::zdmSortType, item::zdmExtOutput2SeparationSheet, item::zdmSeparationSheetCycle}},
    {20, item::zdmFuncSelectStaple, {item::zdmFuncSelectStaple, item::zdmStapleType}},
    {21, item::zdmFuncSelectPunch, {item::zdmFuncSelectPunch, item::zdmPunchType}},
    {22, item::zdmExtOutputDirection, {item::zdmExtOutputDirection}},
    {23, item::zdmExtOutputOrderly, {item::zdmExtOutputOrderly}},
    {24, item::zdmExtOutputWhitePaper, {item::zdmExtOutputWhitePaper}},
    {25, item::zdmEmulation, {item::zdmEmulation}},
    {26, item::zdmUserID, {item::zdmUserID}},
    {27, item::zdmExtPrintArea, {item::zdmExtPrintArea}},
    {28, item::zdmExtOutputPaperRotation, {item::zdmExtOutputPaperRotation, item::zdmRotationMode, item::zdmNupLayout, item::zdmBookLayout}},
    {29, item::zdmActionMarge, {item::zdmActionMarge}},
    {30, item::zdmActionProof, {item::zdmActionProof}},
    {31, item::zdmActionSecurity, {item::zdmActionSecurity}},
    {32, item::zdmActionStored, {item::zdmActionStored}},
    {33, item::zdmActionOverlay, {item::zdmActionOverlay}},
    {34, item::zdmDstResolutionW, {item::zdmDstResolutionW, item::zdmDstResolutionBoth}},
    {35, item::zdmPlaneUseCMYKCyan, {item::zdmPlaneUseCMYKCyan, item::zdmPlaneUseCMYKMagenta, item::zdmPlaneUseCMYKYellow, item::zdmPlaneUseCMYKBlack}},
    {36, 0, {}},
    {37, 0, {}},
    {38, item::zdmAdjustMode, {item::zdmAdjustMode}},
    {39, item::zdmColorMode, {item::zdmColorMode}},
    {40, item::zdmBrightness, {item::zdmBrightness}},
    {41, item::zdmContrast, {item::zdmContrast}},
    {42, item::zdmSaturation, {item::zdmSaturation}},
    {43, item::zdmColorBalanceR, {item::zdmColorBalanceR, item::zdmColorBalanceG, item::zdmColorBalanceB}},
    {44, 0, {}},
    {45, item::zdmExtOutput2A4Fit, {item::zdmExtOutput2A4Fit}},
    {46, item::zdmQualityFuncColorRevision, {item::zdmQualityFuncColorRevision}},
    {47, item::zdmHFFuncSelectDate, {item::zdmHFFuncSelectDate, item::zdmHFFuncSelectPage, item::zdmHFFuncSelectString, item::zdmHFDatePosi, item::zdmHFPagePosi, item::zdmHFStrPosi, item::zdmHFFuncSelectOrder, item::zdmHFString}},
    {48, item::zdmExtOutputEMFSpool, {item::zdmExtOutputEMFSpool}},
    {49, item::zdmImagePrint, {item::zdmImagePrint}},
    {50, 0, {}},
    {51, item::zdmFuncSelectFold, {item::zdmFuncSelectFold, item::zdmFoldType}},
    {52, item::zdmFunc2SelectJobComplete, {item::zdmFunc2SelectJobComplete}},
    {53, item::zdmFunc2SelectJobErr, {item::zdmFunc2SelectJobErr}},
    {54, item::zdmPrnFuncAuthenticationMode, {item::zdmPrnFuncAuthenticationMode, item::zdmPrnFuncAuthenticationSecureMode}},
    {55, item::zdmFuncSelectCopyProtect, {item::zdmFuncSelectCopyProtect}},
    {56, item::zdmPresetNo, {item::zdmPresetNo}},
    {57, item::zdmPreviewPrint, {item::zdmPreviewPrint}},
    {58, item::zdmExtOutput2OrientationManualTray, {item::zdmExtOutput2OrientationManualTray, item::zdmOrientationManualTray}},
    {59, item::zdmPrnFuncAuthenticationMode, {item::zdmPrnFuncAuthenticationMode, item::zdmPrnFuncAuthenticationSecureMode, item::wdmAuthenticationUserName, item::wdmAuthenticationPassword}},
    {60, item::zdmPrnFuncAuthenticationMode, {item::zdmPrnFuncAuthenticationMode, item::zdmPrnFuncAuthenticationSecureMode, item::wdmAuthenticationNetworkKey}},
    {61, item::zdmLoadShare, {item::zdmLoadShare}},
    {62, item::zdmExtOutputIndexRotation, {item::zdmExtOutputIndexRotation, item::zdmExtOutputShiftPrint}},
    {63, 0, {}},
    {64, item::zdmFuncSelectBack, {item::zdmFuncSelectBack, item::zdmBackCoverType, item::zdmBackCoverInputTray}},
    {65, item::zdmFuncSelectReverseCover, {item::zdmFuncSelectReverseCover, item::zdmReverseCoverType, item::zdmReverseCoverInputTray}},
    {66, 0, {item::zdmCoverMediaType, item::zdmBackCoverMediaType, item::zdmMPInputMediaType, item::zdmChapterMediaType, item::zdmReverseCoverMediaType}},
    {67, item::zdmFuncSelectChapter, {item::zdmFuncSelectChapter, item::wdmChapterUseTray1, item::wdmChapterUseTray2, item::wdmChapterUseTray3, item::wdmChapterUseTray4, item::wdmChapterUseTray5, item::wdmChapterUseTray6, item::wdmChapterUseTray7}},
    {68, item::zdmFunc2SelectEdgeCorner, {item::zdmFunc2SelectEdgeCorner, item::zdmCornerPosi}},
    {69, item::zdmFuncSelectMarginOverlap, {item::zdmFuncSelectMarginOverlap}},
    {70, item::zdmFuncSelectCrops, {item::zdmFuncSelectCrops, item::zdmFuncSelectCropsFirst}},
    {71, item::zdmCreepMarginInside, {item::zdmCreepMarginInside, item::zdmCreepMarginOutside}},
    {72, item::zdmExtOutput2PaperFace, {item::zdmExtOutput2PaperFace}},
    {73, item::zdmFunc2SelectPageSeparation, {item::zdmFunc2SelectPageSeparation}},
    {74, item::zdmExtOutput2NearStandard, {item::zdmExtOutput2NearStandard}},
    {75, item::zdmPrnFuncReduceFont, {item::zdmPrnFuncReduceFont}},
    {76, item::zdmActionPause, {item::zdmActionPause}},
    {77, item::zdmActionSave, {item::zdmActionSave}},
    {78, item::zdmActionPrintAndSave, {item::zdmActionPrintAndSave}},
    {79, item::zdmFunc2SelectFolding, {item::zdmFunc2SelectFolding, item::zdmFunc2SelectFoldingPunch, item::zdmFunc2SelectFoldingCorner, item::zdmFoldingType, item::zdmFoldingLongFanType, item::zdmFoldingCustomType, item::zdmFoldingProgramType, item::zdmFunc2SelectFoldingStamp}},
    {80, item::zdmFunc2SelectPerfectBind, {item::zdmFunc2SelectPerfectBind, item::zdmPerfectBindPos}},
    {81, item::zdmFuncSelectPrinterStamp, {item::zdmFuncSelectPrinterStamp}},
    {82, item::zdmFunc2SelectCutForeEdge, {item::zdmFunc2SelectCutForeEdge}},
    {83, item::zdmFuncSelectFold, {item::zdmFuncSelectFold}},
    {84, item::zdmFunc2SelectCUD, {item::zdmFunc2SelectCUD}},
    {257, item::zdmAdjustObject, {item::zdmAdjustObject}},
    {258, item::zdmUseUserMacro, {}},
    {259, item::zdmPrintMacro, {}},
    {260, item::zdmBalanceMacro, {}},
    {261, item::zdmUserPrintMacro, {}},
    {262, 0, {item::zdmUseUserMacro, item::zdmPrintMacro, item::zdmBalanceMacro, item::zdmUserPrintMacro}},
    {263, item::zdmQualityFuncEcoColor, {item::zdmQualityFuncEcoColor}},
    {264, item::zdmFuncSelectTonerSave, {item::zdmFuncSelectTonerSave, item::zdmTonerSave}},
    {265, item::zdmColorMatching, {item::zdmColorMatching}},
    {266, item::zdmICMType, {item::zdmICMType}},
    {267, item::zdmICMIntent, {item::zdmICMIntent}},
    {268, item::zdmExtOutputprinterSide, {item::zdmExtOutputprinterSide}},
    {269, item::zdmColorMatchingMode, {item::zdmColorMatchingMode}},
};

// The handlers of the status items; a row without a set handler (the read-only items and the
// rows 36 and 258-261) fails a set with error 100, one without a get handler answers -1.
struct HandlerRow {
  std::uint32_t number;
  StatusSetHandler set;
  // Has the same signature as a set, hence the shared type. StatusSingleVerify shows the contract:
  // 1 when the stored value equals the one in the record, -1 when it does not.
  StatusSetHandler verify;
  // Returns the size of the record rather than a plain success flag. StatusSingleGet returns it
  // even when the record is null, so a caller can ask for the size first.
  StatusGetHandler get;
};
// One handler serves many numbers and tells them apart by the number argument, so moving a status
// to another handler also means checking that the handler knows that number. 54, 63 and 75 name
// only a get. 36, 37, 44 and 258 to 261 have no row at all and keep the empty handlers they start
// with in BuildTable.
constexpr HandlerRow kHandlers[] = {
    {1, StatusFileSet, StatusVerifyPass, StatusFileGet},
    {2, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {3, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {4, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {5, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {6, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {7, StatusPaperSet, StatusPaperVerify, StatusPaperGet},
    {8, StatusPaperSet, StatusPaperVerify, StatusPaperGet},
    {9, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {10, StatusJobSet, StatusJobVerify, StatusJobGet},
    {11, StatusLayoutSet, StatusLayoutVerify, StatusLayoutGet},
    {12, StatusLayoutSet, StatusLayoutVerify, StatusLayoutGet},
    {13, StatusLayoutSet, StatusLayoutVerify, StatusLayoutGet},
    {14, StatusLayoutSet, StatusLayoutVerify, StatusLayoutGet},
    {15, StatusLayoutSet, StatusVerifySwitch, StatusLayoutGet},
    {16, StatusWatermarkSet, StatusVerifyPass, StatusWatermarkGet},
    {17, StatusWatermarkSet, StatusVerifyPass, StatusWatermarkGet},
    {18, StatusLayoutSet, StatusVerifySwitch, StatusLayoutGet},
    {19, StatusLayoutSet, StatusLayoutVerify, StatusLayoutGet},
    {20, StatusLayoutSet, StatusVerifySwitch, StatusLayoutGet},
    {21, StatusLayoutSet, StatusVerifySwitch, StatusLayoutGet},
    {22, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {23, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {24, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {25, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {26, StatusJobSet, StatusVerifyPass, StatusJobGet},
    {27, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {28, StatusLayoutSet, StatusLayoutVerify, StatusLayoutGet},
    {29, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {30, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {31, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {32, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {33, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {34, StatusColourSet, StatusColourVerify, StatusColourGet},
    {35, StatusColourSet, StatusColourVerify, StatusColourGet},
    {38, StatusColourSet, StatusColourVerify, StatusColourGet},
    {39, StatusColourSet, StatusColourVerify, StatusColourGet},
    {40, StatusColourSet, StatusColourVerify, StatusColourGet},
    {41, StatusColourSet, StatusColourVerify, StatusColourGet},
    {42, StatusColourSet, StatusColourVerify, StatusColourGet},
    {43, StatusColourSet, StatusColourVerify, StatusColourGet},
    {45, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {46, StatusColourSet, StatusColourVerify, StatusColourGet},
    {47, StatusPrintTextSet, StatusPrintTextVerify, StatusPrintTextGet},
    {48, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {49, StatusColourSet, StatusColourVerify, StatusColourGet},
    {50, StatusInfoSet, StatusInfoVerify, StatusInfoGet},
    {51, StatusFoldingSet, StatusFoldingVerify, StatusFoldingGet},
    {52, StatusJobOptionSet, StatusJobOptionVerify, StatusJobOptionGet},
    {53, StatusJobOptionSet, StatusJobOptionVerify, StatusJobOptionGet},
    {54, nullptr, nullptr, StatusAuthGet},
    {55, StatusPrintTextSet, StatusPrintTextVerify, StatusPrintTextGet},
    {56, StatusPresetSet, StatusPresetVerify, StatusPresetGet},
    {57, StatusJobOptionSet, StatusJobOptionVerify, StatusJobOptionGet},
    {58, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {59, StatusAuthSet, StatusAuthVerify, StatusAuthGet},
    {60, StatusAuthSet, StatusAuthVerify, StatusAuthGet},
    {61, StatusJobOptionSet, StatusJobOptionVerify, StatusJobOptionGet},
    {62, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {63, nullptr, nullptr, StatusInfoGet},
    {64, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {65, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {66, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {67, StatusPresetSet, StatusPresetVerify, StatusPresetGet},
    {68, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {69, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {70, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {71, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {72, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {73, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {74, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {75, nullptr, nullptr, StatusSingleGet},
    {76, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {77, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {78, StatusSingleSet, StatusSingleVerify, StatusSingleGet},
    {79, StatusFoldingSet, StatusFoldingVerify, StatusFoldingGet},
    {80, StatusFoldingSet, StatusFoldingVerify, StatusFoldingGet},
    {81, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {82, StatusFoldingSet, StatusFoldingVerify, StatusFoldingGet},
    {83, StatusFoldingSet, StatusFoldingVerify, StatusFoldingGet},
    {84, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {257, StatusColourSet, StatusColourVerify, StatusColourGet},
    {262, StatusColourSet, StatusColourVerify, StatusColourGet},
    {263, StatusColourSet, StatusColourVerify, StatusColourGet},
    {264, StatusColourSet, StatusColourVerify, StatusColourGet},
    {265, StatusColourSet, StatusColourVerify, StatusColourGet},
    {266, StatusColourSet, StatusColourVerify, StatusColourGet},
    {267, StatusColourSet, StatusColourVerify, StatusColourGet},
    {268, StatusOutputSet, StatusOutputVerify, StatusOutputGet},
    {269, StatusColourSet, StatusColourVerify, StatusColourGet},
};

// The switch settings: searched in order, a status without a row has none.
constexpr StatusSwitchRow kSwitches[] = {
    {11, item::zdmFuncSelectScale, 0},
    {12, item::zdmFuncSelectCover, kSwitchQuietWhileOff | kSwitchQuietSheetTypes},
    {13, item::zdmFuncSelectMark, kSwitchQuietSheetTypes},
    {14, item::zdmFuncSelectNup, 0},
    {15, item::zdmFuncSelectDuplex, 0},
    {17, item::zdmFuncSelectWaterMark, 0},
    {18, item::zdmFuncSelectMargin, 0},
    {19, item::zdmFuncSelectSort, 0},
    {20, item::zdmFuncSelectStaple, 0},
    {21, item::zdmFuncSelectPunch, 0},
    {262, item::zdmUseUserMacro, 0},
    {264, item::zdmFuncSelectTonerSave, 0},
    {51, item::zdmFuncSelectFold, 0},
    {55, item::zdmFuncSelectCopyProtect, 0},
    {58, item::zdmExtOutput2OrientationManualTray, 0},
    {79, item::zdmFunc2SelectFolding, 0},
    {80, item::zdmFunc2SelectPerfectBind, 0},
    {81, item::zdmFuncSelectPrinterStamp, 0},
    {82, item::zdmFunc2SelectCutForeEdge, 0},
    {83, item::zdmFuncSelectFold, 0},
};

// Joins the separate lists into one record per status, entirely at compile time. The first loop
// has to run before the others because it gives every row its number and the default version 1,
// which the version loop then raises. The later loops write different fields and place each entry
// by its number, not by its position in the list.
constexpr std::array<StatusRecord, kStatusRows> BuildTable() {
  std::array<StatusRecord, kStatusRows> rows{};
  for (int row = 0; row < kStatusRows; ++row) {
    const std::uint32_t number = NumberOfRow(row);
    rows[row].number = number;
    // Independent of the handlers: 36 and 258 to 261 are marked 1 although they have none. Code
    // that needs a handler must test the pointer as well.
    rows[row].supported = (number == 37 || number == 44) ? 0 : 1;
    rows[row].record_version = 1;
  }
  // Overwrites the default of 1 for the listed statuses, so status 8 ends at 3 while status 9
  // stays at 1.
  for (const VersionRow& v : kVersions) rows[RowOf(v.number)].record_version = v.version;
  for (const SettingsRow& s : kSettings) {
    StatusRecord& r = rows[RowOf(s.number)];
    r.main_setting = static_cast<std::uint32_t>(s.main);
    // Copies all places, including the zero ones, so the end of a shorter list shows as 0 in the
    // finished record.
    for (int place = 0; place < kStatusRelated; ++place) r.related[place] = s.related[place];
  }
  for (const HandlerRow& h : kHandlers) {
    // Binding by reference matters: a copy would take the handlers and be dropped, leaving the
    // table row empty.
    StatusRecord& r = rows[RowOf(h.number)];
    r.set = h.set;
    r.verify = h.verify;
    r.get = h.get;
  }
  return rows;
}

// Constant for the life of the program, so the row pointers handed out by the lookups stay valid
// and nobody has to free them.
constexpr std::array<StatusRecord, kStatusRows> kTable = BuildTable();
// Checks the last row of each range, the places where RowOf and NumberOfRow would disagree if a
// range limit changed in only one of them.
static_assert(kTable[RowOf(269)].number == 269 && kTable[RowOf(84)].number == 84);
// Samples the order of kSettings at its first row and at the end of both ranges, which catches a
// row inserted or dropped before those points. Two swapped rows in the middle pass, but still land
// correctly because BuildTable goes by number.
static_assert(kSettings[RowOf(269)].number == 269 && kSettings[RowOf(84)].number == 84 && kSettings[0].number == 1);

}  // namespace status_table

// Gives the size and minimum level of one record version, or {0, 0} when the version is not
// defined. Status 10 with version 2 gives {408, 10}, and with version 4 gives {0, 0}. The status
// number itself is not validated: 100 with version 1 gets the plain {32, 1}, so a size from here
// does not prove that the status exists.
StatusVersionSize DrvStatusVersion(std::uint32_t number, std::uint32_t version) {
  using namespace status_table;
  // A status with its own table returns from inside the loop and never reaches the plain default.
  // This keeps version 1 of status 56 undefined instead of turning it into a 32-byte record.
  for (const VersionTable& t : kVersionTables)
    if (t.number == number) return version < 4 ? t.versions[version] : StatusVersionSize{0, 0};
  return version == 1 ? StatusVersionSize{32, 1} : StatusVersionSize{0, 0};
}

// Takes the version from the first four bytes of the caller's record and lowers it to the highest
// one the status has. For status 8, a claimed 5 becomes 3 and a claimed 2 stays 2. Nothing is
// raised, so 0 comes back as 0. The record is read without a null test here, so the caller has to
// supply one.
std::uint32_t StatusSetVersion(std::uint32_t number, const void* record) {
  const StatusRecord* row = DrvStatusRowOf(number);
  const std::uint32_t version = StatusRecordU32(record, 0);
  // The row test comes first because an unknown number has no row to read; its version is then
  // returned unchanged.
  return row && version > row->record_version ? row->record_version : version;
}

// Compares levels only. With level 10 in force, version 2 of status 10 passes and version 3, which
// needs 14, does not. An undefined version carries level 0, so whether a version exists has to be
// judged by the size from DrvStatusVersion.
bool StatusVersionAllowed(std::uint32_t number, std::uint32_t version) {
  return DrvStatusVersion(number, version).level <= DrvApiGetLevel();
}

// Returns the first matching row of kSwitches, or null when the status has no switch, so the
// result must be tested before use. The answer can differ from main_setting: 262 has main setting
// 0 but switches through zdmUseUserMacro, while 67 has a main setting and no switch row.
const StatusSwitchRow* DrvStatusToSetting(std::uint32_t number) {
  using namespace status_table;
  for (const StatusSwitchRow& row : kSwitches)
    if (row.number == number) return &row;
  return nullptr;
}

// Plain lookup by number, independent of the API limits, for code that needs the row itself, such
// as SettingOf and StatusSetVersion. It does not look at supported, so 37 and 44 also return a
// row.
const StatusRecord* DrvStatusRowOf(std::uint32_t number) {
  using namespace status_table;
  // Rejects 0, the gap from 85 to 256 and everything above 269. These are the numbers for which
  // RowOf would give a row outside the table, so the test has to stay ahead of the indexing.
  if (number == 0 || (number > kStatusLastLowNumber && number < kStatusFirstHighNumber) ||
      number > kStatusLastHighNumber)
    return nullptr;
  return &kTable[RowOf(number)];
}

// Lookup that also respects the status limits reported by the API layer, so a number can have a
// row in DrvStatusRowOf and still give null here. The limits for the low and the high range are
// separate: if the low limit were 75, then 76 would give null while 257 would depend on the high
// limit alone.
const StatusRecord* DrvStatusFindRecord(std::uint32_t number) {
  using namespace status_table;
  // Needed because 0 would pass the upper-bound tests of the next line and index the table at 0 -
  // 1.
  if (number == 0) return nullptr;
  // The second bound keeps the index inside the low rows even if the reported limit is above 84. A
  // low number that fails here also fails the next test, since it is below 257, and ends at null.
  if (number <= DrvApiGetStatusLimit(0) && number <= kStatusLastLowNumber) return &kTable[number - 1];
  // The lower bound keeps numbers in the gap from reaching RowOf, whatever the high limit is; the
  // last bound does the same for numbers above 269.
  if (number >= kStatusFirstHighNumber && number <= DrvApiGetStatusLimit(1) && number <= kStatusLastHighNumber)
    return &kTable[RowOf(number)];
  return nullptr;
}

}  // namespace zema
