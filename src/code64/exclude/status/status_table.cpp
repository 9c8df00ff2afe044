// The status table: 97 rows in number order, 1-84 then 257-269. Every row carries its number,
// whether it is usable and the highest version of its value record; the rows whose status items
// are built also name their main and related settings and their handlers.
#include "status/status_table.h"

#include <array>
#include <initializer_list>

#include "api/api_levels.h"
#include "items/item_ids.h"
#include "status/status_items.h"

namespace zema {
namespace {

constexpr int RowOf(std::uint32_t number) {
  return number <= kStatusLastLowNumber ? static_cast<int>(number) - 1
                                        : static_cast<int>(kStatusLastLowNumber + (number - kStatusFirstHighNumber));
}

constexpr std::uint32_t NumberOfRow(int row) {
  return row < static_cast<int>(kStatusLastLowNumber) ? static_cast<std::uint32_t>(row + 1)
                                                      : kStatusFirstHighNumber + static_cast<std::uint32_t>(row - 84);
}

// The record versions above 1.
struct VersionRow {
  std::uint32_t number;
  std::uint32_t version;
};
constexpr VersionRow kVersions[] = {{7, 2},  {8, 3},  {10, 3}, {11, 2}, {14, 2}, {16, 3},
                                    {19, 2}, {28, 3}, {47, 2}, {56, 2}, {67, 2}};

// A status carrying one setting in its value field: main and only related setting alike.
struct SingleRow {
  std::uint32_t number;
  std::uint16_t setting;
};
constexpr SingleRow kSingles[] = {
    {2, item::dmDefaultSource},         {3, item::zdmMediaType},           {4, item::zdmOutputTrayID},
    {5, item::dmColor},                 {6, item::dmOrientation},          {9, item::dmCopies},
    {22, item::zdmExtOutputDirection},  {23, item::zdmExtOutputOrderly},   {24, item::zdmExtOutputWhitePaper},
    {25, item::zdmEmulation},           {27, item::zdmExtPrintArea},       {29, item::zdmActionMarge},
    {30, item::zdmActionProof},         {31, item::zdmActionSecurity},     {32, item::zdmActionStored},
    {33, item::zdmActionOverlay},
};

constexpr std::array<StatusRecord, kStatusRows> BuildTable() {
  std::array<StatusRecord, kStatusRows> rows{};
  for (int row = 0; row < kStatusRows; ++row) {
    const std::uint32_t number = NumberOfRow(row);
    rows[row].number = number;
    rows[row].supported = (number == 37 || number == 44) ? 0 : 1;
    rows[row].record_version = 1;
  }
  for (const VersionRow& v : kVersions) rows[RowOf(v.number)].record_version = v.version;
  for (const SingleRow& s : kSingles) {
    StatusRecord& r = rows[RowOf(s.number)];
    r.main_setting = s.setting;
    r.related[0] = s.setting;
    r.set = StatusSingleSet;
    r.verify = StatusSingleVerify;
    r.get = StatusSingleGet;
  }
  return rows;
}

constexpr std::array<StatusRecord, kStatusRows> kTable = BuildTable();
static_assert(kTable[RowOf(269)].number == 269 && kTable[RowOf(84)].number == 84);

}  // namespace

const StatusRecord* DrvStatusRowOf(std::uint32_t number) {
  if (number == 0 || (number > kStatusLastLowNumber && number < kStatusFirstHighNumber) ||
      number > kStatusLastHighNumber)
    return nullptr;
  return &kTable[RowOf(number)];
}

const StatusRecord* DrvStatusFindRecord(std::uint32_t number) {
  if (number == 0) return nullptr;
  if (number <= DrvApiGetStatusLimit(0) && number <= kStatusLastLowNumber) return &kTable[number - 1];
  if (number >= kStatusFirstHighNumber && number <= DrvApiGetStatusLimit(1) && number <= kStatusLastHighNumber)
    return &kTable[RowOf(number)];
  return nullptr;
}

}  // namespace zema
