// The colour module's hooks in the property sheets: the profile list and its dialogs, the
// per-object binding of the user-quality dialogs, and the user quality sets of the print-quality
// page. The user-interface library installs them into the colour row of its module table.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"

namespace zema::ui {

// The row's action hook: the profile commands with their message and relayout, and the
// per-object and quality-set actions (100-110, 308, 310, 311, 325).
int ColorAction(DriverContext* context, int code, void* data);
INT_PTR ColorControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam, LPARAM lparam,
                         void* data);

// The per-object and quality-set actions; 1 for their codes.
int ColorRunObjectAction(DriverContext* context, int code);
// The action the user-quality dialog opens with, by the adjustment mode and object.
void ColorRunOpeningAction(DriverContext* context);
// Messages of the print-quality page (1006).
INT_PTR ColorQualityPageHook(DriverContext* context, UiPage* page, int control, UINT message, WPARAM wparam,
                             LPARAM lparam);
// Draws an entry of a list of the user quality sets (the print-quality page's, or the places of
// the save dialog): the place's picture and the name of the set saved there.
INT_PTR ColorDrawUserSet(DriverContext* context, UiPage* page, int list_id, LPARAM lparam);
// Opens `dialog` for `button`: through the button's own rule in the model when it has one (the
// rule's transaction opens it), else directly. True when the dialog closed with OK.
bool ColorOpenButtonDialog(DriverContext* context, UiPage* page, UiControl* button, int dialog, WPARAM wparam,
                           LPARAM lparam);
// The working quality settings into user set `slot` (0-7), named by wdmUserSetName. A set that
// the list does not hold yet becomes the list's next entry in a fresh file. The set written, or
// -1 with the list as it was.
int ColorSaveUserSet(DriverContext* context, int slot);

}  // namespace zema::ui
