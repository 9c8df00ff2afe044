// The fixed tray-option table: which tray number (0-31) a tray option of the model stands for,
// and the string that names the tray in the settings summary. The per-tray setting families and
// the tray masks of the chapter module are indexed by that number.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

struct TrayRow {
  std::int32_t tray;
  std::uint16_t option;
  std::uint16_t string_id;
};

// The 33 rows, then a zero row that every search ends on.
inline constexpr int kTrayRowCount = 33;
const TrayRow* TrayRows();

// The row of an option id; the zero row when the option is not in the table.
const TrayRow* TrayRowOfOption(int option);
// The tray number of an option id; 0 for an option not in the table.
int TrayNumberOfOption(int option);
// The tray number of a stored value of wdmChapterTray (through that item's value list).
int ChapterTrayNumber(DriverContext* context, int tray_value);

}  // namespace zema
