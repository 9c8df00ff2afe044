// The option page: its owner-drawn list of installed functions, whose lines switch settings
// through the function-list table, and its tray table, which shows and edits the paper size,
// orientation, media type and lock of each input tray.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"
#include "tables/fixed_tables.h"

namespace zema::ui {

inline constexpr int kFuncListRebuild = 1, kFuncListRedraw = 2;

// The row of `key` in the model's function-list table, or null.
const FuncListRow* FuncListFindRow(int key, int model_code);
bool FuncListRowIsOn(DriverContext* context, const FuncListRow& row);
// Switches the row of `key` as a click on its line does; the flags of what must follow (rebuild
// the tray table, redraw the list), or 0 when there is no such row or its line is disabled.
int FuncListToggle(DriverContext* context, int key);
// Switches on an alternative of every row that is on while none of its alternatives is.
int FuncListApplyAlternatives(DriverContext* context, const FuncListRow* switched);

// Draws one line of the tray table (its four cells); 1 as the drawing is the module's.
INT_PTR FuncListDrawTrayLine(DriverContext* context, UiPage* page, UiControl* table, const DRAWITEMSTRUCT* draw);

// Names the settings the option page's Restore Defaults puts back (its trays' and its options').
int FuncListEventHook(DriverContext* context, int event, void* argument, void* data);

INT_PTR FuncListControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam, LPARAM lparam,
                            void* data);

}  // namespace zema::ui
