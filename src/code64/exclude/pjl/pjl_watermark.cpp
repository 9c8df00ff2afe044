#include "pjl/pjl_watermark.h"

#include <string>

#include "items/item_access.h"
#include "items/item_ids.h"
#include "pjl/pjl_command_table.h"
#include "pjl/pjl_line.h"
#include "pjl/pjl_values.h"

namespace zema {
namespace {

constexpr int kBoth = 16;
constexpr uint32_t kFixedLine = 256;

struct WatermarkRow {
  int kind;
  int skip;
  uint32_t type;
  int item;
};

// In writing order. The fixed row takes its keyword and value from kFixedTexts at its item
// number and the next.
constexpr WatermarkRow kRows[] = {
    {kPjlTextWatermarks, 0, kPjlString, item::wdmWmChar},
    {kPjlImageWatermarks, 0, kPjlString, item::wdmWmImage},
    {kBoth, 2, kPjlBoolean, item::wdmWmPage},  // with it off the start and end pages are left out
    {kBoth, 0, kPjlNumber, item::wdmWmStartPage},
    {kBoth, 0, kPjlNumber, item::wdmWmEndPage},
    {kBoth, 0, kFixedLine, 0},
    {kBoth, 0, kPjlList, item::wdmWmPosi},
    {kBoth, 0, kPjlBoolean, item::wdmWmOpaque},
    {kPjlTextWatermarks, 0, kPjlNumber, item::wdmWmDensity},
    {kPjlImageWatermarks, 0, kPjlNumber, item::wdmWmFontScale},
    {kPjlTextWatermarks, 0, kPjlList, item::wdmWmEffect},
    {kPjlTextWatermarks, 0, kPjlNumber, item::wdmWmAngle},
    {kPjlTextWatermarks, 0, kPjlString, item::wdmWmFontName},
    {kPjlTextWatermarks, 0, kPjlNumber, item::wdmWmFontPoint},
    {kPjlTextWatermarks, 0, kPjlList, item::wdmWmFontStyle},
    {kPjlTextWatermarks, 0, kPjlNumber, item::wdmWmColorR},
    {kPjlTextWatermarks, 0, kPjlNumber, item::wdmWmColorG},
    {kPjlTextWatermarks, 0, kPjlNumber, item::wdmWmColorB},
};
constexpr const char* kFixedTexts[] = {"WMKORDER", "PAPER"};

// The row's line: the before-text (a closing quote of it dropped, since a text value brings its
// own), the value, the after-text (an opening quote dropped likewise). False when the value adds
// nothing or the model has no command for the item.
bool RowLine(DriverContext* context, const WatermarkRow& row, std::string* line) {
  ImageRecord node = ModelFindCommandNode(context, row.item, 0);
  if (!PjlNodeHasCommand(node)) return false;
  std::string_view before = PjlNodeBeforeText(node), after = PjlNodeAfterText(node);
  if (before.ends_with('"')) before.remove_suffix(1);
  if (after.starts_with('"')) after.remove_prefix(1);
  line->assign(before);
  const int32_t value = ItemGetUiValue(context, row.item, nullptr);
  if (!PjlNodeValueToText(context, node, row.type, row.item, value, line)) return false;
  line->append(after);
  return true;
}

}  // namespace

int PjlWriteWatermark(PjlTextBuffer& buffer, DriverContext* context, int kind) {
  const int32_t start = buffer.length;
  std::string line;
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const WatermarkRow& row = kRows[i];
    if (row.kind != kind && row.kind != kBoth) continue;
    if (row.type == kFixedLine) {
      if (PjlWriteLine(buffer, kFixedTexts[row.item], kFixedTexts[row.item + 1]) != 0) return -1;
    } else if (RowLine(context, row, &line)) {
      if (buffer.Append(line) != 0) return -1;
    } else {
      continue;
    }
    const bool pages_on = row.item == item::wdmWmPage && ItemGetUiValue(context, item::wdmWmPage, nullptr) != 0;
    if (row.skip != 0 && !pages_on) i += static_cast<size_t>(row.skip);
  }
  if (buffer.length != start && buffer.AppendByte('\0') != 0) return -1;
  return 0;
}

}  // namespace zema
