// Tab controls and tree views of the pages. Their pages and entries come from the feature
// modules that own them; the framework's handlers leave the windows as the modules fill them.
#include "controls/control_kinds.h"

namespace zema::ui {

INT_PTR ControlTabInit(DriverContext*, UiPage*, UiControl*) { return 0; }
INT_PTR ControlTabMessage(DriverContext*, UiPage*, UiControl*, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR ControlTreeInit(DriverContext*, UiPage*, UiControl*) { return 0; }
INT_PTR ControlTreeMessage(DriverContext*, UiPage*, UiControl*, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace zema::ui
