// The row list of the status page's summary edit and the summary's filter tables (see
// summary_tables.h). None of the status page's labels is in a filter table: the tables serve the
// row lists of other pages and models.
#include "modules/summary_tables.h"

#include "items/item_ids.h"
#include "items/unnamed_items.h"

namespace zema::ui {
namespace {

using namespace item;

// Holds the constant data that decides which lines the summary prints; nothing here changes at run
// time. SummaryBuildText walks a row list and, for each row, Filters::Before consults tables A, B,
// the C and D groups, E, F, G and H by label, then Filters::After consults J, K and L. A label
// found in no table passes. The occurrence counters that C and D rely on live in the caller's
// Filters. In the list below, order is print order: a row naming no item, such as 1121, prints its
// label alone, and label 244 comes four times, each with a different item.
constexpr SummaryRow kStatusRows[] = {
    {240, 0, zdmDstResolutionW},   {241, 0, zdmResBorder},       {1101, zdmCharBlack, 0},
    {1105, zdmImagePrint, 0},      {1106, zdmColorProcess, 0},   {1202, 0, 0},
    {1112, 0, 0},                  {244, 0, zdmDitherType},      {1114, 0, zdmBrightness},
    {1115, 0, zdmContrast},        {1121, 0, 0},                 {1122, 0, 0},
    {244, 0, wdmDitherTypeText},   {1114, 0, wdmBrightnessText}, {1115, 0, wdmContrastText},
    {1123, 0, 0},                  {244, 0, wdmDitherTypeLine},  {1114, 0, wdmBrightnessLine},
    {1115, 0, wdmContrastLine},    {1124, 0, 0},                 {244, 0, wdmDitherTypeImage},
    {1114, 0, wdmBrightnessImage}, {1115, 0, wdmContrastImage},
};

// One condition per label: the row stays only while the item has the given value. With
// zdmScaleType at 1, label 1008 stays while 1006 and 1007 go. Entries repeating a label would all
// have to hold, so a second entry cannot offer an alternative value; tables E and G do that.
constexpr SummaryFilterA kA[] = {
    {1006, zdmScaleType, 3}, {1007, zdmScaleType, 3}, {1008, zdmScaleType, 1},
    {1010, zdmFuncSelectCover, 1}, {1011, zdmFuncSelectCover, 1},
    {1127, zdmFuncSelectBack, 1}, {1128, zdmFuncSelectBack, 1}, {13097, zdmFuncSelectBack, 1},
    {1016, zdmFuncSelectMark, 1}, {1017, zdmFuncSelectMark, 1},
    {1140, zdmFuncSelectReverseCover, 1}, {1141, zdmFuncSelectReverseCover, 1}, {1142, zdmFuncSelectReverseCover, 1},
    {1020, zdmFuncSelectNup, 1},
    {1037, zdmFuncSelectMargin, 1}, {1038, zdmFuncSelectMargin, 1}, {1039, zdmFuncSelectMargin, 1},
    {1040, zdmFuncSelectMargin, 1}, {1041, zdmFuncSelectMargin, 1}, {1042, zdmFuncSelectMargin, 1},
    {1045, zdmFuncSelectMargin, 1}, {1046, zdmFuncSelectMargin, 1}, {1051, zdmFuncSelectMargin, 1},
    {1052, zdmFuncSelectMargin, 1}, {1053, zdmFuncSelectMargin, 1}, {13077, zdmFuncSelectMargin, 1},
    {1147, zdmExtOutput2SeparationSheet, 1},
    {13123, zdmFuncSelectPanelPriority, 0}, {13124, zdmFuncSelectPanelPriority, 0},
    {13125, zdmFuncSelectPanelPriority, 0}, {13126, zdmFuncSelectPanelPriority, 0},
    {13127, zdmFuncSelectPanelPriority, 0}, {13128, zdmFuncSelectPanelPriority, 0},
    {13363, zdmFuncSelectPanelPriority, 0}, {13567, zdmFuncSelectPanelPriority, 0},
    {13164, zdmFuncSelectCopyProtect, 1}, {13165, zdmFuncSelectCopyProtect, 1}, {13166, zdmFuncSelectCopyProtect, 1},
    {13167, zdmFuncSelectCopyProtect, 1}, {13168, zdmFuncSelectCopyProtect, 1}, {13169, zdmFuncSelectCopyProtect, 1},
    {13170, zdmFuncSelectCopyProtect, 1}, {13171, zdmFuncSelectCopyProtect, 1}, {13172, zdmFuncSelectCopyProtect, 1},
    {13173, zdmFuncSelectCopyProtect, 1}, {13174, zdmFuncSelectCopyProtect, 1}, {13175, zdmFuncSelectCopyProtect, 1},
    {13176, zdmFuncSelectCopyProtect, 1}, {13177, zdmFuncSelectCopyProtect, 1}, {13178, zdmFuncSelectCopyProtect, 1},
    {13179, zdmFuncSelectCopyProtect, 1},
    {13379, dmPaperSize, 256}, {13380, dmPaperSize, 256}, {13381, dmPaperSize, 256},
    {13383, zdmOutPaperSize, 448}, {13384, zdmOutPaperSize, 448}, {13385, zdmOutPaperSize, 448},
    {13387, zdmPrnMethod, 1}, {13396, zdmPrnMethod, 1}, {13386, zdmPrnMethod, 2},
    {13391, zdmPrnMethod, 3}, {13392, zdmPrnMethod, 3}, {13397, zdmPrnMethod, 3}, {13400, zdmPrnMethod, 5},
    {13388, zdmPrnMethod, 8}, {13393, zdmPrnMethod, 8},
    {13389, zdmPrnMethod, 9}, {13394, zdmPrnMethod, 9}, {13398, zdmPrnMethod, 9}, {13401, zdmPrnMethod, 9},
    {13390, zdmPrnMethod, 10}, {13395, zdmPrnMethod, 10}, {13399, zdmPrnMethod, 10}, {13402, zdmPrnMethod, 10},
    {14006, zdmPrnMethod, 11}, {14007, zdmPrnMethod, 11},
    {13452, wdmImageFormJob, 1}, {13453, wdmImageFormJob, 1}, {13454, wdmImageFormJob, 1},
    {13657, zdmFunc2SelectFolding, 1}, {13658, zdmFunc2SelectFolding, 1},
    {13862, zdmFunc2SelectPerfectBind, 1}, {13863, zdmFunc2SelectPerfectBind, 1}, {13864, zdmFunc2SelectPerfectBind, 1},
    {13866, zdmFunc2SelectPerfectBind, 1}, {13870, zdmFunc2SelectPerfectBind, 1}, {13877, zdmFunc2SelectPerfectBind, 1},
    {13878, zdmFunc2SelectPerfectBind, 1}, {13879, zdmFunc2SelectPerfectBind, 1}, {13880, zdmFunc2SelectPerfectBind, 1},
    {13881, zdmFunc2SelectPerfectBind, 1}, {13882, zdmFunc2SelectPerfectBind, 1}, {13883, zdmFunc2SelectPerfectBind, 1},
    {13884, zdmFunc2SelectPerfectBind, 1}, {13885, zdmFunc2SelectPerfectBind, 1}, {13886, zdmFunc2SelectPerfectBind, 1},
    {13888, zdmFunc2SelectPerfectBind, 1}, {13896, zdmFunc2SelectPerfectBind, 1},
    {14113, zdmFunc2SelectCutForeEdge, 1},
};

// Both conditions must hold. With the watermark on (1) and zdmWmKind at 3, labels 1035 and 1036
// stay, while 1022 (kind 1) and 1034 (kind 2) go. Label 1104 is also in table G, so it must pass
// there too.
constexpr SummaryFilterB kB[] = {
    {1104, zdmColorMatching, 1, zdmICMType, 0},
    {1022, zdmFuncSelectWaterMark, 1, zdmWmKind, 1}, {1023, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
    {1024, zdmFuncSelectWaterMark, 1, zdmWmKind, 1}, {1025, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
    {1026, zdmFuncSelectWaterMark, 1, zdmWmKind, 1}, {1027, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
    {1028, zdmFuncSelectWaterMark, 1, zdmWmKind, 1}, {1029, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
    {13075, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
    {1034, zdmFuncSelectWaterMark, 1, zdmWmKind, 2}, {13076, zdmFuncSelectWaterMark, 1, zdmWmKind, 2},
    {1035, zdmFuncSelectWaterMark, 1, zdmWmKind, 3}, {1036, zdmFuncSelectWaterMark, 1, zdmWmKind, 3},
    {13287, zdmFuncSelectTonerSave, 1, zdmTonerSaveDensityType, 256},
    {13288, zdmFuncSelectTonerSave, 1, zdmTonerSaveDensityType, 256},
    {13289, zdmFuncSelectTonerSave, 1, zdmTonerSaveDensityType, 256},
    {13654, zdmFunc2SelectFolding, 1, zdmFoldingType, 5}, {13655, zdmFunc2SelectFolding, 1, zdmFoldingType, 6},
    {13656, zdmFunc2SelectFolding, 1, zdmFoldingType, 7},
};

// C tables (two conditions) and D tables (one), in the order they apply.
constexpr SummaryFilterC kC1125[] = {{1125, 0, zdmColorMatching, 1, zdmICMType, 1},
                                     {1125, 1, zdmColorMatching, 1, zdmICMType, 1},
                                     {1125, 2, zdmColorMatching, 1, zdmICMType, 1},
                                     {1125, 3, zdmColorMatching, 1, zdmICMType, 1}};
// The second field is the occurrence of the label in the row list, counted from 0. With zdmWmKind
// at 2 the first 1021 row is dropped and the second stays, so the label shows at most once for
// these two; a third occurrence would have no entry here and would pass.
constexpr SummaryFilterC kC1021[] = {{1021, 0, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
                                     {1021, 1, zdmFuncSelectWaterMark, 1, zdmWmKind, 2}};
constexpr SummaryFilterC kC1030[] = {{1030, 0, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
                                     {1030, 1, zdmFuncSelectWaterMark, 1, zdmWmKind, 2}};
constexpr SummaryFilterC kC1031[] = {{1031, 0, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
                                     {1031, 1, zdmFuncSelectWaterMark, 1, zdmWmKind, 2}};
constexpr SummaryFilterC kC1032[] = {{1032, 0, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
                                     {1032, 1, zdmFuncSelectWaterMark, 1, zdmWmKind, 2}};
// Unlike the tables above, this one has a third occurrence, for zdmWmKind 3, so rows with this
// label must appear in the row list in the order of kinds 1, 2, 3.
constexpr SummaryFilterC kC1033[] = {{1033, 0, zdmFuncSelectWaterMark, 1, zdmWmKind, 1},
                                     {1033, 1, zdmFuncSelectWaterMark, 1, zdmWmKind, 2},
                                     {1033, 2, zdmFuncSelectWaterMark, 1, zdmWmKind, 3}};
constexpr SummaryFilterC kC1203[] = {{1203, 0, zdmFuncSelectWaterMark, 1, zdmWmKind, 1}};
// Item 0 counts as a condition already met, which is how a D table gets by with one. Label 243
// needs zdmColorMatching at 0 and label 1113 needs it at 1, so their filtered rows never show
// together.
constexpr SummaryFilterC kD243[] = {{243, 0, zdmColorMatching, 0, 0, 0}, {243, 1, zdmColorMatching, 0, 0, 0},
                                    {243, 2, zdmColorMatching, 0, 0, 0}, {243, 3, zdmColorMatching, 0, 0, 0}};
constexpr SummaryFilterC kD1113[] = {{1113, 0, zdmColorMatching, 1, 0, 0}, {1113, 1, zdmColorMatching, 1, 0, 0},
                                     {1113, 2, zdmColorMatching, 1, 0, 0}, {1113, 3, zdmColorMatching, 1, 0, 0}};
// Here the occurrence picks the second item: the first 1043 row depends on the date setting, the
// second on the page setting, the third on the string setting. Reordering those rows in a list
// would tie them to the wrong condition.
constexpr SummaryFilterC kC1043[] = {{1043, 0, zdmFuncSelectMargin, 1, zdmHFFuncSelectDate, 1},
                                     {1043, 1, zdmFuncSelectMargin, 1, zdmHFFuncSelectPage, 1},
                                     {1043, 2, zdmFuncSelectMargin, 1, zdmHFFuncSelectString, 1}};
constexpr SummaryFilterC kC1044[] = {{1044, 0, zdmFuncSelectMargin, 1, zdmHFFuncSelectDate, 1},
                                     {1044, 1, zdmFuncSelectMargin, 1, zdmHFFuncSelectPage, 1},
                                     {1044, 2, zdmFuncSelectMargin, 1, zdmHFFuncSelectString, 1}};
constexpr SummaryFilterC kD1201[] = {{1201, 0, zdmFuncSelectNup, 1, 0, 0}, {1201, 1, zdmFuncSelectNup, 1, 0, 0}};

// Takes the row count from the array type, so a table can grow without a count to update. The
// result only points at the array, which must therefore have static storage, as the tables here
// do.
template <class Row, int N>
constexpr SummaryTable<Row> Of(const Row (&rows)[N]) {
  return {rows, N};
}

// The index of a table here is also the index of its counter in Filters. The label is read from a
// table's first row alone, so all rows of one table must share it. A counter moves only for rows
// that passed A and B; adding one of these labels to either table would shift the occurrences
// after a dropped row.
constexpr SummaryTable<SummaryFilterC> kCD[kSummaryCDGroups] = {
    Of(kC1125), Of(kC1021), Of(kC1030), Of(kC1031), Of(kC1032), Of(kC1033),
    Of(kC1203), Of(kD243),  Of(kD1113), Of(kC1043), Of(kC1044), Of(kD1201)};

// The first condition must hold, plus either of the other two. With the margin function on,
// zdmShiftDir 1 keeps 1047 and 1049, 2 keeps 1048 and 1049, 3 keeps 1047 and 1050, and 4 keeps
// 1048 and 1050.
constexpr SummaryFilterE kE[] = {{1047, zdmFuncSelectMargin, 1, zdmShiftDir, 1, zdmShiftDir, 3},
                                 {1048, zdmFuncSelectMargin, 1, zdmShiftDir, 2, zdmShiftDir, 4},
                                 {1049, zdmFuncSelectMargin, 1, zdmShiftDir, 1, zdmShiftDir, 2},
                                 {1050, zdmFuncSelectMargin, 1, zdmShiftDir, 3, zdmShiftDir, 4}};

// All entries share one label, so the row's value item tells them apart: an entry applies only if
// its control is found and has the same nonzero symbol as that item. The first entry that applies
// decides; when none does, the row stays.
constexpr SummaryFilterF kF[] = {{1145, 1030, 2861, zdmFuncSelectCover, 1},
                                 {1145, 1031, 2863, zdmFuncSelectMark, 1},
                                 {1145, 1043, 2865, zdmFuncSelectBack, 1},
                                 {1145, 4014, 2855, zdmFuncSelectReverseCover, 1}};

// Fills unused value slots and must equal kEmptySlot in summary_hooks.cpp, which the comparison
// skips. A 0 in its place would be taken as an accepted value.
constexpr std::uint16_t kNone = 65535;
// The row stays when the item has any one of the listed values: at 1 only the first three labels
// pass, at 2 all eight, at 3 only the last five. Item 0 is not treated as met here, unlike in the
// other tables.
constexpr SummaryFilterG kG[] = {
    {1057, kOsKind, {1, 2, kNone, kNone}},  {1148, kOsKind, {1, 2, kNone, kNone}},
    {13182, kOsKind, {1, 2, kNone, kNone}}, {1103, kOsKind, {2, 3, kNone, kNone}},
    {1104, kOsKind, {2, 3, kNone, kNone}},  {1113, kOsKind, {2, 3, kNone, kNone}},
    {1125, kOsKind, {2, 3, kNone, kNone}},  {13455, kOsKind, {2, 3, kNone, kNone}}};

// A row goes when its item is not found or gives an empty text, and an empty line takes its place.
// This table is checked last in Before, so a row already dropped by another table leaves no such
// line.
constexpr SummaryFilterItem kH[] = {{13333, zdmSystemVersion}, {13334, zdmEmulationVersion}, {13335, zdmUserCode}};

// Label 13420 is also in K and L, and must pass each of them that applies.
constexpr SummaryFilterJ kJ[] = {{13420, 2, 1}};

// Only while build feature 8 is on (off in this build) at feature level 3.
constexpr SummaryFilterA kK[] = {{13420, zdmFunc2SelectTintBlockUI, 0},
                                 {13423, zdmFunc2SelectTintBlockUI, 0},
                                 {13424, zdmFunc2SelectTintBlockUI, 0},
                                 {14043, zdmFunc2SelectTintBlockUI, 0}};

// A row goes only when the item has a model node whose rule hides it; an item without a node
// leaves the row in, the reverse of how table H treats an item it cannot find.
constexpr SummaryFilterItem kL[] = {
    {1058, zdmEmulation},        {13422, zdmActionSecurity},  {13421, zdmActionProof},
    {13423, zdmActionStored},    {13420, zdmActionMarge},     {13424, zdmActionOverlay},
    {13425, zdmActionPause},     {13426, zdmActionSave},      {13427, zdmActionPrintAndSave},
    {14043, zdmActionRGBStored}, {13451, wdmImageFormJob},    {13460, zdmBalanceMacro},
    {13456, zdmPrnFuncAuthenticationMode}, {13457, zdmPrnFuncAuthenticationSecureMode}};

}  // namespace

// The rows are static and stay owned here. The count matters beyond the loop bound:
// SummaryBuildText uses it to leave the line break off the last row.
const SummaryRow* SummaryStatusRows(int* count) {
  if (count) *count = static_cast<int>(sizeof kStatusRows / sizeof kStatusRows[0]);
  return kStatusRows;
}

SummaryTable<SummaryFilterA> SummaryTableA() { return Of(kA); }
SummaryTable<SummaryFilterB> SummaryTableB() { return Of(kB); }
// An index out of range gives an empty table, which Before skips before it reads the first row's
// label.
SummaryTable<SummaryFilterC> SummaryTableCD(int group) {
  return group >= 0 && group < kSummaryCDGroups ? kCD[group] : SummaryTable<SummaryFilterC>{nullptr, 0};
}
SummaryTable<SummaryFilterE> SummaryTableE() { return Of(kE); }
SummaryTable<SummaryFilterF> SummaryTableF() { return Of(kF); }
SummaryTable<SummaryFilterG> SummaryTableG() { return Of(kG); }
SummaryTable<SummaryFilterItem> SummaryTableH() { return Of(kH); }
SummaryTable<SummaryFilterJ> SummaryTableJ() { return Of(kJ); }
// Returned whatever the build feature and feature level are; the check for both is in
// Filters::After.
SummaryTable<SummaryFilterA> SummaryTableK() { return Of(kK); }
SummaryTable<SummaryFilterItem> SummaryTableL() { return Of(kL); }

}  // namespace zema::ui
