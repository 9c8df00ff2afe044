// The spool-folder dialog of the file-dialog pages (see spool_folder.cpp): the folder for the
// intermediate spool files of this printer or of all printers.
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

// The default spool folder: the Windows folder's "temp", or the Windows folder itself when that
// is missing; empty when it does not fit `capacity` characters.
void SpoolFolderDefault(char16_t* out, int capacity);
// The dialog's own part of the file-dialog hook; `handled` says whether the answer is final.
INT_PTR SpoolFolderHook(DriverContext* context, HWND dialog, UINT message, WPARAM wparam, bool* handled);
// Runs the dialog of the spool-folder page; answers what the file dialog answered (0 when it
// ended by storing a folder or by Cancel).
INT_PTR SpoolFolderRun(DriverContext* context, UiPage* page, HWND owner);

}  // namespace zema::ui
