// Restore Defaults of a page or sub-dialog: the button puts every setting the page shows back to
// the default a new devmode starts from (the model's default, or the fallback of an item the
// model does not describe), and it is disabled while the page already shows the defaults. A page stores nothing by this: its changes go where
// every other change of the page goes when OK is pressed, and Cancel leaves them as they were.
//
// A button whose model node brings a transaction of its own restores what that transaction says
// and keeps the disabled state its rule gives. A page whose settings are kept outside the items
// (a table, a folder) answers for itself through the event below.
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

// Event 90: whether a page shows its defaults, for pages whose settings are no items. A module
// that knows the page sets `answer` to kPageAtDefaults or kPageNotAtDefaults.
inline constexpr int kEventPageShowsDefaults = 90;
inline constexpr int kPageAtDefaults = 1, kPageNotAtDefaults = 2;
struct PageDefaultsQuery {
  UiPage* page;
  int answer;
};

// Whether the control is a Restore Defaults button that this mechanism drives.
bool PageIsRestoreDefaultsButton(DriverContext* context, const UiControl* control);
// Whether every setting the page shows holds the model's default.
bool PageShowsDefaults(DriverContext* context, UiPage* page);
// Puts every setting the page shows back to the model's default; the caller lays the page out.
void PageRestoreDefaults(DriverContext* context, UiPage* page);

}  // namespace zema::ui
