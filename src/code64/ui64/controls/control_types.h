// The control-type table and the dispatch of the property pages: every control record names a
// type, and the type's row says which handler fills the control, shows its value, turns its
// commands and messages into value changes, reacts to a click on a picture or label bound to
// it, and which window procedure subclasses it. The page machinery reaches a control only
// through the dispatch operations here, which offer each event to the feature modules first.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"


namespace zema::ui {

using ControlClickHandler = int (*)(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                                    WPARAM wparam, LPARAM lparam);
using ControlInitHandler = INT_PTR (*)(DriverContext* context, UiPage* page, UiControl* control);
using ControlRefreshHandler = INT_PTR (*)(DriverContext* context, UiPage* page, UiControl* control);
using ControlCommandHandler = INT_PTR (*)(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam,
                                          LPARAM lparam);
using ControlMessageHandler = INT_PTR (*)(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                                          WPARAM wparam, LPARAM lparam);

// One row; any slot may be null, and the dispatch then answers 0 for that event.
struct ControlTypeEntry {
  std::uint16_t type;
  ControlClickHandler click;
  ControlInitHandler init;
  ControlRefreshHandler refresh;
  ControlCommandHandler command;
  ControlMessageHandler message;
  WNDPROC window_procedure;
};

inline constexpr int kControlTypeCount = 34;

// The constant table and its row count.
const ControlTypeEntry* ControlTypeTable(int* count);
// The row of a type id (the low 16 bits count), or null.
const ControlTypeEntry* ControlFindType(unsigned type);

// Dispatch: the feature modules first, then the type's handler.
INT_PTR ControlInit(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlRefresh(DriverContext* context, UiPage* page, UiControl* control);
INT_PTR ControlCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam);
INT_PTR ControlOnCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam);
INT_PTR ControlMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                       LPARAM lparam);
INT_PTR ControlOnMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                         LPARAM lparam);
// The click handler of the control's type (a click on a picture or label linked to it).
int ControlClick(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                 LPARAM lparam);

// Selects the first combo entry carrying `data` and pushes the change through the control's
// command handler; without such an entry nothing is selected and the entry count is answered.
INT_PTR ControlSelectByData(DriverContext* context, UiPage* page, int control_id, LPARAM data);

// The control's parameter block when its first word is `kind`, else null.
const std::uint16_t* ControlGetParams(const UiControl* control, int kind);
int ControlGetNotifyCode(WPARAM wparam, LPARAM lparam);
bool ControlIsMessageFrom(WPARAM wparam, LPARAM lparam, HWND window);

// The control record of a dialog item of the page, or null.
UiControl* ControlFindOnPage(UiPage* page, int control_id);
// The control's window on the page's dialog, taken from the dialog the first time it is asked
// for; null without the control or its window.
HWND ControlGetWindow(UiPage* page, UiControl* control);
// The window of the page's dialog item `control_id` (as ControlGetWindow), or null.
HWND ControlFindWindow(UiPage* page, int control_id);

// The private messages of the pages.
inline constexpr UINT kMsgNumberAlert = WM_APP + 1;    // deferred rule alert of a numeric edit
inline constexpr UINT kMsgPageFit = 32774;             // deferred fit of a page: its first layout pass
inline constexpr UINT kMsgChangeRefused = WM_APP + 7;  // offered to the modules after a refused change

}  // namespace zema::ui
