// Calls of the model room into parts of the settings core and of the system that are not in
// this build yet. Each body here is the least behaviour; the owning room replaces the body (or
// makes it call its own function) and the callers stay as they are.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Gives the keyboard focus to control `control_id` of page `page_id` when that page is open.
// Here: nothing (the window manager has no focus yet).
void RuleSeamFocusControl(DriverContext* context, int page_id, int control_id);

// The item value check of the output paper size for a stored paper code: 1 when valid. Here:
// every code is valid.
int ModelSeamCheckOutputPaper(DriverContext* context, std::int32_t code);

// The values of an item that are selectable now (the compiled-in value rules). Here: no item
// has a value rule, so none; answers the count and copies at most `capacity` values.
int ItemSeamGetSelectableValues(DriverContext* context, int item_id, std::int32_t* values, int capacity);

}  // namespace zema
