/*
 * Builds the capability table and finds the row of a number in it. BuildTable lays out the rows in
 * a fixed order, fills in each one's related setting and then attaches the handlers that the four
 * groups bring. Table keeps the one finished copy that the lookups read. DrvCapsFindRecord turns a
 * number into a row index by arithmetic, so the order of the rows and the index constants must
 * change together.
 */
#include "caps/caps_table.h"

#include <array>

#include "api/api_levels.h"
#include "caps/caps_handlers.h"
#include "items/item_ids.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace caps_table {

// Links a capability number to the setting its answer concerns. A number without an entry keeps
// related setting 0, and of two entries for one number the later would win.
struct RelatedSetting {
  std::uint32_t number;
  std::uint16_t setting;
};

// The setting each answer concerns.
constexpr RelatedSetting kRelated[] = {
    {8, item::dmColor},
    {55, item::zdmPlaneUseCMYKCyan},
    {61, item::zdmColorMode},
    {64, item::zdmSaturation},
    {65, item::zdmColorBalanceR},
    {70, item::zdmQualityFuncColorRevision},
    {72, item::zdmExtOutputEMFSpool},
    {75, item::zdmFuncSelectFold},
    {76, item::zdmExtOutput2SeparationSheet},
    {77, item::wdmWMPrinterStamp2PlanePrint},
    {78, item::wdmWMFuncSelectOrder},
    {79, item::zdmHFFuncSelectOrder},
    {80, item::zdmFunc2SelectJobComplete},
    {81, item::zdmFunc2SelectJobErr},
    {82, item::zdmPrnFuncAuthenticationMode},
    {84, item::zdmFuncSelectCopyProtect},
    {85, item::zdmPresetNo},
    {101, item::zdmNupLayout},
    {102, item::zdmBookLayout},
    {126, item::zdmFunc2SelectFolding},
    {128, item::zdmFunc2SelectPerfectBind},
    {145, item::zdmFuncSelectPrinterStamp},
    {146, item::zdmFunc2SelectCutForeEdge},
    {149, item::zdmFuncSelectFold},
    {150, item::zdmFunc2SelectCUD},
    {262, item::zdmSaturation},
    {263, item::zdmSaturation},
    {264, item::zdmColorBalanceR},
    {265, item::zdmColorBalanceR},
    {266, item::zdmPrintMacro},
    {267, item::zdmPrintMacro},
    {268, item::zdmBalanceMacro},
    {269, item::zdmBalanceMacro},
    {276, item::zdmColorMatching},
    {277, item::zdmICMType},
    {278, item::zdmICMIntent},
    {279, item::zdmICMIntent},
    {280, item::zdmExtOutputprinterSide},
    {281, item::zdmColorMatchingMode},
    {282, item::zdmColorMatchingMode},
};

// Rows are added in the order low numbers, high numbers, special numbers: 150 + 26 + 3 = 179 rows,
// which kCapsRows has to hold because `add` does not check the index. Handlers are matched by
// number afterwards, so the order inside a group matters only if a number comes twice, when the
// last one stays.
std::array<CapabilityRecord, kCapsRows> BuildTable() {
  std::array<CapabilityRecord, kCapsRows> rows{};
  int row = 0;
  auto add = [&](std::uint32_t number) {
    // 58, 59 and 68 exist but are never answered.
    const bool absent = number == 58 || number == 59 || number == 68;
    // An absent number still takes up a row; leaving it out would shift the rows after it and
    // break the index arithmetic of the lookup.
    rows[row] = CapabilityRecord{number, absent ? 0u : 1u, 1, 0, nullptr};
    for (const RelatedSetting& related : kRelated)
      if (related.number == number) rows[row].related_setting = related.setting;
    ++row;
  };
  for (std::uint32_t n = 1; n <= kCapsLastLowNumber; ++n) add(n);
  for (std::uint32_t n = kCapsFirstHighNumber; n <= kCapsLastHighNumber; ++n) add(n);
  for (std::uint32_t n : kCapsSpecialNumbers) add(n);
  // Each group of answers brings its handlers; the three rows never answered keep none.
  for (auto group : {DrvCapsPaperHandlers(), DrvCapsFinishingHandlers(), DrvCapsColorHandlers(), DrvCapsJobHandlers()})
    for (const CapsHandlerRow& handler : group)
      for (CapabilityRecord& record : rows)
        if (record.number == handler.number && record.supported) record.handler = handler.handler;
  return rows;
}

// Built once, on first use, from the constant rows and the handler groups.
const std::array<CapabilityRecord, kCapsRows>& Table() {
  // C++ runs this initialization once even when several threads arrive together, and row pointers
  // handed out stay valid because the array is never rebuilt.
  static const std::array<CapabilityRecord, kCapsRows> table = BuildTable();
  return table;
}
// The rows before the special ones: 150 low numbers plus 257 to 282, which is 26, gives 176.
constexpr int kFirstSpecialRow = 176;

}  // namespace caps_table

const CapabilityRecord* DrvCapsGetTable() { return caps_table::Table().data(); }

bool DrvCapsIsSpecialNumber(std::uint32_t number) {
  for (std::uint32_t special : kCapsSpecialNumbers)
    if (special == number) return true;
  return false;
}

// A row found here may still be unsupported or lack a handler, so the caller has to check both.
const CapabilityRecord* DrvCapsFindRecord(std::uint32_t number) {
  // Without this test 0 would pass the low range check and `number - 1` would wrap to a huge
  // index.
  if (number == 0) return nullptr;
  const auto& table = caps_table::Table();
  // Number 150 gives row 149. A low number above the current level's limit falls through to the
  // special rows, matches none and ends as null.
  if (number <= DrvApiGetCapsLimit(0) && number <= kCapsLastLowNumber) return &table[number - 1];
  // Number 257 gives row 150 and 282 gives row 175, the last before the special rows.
  if (number >= kCapsFirstHighNumber && number <= DrvApiGetCapsLimit(1) && number <= kCapsLastHighNumber)
    return &table[kCapsLastLowNumber + (number - kCapsFirstHighNumber)];
  // Special numbers are compared one by one and are not held to the level's limits.
  for (int row = caps_table::kFirstSpecialRow; row < kCapsRows; ++row)
    if (table[row].number == number) return &table[row];
  return nullptr;
}

}  // namespace zema
