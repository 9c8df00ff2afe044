// The settings summary of the status page (see summary_hooks.cpp).
#pragma once

#include <string>

#include "controls/ui_records.h"
#include "modules/summary_tables.h"

namespace zema::ui {

// The text of `count` rows within `capacity` characters (with the terminator).
std::u16string SummaryBuildText(DriverContext* context, const SummaryRow* rows, int count, int capacity);
// Rebuilds the edit's text from the status page's rows; sets it only when it differs.
void BuildSettingsSummary(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR SummaryControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam, LPARAM lparam,
                           void* data);

}  // namespace zema::ui
