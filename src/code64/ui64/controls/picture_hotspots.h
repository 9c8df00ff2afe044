// The trays of the paper-source and output-tray pictures: which tray of the model's hot-spot
// table lies under a point of the picture, for the hand, the hint and the click that selects the
// tray in its list.
#pragma once

#include "controls/ui_records.h"
#include "tables/fixed_tables.h"

namespace zema::ui {

// The first row that counts now (its show-if and condition settings hold) whose rectangle, moved
// by the offsets whose settings are on, holds the point; that rectangle goes to `out`. A point
// with x < 0 is measured from the picture's right edge and matches right <= x < left.
const HotspotRow* PageFindHotspot(DriverContext* context, RECT* out, POINT point, const HotspotRow* rows);
const HotspotRowEx* PageFindHotspotEx(DriverContext* context, RECT* out, POINT point, const HotspotRowEx* rows);

// The row of the owner-drawn sizes for this control, or null.
const MeasureItemRow* PageFindMeasureItem(int control_id);

// The paper-source and output-tray pictures.
inline constexpr int kSourcePicture = 2067, kOutputPicture = 3203;
inline constexpr int kSourceList = 2007, kOutputList = 2066;

// A tray found under the pointer: the list that holds it, its option id, and the anchor of its
// hint in screen coordinates.
struct TrayHotspot {
  int list = 0;
  int value = 0;
  POINT anchor{};
};
// The tray under `client_point` of a tray picture, trying the paper sources first and then the
// output trays, each only while its list is on the page and enabled.
bool PageFindTrayHotspot(DriverContext* context, UiPage* page, UiControl* picture, POINT client_point,
                         TrayHotspot* out);

}  // namespace zema::ui
