/*
 * Answers lookups in small fixed tables for status switches, colours and load sharing, and records
 * which load-share options printers have offered. The fixed tables are searched in order or
 * indexed by row. The load-share marks are the only part that changes: marking sets them from a
 * context's rules, and the row query joins them with the constant columns.
 */
#include "api/api_tables.h"

#include <atomic>

#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"

namespace zema {
namespace {

// Not sorted by status, as the search runs through all rows. Several statuses may share a setting:
// 51 and 83 both switch zdmFuncSelectFold. A status without a row, such as 16, answers setting 0.
constexpr StatusSettingRow kStatusSettings[] = {
    {11, item::zdmFuncSelectScale, 0, 0},
    {12, item::zdmFuncSelectCover, 0, 3},
    {13, item::zdmFuncSelectMark, 0, 2},
    {14, item::zdmFuncSelectNup, 0, 0},
    {15, item::zdmFuncSelectDuplex, 0, 0},
    {17, item::zdmFuncSelectWaterMark, 0, 0},
    {18, item::zdmFuncSelectMargin, 0, 0},
    {19, item::zdmFuncSelectSort, 0, 0},
    {20, item::zdmFuncSelectStaple, 0, 0},
    {21, item::zdmFuncSelectPunch, 0, 0},
    {262, item::zdmUseUserMacro, 0, 0},
    {264, item::zdmFuncSelectTonerSave, 0, 0},
    {51, item::zdmFuncSelectFold, 0, 0},
    {55, item::zdmFuncSelectCopyProtect, 0, 0},
    {58, item::zdmExtOutput2OrientationManualTray, 0, 0},
    {79, item::zdmFunc2SelectFolding, 0, 0},
    {80, item::zdmFunc2SelectPerfectBind, 0, 0},
    {81, item::zdmFuncSelectPrinterStamp, 0, 0},
    {82, item::zdmFunc2SelectCutForeEdge, 0, 0},
    {83, item::zdmFuncSelectFold, 0, 0},
};

constexpr IndexedColor kColors[] = {
    {0, 0, 0, 0}, {1, 255, 0, 0}, {2, 0, 255, 0}, {3, 0, 0, 255}, {4, 0, 255, 255}, {5, 255, 0, 255}, {6, 255, 255, 0},
};

struct LoadShareKind {
  std::uint32_t value;
  std::uint32_t kind;
  int option;
};
// A value alone does not identify a row: value 0 stands for kind 0 with option 2669 and for kind
// 16 with option 2672.
constexpr LoadShareKind kLoadShareKinds[kLoadShareRows] = {
    {0, 0, 2669}, {0, 16, 2672}, {1, 1, 2670}, {1, 17, 2673}, {2, 2, 2671}, {3, 18, 2674},
};
// Indexed like kLoadShareKinds; static storage starts each mark at 0.
std::atomic<std::uint32_t> load_share_available[kLoadShareRows];

}  // namespace

std::uint16_t DrvStatusToSetting(std::uint32_t status, const StatusSettingRow** row) {
  for (const StatusSettingRow& entry : kStatusSettings) {
    if (entry.status != status) continue;
    if (row) *row = &entry;
    return entry.setting;
  }
  if (row) *row = nullptr;
  return 0;
}

const IndexedColor* DrvColorFromIndex(std::uint32_t index) {
  // Only the low byte counts, so 0x102 finds index 2, green, while 7 finds nothing.
  for (const IndexedColor& color : kColors)
    if (color.index == (index & 0xFF)) return &color;
  return nullptr;
}

LoadShareRow DrvLoadShareRow(int row) {
  // The all-zero answer for a bad row equals row 0 before it is marked, so callers should keep to
  // the row range.
  if (row < 0 || row >= kLoadShareRows) return {};
  return {kLoadShareKinds[row].value, kLoadShareKinds[row].kind, load_share_available[row].load(std::memory_order_relaxed)};
}

void DrvApiMarkLoadShare(DriverContext* context) {
  ImageRecord node = ModelGetItemNode(item::zdmLoadShare, context);
  ImageRecord rule = node.Follow(image_node::kRule);
  if (!rule) return;
  for (int row = 0; row < kLoadShareRows; ++row) {
    const int option = kLoadShareKinds[row].option;
    // An option the rule has no entry for is skipped before evaluation, so that a missing entry is
    // not taken for a visible option.
    if (!RuleFindOptionEntry(rule, option)) continue;
    // Only 1 is ever stored, so marks from several contexts add up and threads may mark in any
    // order.
    if (!RuleEvalHidden(rule, option, context)) load_share_available[row].store(1, std::memory_order_relaxed);
  }
}

}  // namespace zema
