// The trays of the tray pictures (see picture_hotspots.h). A row's rectangle is where its tray is
// drawn; the offsets move it when an installed option shifts the drawing (a feeder below the
// printer pushes the trays down), and the show-if and condition settings leave out a tray the
// printer does not have.
#include "controls/picture_hotspots.h"

#include "context/driver_context.h"
#include "context/model_record.h"
#include "controls/control_types.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "pages/page_helpers.h"

namespace zema::ui {
namespace {

constexpr int kExtendedRows = 27;

bool IsOn(DriverContext* context, int item) { return ItemGetUiValue(context, item, nullptr) == 1; }

template <class Row>
bool Counts(DriverContext* context, const Row& row) {
  if (row.show_if && !IsOn(context, row.show_if)) return false;
  return !row.condition_item || ItemGetUiValue(context, row.condition_item, nullptr) == row.condition_value;
}

bool ChainHolds(DriverContext* context, const HotspotChainLink* chain) {
  for (; chain && chain->item; ++chain)
    if (ItemGetUiValue(context, chain->item, nullptr) != chain->value) return false;
  return true;
}

template <class Row>
RECT Placed(DriverContext* context, const Row& row) {
  RECT r{row.left, row.top, row.right, row.bottom};
  for (const HotspotOffset* o = row.offsets; o && o->item; ++o) {
    if (!IsOn(context, o->item)) continue;
    r.left += o->dx;
    r.right += o->dx;
    r.top += o->dy;
    r.bottom += o->dy;
  }
  return r;
}

bool Holds(const RECT& r, POINT p) {
  const bool across = p.x >= 0 ? (r.left <= p.x && p.x < r.right) : (r.right <= p.x && p.x < r.left);
  return across && r.top <= p.y && p.y < r.bottom;
}

template <class Row, class Extra>
const Row* Find(DriverContext* context, RECT* out, POINT point, const Row* rows, Extra extra) {
  if (!context) return nullptr;
  for (const Row* row = rows; row && row->value != 0; ++row) {
    if (!Counts(context, *row) || !extra(*row)) continue;
    const RECT r = Placed(context, *row);
    if (!Holds(r, point)) continue;
    if (out) *out = r;
    return row;
  }
  return nullptr;
}

UiControl* UsableList(UiPage* page, int id) {
  UiControl* list = ControlFindOnPage(page, id);
  return list && list->window && !ControlIsHidden(list) && !ControlIsDisabled(list) && IsWindowEnabled(list->window)
             ? list
             : nullptr;
}

}  // namespace

const HotspotRow* PageFindHotspot(DriverContext* context, RECT* out, POINT point, const HotspotRow* rows) {
  return Find(context, out, point, rows, [](const HotspotRow&) { return true; });
}

const HotspotRowEx* PageFindHotspotEx(DriverContext* context, RECT* out, POINT point, const HotspotRowEx* rows) {
  return Find(context, out, point, rows, [context](const HotspotRowEx& row) { return ChainHolds(context, row.chain); });
}

const MeasureItemRow* PageFindMeasureItem(int control_id) {
  for (const MeasureItemRow* row = PageGetMeasureItemTable(); row && row->control_id; ++row)
    if (row->control_id == control_id) return row;
  return nullptr;
}

bool PageFindTrayHotspot(DriverContext* context, UiPage* page, UiControl* picture, POINT client_point,
                         TrayHotspot* out) {
  if (!context || !page || !picture || !picture->window) return false;
  RECT client{}, screen{};
  GetClientRect(picture->window, &client);
  GetWindowRect(picture->window, &screen);
  // The output picture grows from its right edge, so its spots are measured from there.
  const bool from_right = picture->control_id == kOutputPicture;
  const POINT at{from_right ? client_point.x - client.right : client_point.x, client_point.y};
  const int model = ModelCodeOf(context);
  RECT spot{};
  int value = 0, list = 0;
  if (UsableList(page, kSourceList)) {
    if (const HotspotRow* row = PageFindHotspot(context, &spot, at, ModelGetSourceHotspots(model))) {
      value = row->value;
      list = kSourceList;
    }
  }
  if (!list && UsableList(page, kOutputList)) {
    if (SysIsBuildFeatureOn(kExtendedRows)) {
      if (const HotspotRowEx* row = PageFindHotspotEx(context, &spot, at, ModelGetOutputHotspotsEx(model))) {
        value = row->value;
        list = kOutputList;
      }
    } else if (const HotspotRow* row = PageFindHotspot(context, &spot, at, ModelGetOutputHotspots(model))) {
      value = row->value;
      list = kOutputList;
    }
  }
  if (!list) return false;
  if (out) {
    out->list = list;
    out->value = value;
    // The hint stands beside the tray: right of a source spot, left of an output spot.
    out->anchor = {from_right ? screen.right + spot.left : screen.left + spot.right, screen.top + spot.top};
  }
  return true;
}

}  // namespace zema::ui
