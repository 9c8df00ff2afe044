// Small constant tables of the numeric settings API that capabilities and status items share,
// and the process-wide load-share table that Enable marks.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// The switch setting of a status: the setting that turns the status's function on or off.
struct StatusSettingRow {
  std::uint32_t status;
  std::uint16_t setting;
  std::uint16_t zero;
  std::uint32_t flags;  // bit 0, bit 1: what a changed related setting reports (see the update)
};
// The switch setting of a status number (0 when it has none); `row` receives the row.
std::uint16_t DrvStatusToSetting(std::uint32_t status, const StatusSettingRow** row);

struct IndexedColor {
  std::uint8_t index;
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};
// The colour whose index equals the argument's low byte, or null.
const IndexedColor* DrvColorFromIndex(std::uint32_t index);

inline constexpr std::uint32_t kDrvCapsWatermarkKinds[4] = {1, 2, 3, 128};
inline constexpr std::uint32_t kDrvTraySlots[32] = {1,     3,     2,     0x100, 0x105, 0x106, 0x107, 0, 0,     0, 0,
                                                    0,     0,     0x12A, 0x127, 0x128, 0x11F, 0x120, 0x121, 0x122, 0, 0,
                                                    0,     0,     0,     0xB,   0,     4,     4,     0x11E, 0,     0};

// The load-share rows: the value the API shows, the kind of zdmLoadShare option it stands for,
// and whether a printer enabled in this process offered it. Marks are never cleared.
inline constexpr int kLoadShareRows = 6;
struct LoadShareRow {
  std::uint32_t value;
  std::uint32_t kind;
  std::uint32_t available;
};
LoadShareRow DrvLoadShareRow(int row);
// Marks each row whose zdmLoadShare option the context's rules do not hide; a setting or option
// without a rule leaves its row as it is.
void DrvApiMarkLoadShare(DriverContext* context);

}  // namespace zema
