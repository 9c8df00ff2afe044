// The save the save-preset dialog asked for, made once the dialog closed with OK.
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

// The settings go into the entry the dialog chose (`zdmPresetNo` names it) or, with none chosen,
// into a new last entry. The save itself decides: the dialog's checks came before it, and another
// sheet may have filled the list or written the file since. A refusal is told in words over
// `owner` (the list full, or the preset not written). Answers the entry saved, or -1.
int PageSaveChosenPreset(DriverContext* context, HWND owner);

}  // namespace zema::ui
