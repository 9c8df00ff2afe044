#include "api/api_tables.h"

#include <atomic>

#include "model/model_lookup.h"
#include "model/rule_eval.h"

namespace zema {
namespace {

constexpr StatusSettingRow kStatusSettings[] = {
    {11, 55, 0, 0},  {12, 65, 0, 3},  {13, 64, 0, 2},  {14, 56, 0, 0},  {15, 58, 0, 0},
    {17, 60, 0, 0},  {18, 67, 0, 0},  {19, 61, 0, 0},  {20, 63, 0, 0},  {21, 62, 0, 0},
    {262, 176, 0, 0}, {264, 68, 0, 0}, {51, 78, 0, 0},  {55, 79, 0, 0},  {58, 388, 0, 0},
    {79, 545, 0, 0}, {80, 549, 0, 0}, {81, 71, 0, 0},  {82, 550, 0, 0}, {83, 78, 0, 0},
};

constexpr IndexedColor kColors[] = {
    {0, 0, 0, 0}, {1, 255, 0, 0}, {2, 0, 255, 0}, {3, 0, 0, 255}, {4, 0, 255, 255}, {5, 255, 0, 255}, {6, 255, 255, 0},
};

constexpr int kLoadShareSetting = 227;  // zdmLoadShare
struct LoadShareKind {
  std::uint32_t value;
  std::uint32_t kind;
  int option;
};
constexpr LoadShareKind kLoadShareKinds[kLoadShareRows] = {
    {0, 0, 2669}, {0, 16, 2672}, {1, 1, 2670}, {1, 17, 2673}, {2, 2, 2671}, {3, 18, 2674},
};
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
  for (const IndexedColor& color : kColors)
    if (color.index == (index & 0xFF)) return &color;
  return nullptr;
}

LoadShareRow DrvLoadShareRow(int row) {
  if (row < 0 || row >= kLoadShareRows) return {};
  return {kLoadShareKinds[row].value, kLoadShareKinds[row].kind, load_share_available[row].load(std::memory_order_relaxed)};
}

void DrvApiMarkLoadShare(DriverContext* context) {
  ImageRecord node = ModelGetItemNode(kLoadShareSetting, context);
  ImageRecord rule = node.Follow(image_node::kRule);
  if (!rule) return;
  for (int row = 0; row < kLoadShareRows; ++row) {
    const int option = kLoadShareKinds[row].option;
    if (!RuleFindOptionEntry(rule, option)) continue;
    if (!RuleEvalHidden(rule, option, context)) load_share_available[row].store(1, std::memory_order_relaxed);
  }
}

}  // namespace zema
