// The preset lists of the open pages filled again after the preset list changed.
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

// Refills every preset list and preset-name field of pages 1001-1005, 1007, 1042, 4016, 4030 and
// 4036 that is open.
void PageRefreshPresetLists(DriverContext* context);
// The settings left the selected preset (a page's Restore Defaults, a setting changed by hand):
// no list names it any more, and its name and comment go with it.
void PageDropPreset(DriverContext* context);

}  // namespace zema::ui
