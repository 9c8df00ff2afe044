// Restore Defaults of a page or sub-dialog: the button puts every setting the page shows back to
// the default a new devmode starts from (the model's default, or the fallback of an item the
// model does not describe), and it is disabled while the page already shows the defaults. A page stores nothing by this: its changes go where
// every other change of the page goes when OK is pressed, and Cancel leaves them as they were.
//
// A button whose model node brings a transaction of its own restores what that transaction says
// and keeps the disabled state its rule gives. A page whose settings are kept outside the items
// (a table, a folder) answers for itself through the event below; so does a page whose controls
// show one of many settings at a time (the selected tray's paper of every tray's), by naming the
// settings its controls stand for.
#pragma once

#include <vector>

#include "controls/ui_records.h"

namespace zema::ui {

// Event 90: what the page's settings are, asked before the page's defaults are compared or put
// back. A module that knows a page whose settings are no items sets `answer` to kPageAtDefaults or
// kPageNotAtDefaults (and restores them itself). A module whose page shows views of settings
// kept elsewhere names those settings in `settings` and the controls that are such views in
// `views`: the settings are compared and put back like the items of the page's other controls.
inline constexpr int kEventPageShowsDefaults = 90;
inline constexpr int kPageAtDefaults = 1, kPageNotAtDefaults = 2;
struct PageDefaultsQuery {
  UiPage* page;
  int answer;
  std::vector<int> settings;
  std::vector<int> views;
};

// Whether the control is a Restore Defaults button that this mechanism drives.
bool PageIsRestoreDefaultsButton(DriverContext* context, const UiControl* control);
// Whether every setting the page shows holds the model's default.
bool PageShowsDefaults(DriverContext* context, UiPage* page);
// Puts every setting the page shows back to the model's default; the caller lays the page out.
void PageRestoreDefaults(DriverContext* context, UiPage* page);

}  // namespace zema::ui
