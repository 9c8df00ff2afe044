/*
 * Holds the number limits of each API level and the two process-wide levels, and answers limits
 * for the current one. A limit query loads the current level, turns it into a table row and picks
 * one column. The printer level is only stored and handed back here; it doesn't influence the
 * limits. Each query loads the level anew, so two queries in a row may answer from different rows
 * when another thread sets it between them.
 */
#include "api/api_levels.h"

#include <atomic>

namespace zema {
namespace {

// The index is the level, the columns follow ApiLimitRow. Level 6 therefore has status numbers 1
// to 45 and 257 to 264, and capabilities 1 to 69 and 257 to 275. Raising kApiTopLevel needs a new
// row here, or the added level reads as all zeros.
constexpr ApiLimitRow kLimits[kApiTopLevel + 1] = {
    {0, 0, 0, 0},                                                   // 0
    {35, 35, 55, 55},                                               // 1
    {35, 35, 56, 56},     {35, 35, 56, 56},                         // 2, 3
    {36, 36, 57, 57},     {36, 36, 57, 57},                         // 4, 5
    {45, 264, 69, 275},                                             // 6
    {46, 264, 70, 275},                                             // 7
    {47, 264, 71, 275},   {47, 264, 71, 275},                       // 8, 9
    {54, 269, 83, 282},                                             // 10
    {56, 269, 86, 282},                                             // 11
    {60, 269, 92, 282},                                             // 12
    {67, 269, 100, 282},                                            // 13
    {72, 269, 117, 282},                                            // 14
    {78, 269, 123, 282},                                            // 15
    {79, 269, 127, 282},  {79, 269, 127, 282}, {79, 269, 127, 282}, // 16-18
    {80, 269, 144, 282},                                            // 19
    {81, 269, 145, 282},                                            // 20
    {83, 269, 149, 282},                                            // 21
    {84, 269, 150, 282},                                            // 22
};

// Read and written by every handle of the process without a lock of their own; atomics keep a
// read from seeing a torn value while another thread writes.
std::atomic<std::int32_t> printer_level{kApiInitialPrinterLevel};
std::atomic<std::int32_t> current_level{kApiInitialLevel};

}  // namespace

const ApiLimitRow& DrvApiLimitRow(std::int32_t level) {
  // The setters store whatever they are given, so this clamp is what keeps the index inside the
  // table.
  if (level < 0) level = 0;
  if (level > kApiTopLevel) level = kApiTopLevel;
  return kLimits[level];
}

std::int32_t DrvApiGetPrinterLevel() { return printer_level.load(std::memory_order_relaxed); }
std::int32_t DrvApiGetLevel() { return current_level.load(std::memory_order_relaxed); }
void DrvApiSetPrinterLevel(std::int32_t level) { printer_level.store(level, std::memory_order_relaxed); }
void DrvApiSetLevel(std::int32_t level) { current_level.store(level, std::memory_order_relaxed); }

// At the initial level 3 both ranges answer 35, which is below 257 and so means no high numbers.
// Any argument but 0 picks the high range, unlike the capability query.
std::uint32_t DrvApiGetStatusLimit(int which) {
  const ApiLimitRow& row = DrvApiLimitRow(DrvApiGetLevel());
  return which == 0 ? row.status_low : row.status_high;
}

std::uint32_t DrvApiGetCapsLimit(int which) {
  const ApiLimitRow& row = DrvApiLimitRow(DrvApiGetLevel());
  if (which == 0) return row.caps_low;
  if (which == 1) return row.caps_high;
  return 3;
}

}  // namespace zema
