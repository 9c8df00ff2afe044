#include "features/chapters/tray_numbers.h"

#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {
namespace {

// The string id equals the option id in every row but the first.
constexpr TrayRow kRows[kTrayRowCount + 1] = {
    {0, 2, 13445},          {1, 3, 3},              {1, 13624, 13624},      {2, 5, 5},
    {2, 13625, 13625},      {3, 6, 6},              {3, 865, 865},          {3, 13626, 13626},
    {4, 439, 439},          {4, 866, 866},          {4, 13627, 13627},      {5, 839, 839},
    {6, 837, 837},          {13, 13364, 13364},     {14, 13738, 13738},     {14, 13254, 13254},
    {15, 13663, 13663},     {15, 13255, 13255},     {16, 13260, 13260},     {17, 13261, 13261},
    {18, 13262, 13262},     {19, 13263, 13263},     {25, 7, 7},             {25, 169, 169},
    {25, 800, 800},         {25, 801, 801},         {26, 13743, 13743},     {27, 4, 4},
    {27, 618, 618},         {28, 8, 8},             {29, 823, 823},         {30, 13551, 13551},
    {31, 13552, 13552},     {0, 0, 0},
};

}  // namespace

const TrayRow* TrayRows() { return kRows; }

const TrayRow* TrayRowOfOption(int option) {
  const TrayRow* row = kRows;
  // Option 0 is no option: it would otherwise find the zero row as if it were a tray.
  if (option <= 0) return &kRows[kTrayRowCount];
  for (; row->option != 0; ++row)
    if (row->option == option) return row;
  return row;
}

int TrayNumberOfOption(int option) { return TrayRowOfOption(option)->tray; }

int ChapterTrayNumber(DriverContext* context, int tray_value) {
  return TrayNumberOfOption(ItemValueToUi(context, ItemFind(context, item::wdmChapterTray), tray_value));
}

}  // namespace zema
