#include "caps/caps_table.h"

#include <array>

#include "api/api_levels.h"

namespace zema {
namespace {

struct RelatedSetting {
  std::uint32_t number;
  std::uint16_t setting;
};

// The setting each answer concerns.
constexpr RelatedSetting kRelated[] = {
    {8, 15},      // dmColor
    {55, 144},    // zdmPlaneUseCMYKCyan
    {61, 134},    // zdmColorMode
    {64, 140},    // zdmSaturation
    {65, 141},    // zdmColorBalanceR
    {70, 163},    // zdmQualityFuncColorRevision
    {72, 193},    // zdmExtOutputEMFSpool
    {75, 78},     // zdmFuncSelectFold
    {76, 390},    // zdmExtOutput2SeparationSheet
    {77, 1113},   // wdmWMPrinterStamp2PlanePrint
    {78, 1130},   // wdmWMFuncSelectOrder
    {79, 103},    // zdmHFFuncSelectOrder
    {80, 532},    // zdmFunc2SelectJobComplete
    {81, 533},    // zdmFunc2SelectJobErr
    {82, 10354},  // zdmPrnFuncAuthenticationMode
    {84, 79},     // zdmFuncSelectCopyProtect
    {85, 37},     // zdmPresetNo
    {101, 681},   // zdmNupLayout
    {102, 682},   // zdmBookLayout
    {126, 545},   // zdmFunc2SelectFolding
    {128, 549},   // zdmFunc2SelectPerfectBind
    {145, 71},    // zdmFuncSelectPrinterStamp
    {146, 550},   // zdmFunc2SelectCutForeEdge
    {149, 78},    // zdmFuncSelectFold
    {150, 552},   // zdmFunc2SelectCUD
    {262, 140},   {263, 140},  // zdmSaturation
    {264, 141},   {265, 141},  // zdmColorBalanceR
    {266, 177},   {267, 177},  // zdmPrintMacro
    {268, 178},   {269, 178},  // zdmBalanceMacro
    {276, 130},   // zdmColorMatching
    {277, 131},   // zdmICMType
    {278, 132},   {279, 132},  // zdmICMIntent
    {280, 196},   // zdmExtOutputprinterSide
    {281, 133},   {282, 133},  // zdmColorMatchingMode
};

constexpr std::array<CapabilityRecord, kCapsRows> BuildTable() {
  std::array<CapabilityRecord, kCapsRows> rows{};
  int row = 0;
  auto add = [&](std::uint32_t number) {
    // 58, 59 and 68 exist but are never answered.
    const bool absent = number == 58 || number == 59 || number == 68;
    rows[row] = CapabilityRecord{number, absent ? 0u : 1u, 1, 0, nullptr};
    for (const RelatedSetting& related : kRelated)
      if (related.number == number) rows[row].related_setting = related.setting;
    ++row;
  };
  for (std::uint32_t n = 1; n <= kCapsLastLowNumber; ++n) add(n);
  for (std::uint32_t n = kCapsFirstHighNumber; n <= kCapsLastHighNumber; ++n) add(n);
  for (std::uint32_t n : kCapsSpecialNumbers) add(n);
  return rows;
}

constexpr std::array<CapabilityRecord, kCapsRows> kTable = BuildTable();
constexpr int kFirstSpecialRow = 176;

}  // namespace

const CapabilityRecord* DrvCapsGetTable() { return kTable.data(); }

bool DrvCapsIsSpecialNumber(std::uint32_t number) {
  for (std::uint32_t special : kCapsSpecialNumbers)
    if (special == number) return true;
  return false;
}

const CapabilityRecord* DrvCapsFindRecord(std::uint32_t number) {
  if (number == 0) return nullptr;
  if (number <= DrvApiGetCapsLimit(0) && number <= kCapsLastLowNumber) return &kTable[number - 1];
  if (number >= kCapsFirstHighNumber && number <= DrvApiGetCapsLimit(1) && number <= kCapsLastHighNumber)
    return &kTable[kCapsLastLowNumber + (number - kCapsFirstHighNumber)];
  for (int row = kFirstSpecialRow; row < kCapsRows; ++row)
    if (kTable[row].number == number) return &kTable[row];
  return nullptr;
}

}  // namespace zema
