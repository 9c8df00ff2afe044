// The custom-size module's hooks in the property sheets, installed by the user-interface library
// into the custom-size row of its module table: the row's action hook (actions 200-205), its
// control hook, and its event hook, which adds the slots' take-over when dialog 1017 closes with
// OK to the events every library answers.
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

int FreeSizeAction(DriverContext* context, int code, void* data);
INT_PTR FreeSizeControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam,
                            LPARAM lparam, void* data);
int FreeSizeUiEventHook(DriverContext* context, int event, void* argument, void* data);

// Dialog 1017 edits a size in the display unit through one length and one width field, the unit
// and the limits of the size's tray written beside them. The other fields bound to the same size
// are hidden, and so are the orientations of a roll while no roll feeds the size.
bool FreeSizeSlotsHides(DriverContext* context, int control);
// Writes the unit and limits beside the length and width fields of dialog 1017.
void FreeSizeShowRanges(DriverContext* context, UiPage* page);

}  // namespace zema::ui
