// The option page: its owner-drawn list of installed functions, whose lines switch settings
// through the function-list table, and its tray table, which shows and edits the paper size,
// orientation, media type and lock of each input tray.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"

namespace zema::ui {

// One {item, UI value} of a row's settings lists, ended by item 0.
struct FuncListSetting {
  std::int32_t item;
  std::int32_t value;
};
// One alternative of a row: a non-zero marker and the key of another row; a zero marker ends them.
struct FuncListAlternative {
  std::uint16_t marker;
  std::uint16_t key;
};
struct FuncListCondition {
  std::uint16_t item;
  std::int32_t value;
};

// A row of the function-list table: the line of option `key` is on while item A's UI value is
// value A (and item B's is value B, with an item B).
struct FuncListRow {
  std::uint16_t key;
  std::uint16_t item_a;
  std::int32_t value_a;
  std::uint16_t item_b;
  std::int32_t value_b;
  const FuncListCondition* disabled_when;
  const FuncListAlternative* alternatives;
  const FuncListSetting* when_on;
  const FuncListSetting* when_off;
  std::uint32_t rebuild;
  std::uint32_t redraw;
};

inline constexpr int kFuncListRebuild = 1, kFuncListRedraw = 2;

// The row of `key`, or null (the table ends at key 0).
const FuncListRow* FuncListFindRow(int key, int model_code);
bool FuncListRowIsOn(DriverContext* context, const FuncListRow& row);
// Switches the row of `key` as a click on its line does; the flags of what must follow (rebuild
// the tray table, redraw the list), or 0 when there is no such row or its line is disabled.
int FuncListToggle(DriverContext* context, int key);
// Switches on an alternative of every row that is on while none of its alternatives is.
int FuncListApplyAlternatives(DriverContext* context, const FuncListRow* switched);

INT_PTR FuncListControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam, LPARAM lparam,
                            void* data);

}  // namespace zema::ui
