#include "status/status_table.h"

#include <array>

#include "api/api_levels.h"

namespace zema {
namespace {

constexpr std::uint32_t NumberOfRow(int row) {
  return row < static_cast<int>(kStatusLastLowNumber) ? static_cast<std::uint32_t>(row + 1)
                                                      : kStatusFirstHighNumber + static_cast<std::uint32_t>(row - 84);
}

// Statuses 37 and 44 exist but are refused.
constexpr std::array<StatusRecord, kStatusRows> BuildTable() {
  std::array<StatusRecord, kStatusRows> rows{};
  for (int row = 0; row < kStatusRows; ++row) {
    const std::uint32_t number = NumberOfRow(row);
    rows[row].number = number;
    rows[row].supported = (number == 37 || number == 44) ? 0 : 1;
  }
  return rows;
}

constexpr std::array<StatusRecord, kStatusRows> kTable = BuildTable();

}  // namespace

const StatusRecord* DrvStatusFindRecord(std::uint32_t number) {
  if (number == 0) return nullptr;
  if (number <= DrvApiGetStatusLimit(0) && number <= kStatusLastLowNumber) return &kTable[number - 1];
  if (number >= kStatusFirstHighNumber && number <= DrvApiGetStatusLimit(1) && number <= kStatusLastHighNumber)
    return &kTable[84 + (number - kStatusFirstHighNumber)];
  return nullptr;
}

}  // namespace zema
