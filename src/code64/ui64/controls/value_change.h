// Value changes of the page controls: the new value goes into the control's item, the item's
// rule runs, and either its transactions follow (dependent items, the control's post-change
// action, a follow-up page) or its alert shows, whose answer keeps or puts back the change and
// picks the alert's actions.
#pragma once

#include <cstdint>

#include "clients/page_services.h"
#include "model/model_image.h"
#include "controls/ui_records.h"


namespace zema::ui {

// Module events of a value change: a change was refused; a rule is about to run its transactions.
inline constexpr int kEventChangeRefused = 42;
inline constexpr int kEventApplyNode = 47;
struct PageNodePair {
  UiPage* page;
  const void* node;
};

// The alert's message box; the button pressed, 0 (and no box) when its message is not listed.
int ControlShowConflict(DriverContext* context, ImageRecord alert, HWND owner);
// Mode 1 writes `value` as the control's value first; mode 0 finds it in the item already.
// 1 when the rule refused the change, else 0.
int ControlSetValue(DriverContext* context, UiPage* page, UiControl* control, std::int32_t value);
int ControlChangeValue(DriverContext* context, UiPage* page, UiControl* control, std::int32_t value, int mode);
// A rule check without a value write: the button pressed, 0 when the rule raised no alert.
int ControlResolveNode(DriverContext* context, UiPage* page, const void* node);
// Runs the node's transactions and the action; 1 when that opened a follow-up page.
int ControlApplyNode(DriverContext* context, UiPage* page, const void* node, int code);

}  // namespace zema::ui
