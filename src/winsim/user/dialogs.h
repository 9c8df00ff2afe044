// The dialog manager's own state of a dialog and the modal loop that dialog boxes, property
// sheets and the common dialogs share.
#pragma once

#include "user/dialog_template.h"
#include "user/window_store.h"
#include "winsim/dialog.h"

namespace winsim::user {

struct DialogState : ControlState {
  bool ended = false;
  INT_PTR result = 0;
  HWND saved_focus = nullptr;
  int default_id = IDOK;
  HFONT font = nullptr;  // the template's font, made for this dialog and deleted with it
  DialogUnits units;
  ~DialogState() override;
};

// Creates a dialog and its controls from a template, sends WM_INITDIALOG and shows it when
// the template (or `show`) asks; null when the dialog or a control could not be made.
HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& dialog, HWND parent, DLGPROC proc,
                              LPARAM param, bool show);

// Runs the modal loop of a dialog until EndDialog: its owner is disabled meanwhile, queued
// messages are handled first, then the test script's actions; when the script has nothing
// left the user presses Escape, and a window that refuses that is ended with `refused`.
// Destroys the dialog and answers the EndDialog result.
INT_PTR RunModalLoop(HWND dialog, HWND owner, INT_PTR refused = IDCANCEL);

// The focusable controls of a dialog in tab order, descending into control parents (pages).
std::vector<HWND> DialogControls(HWND dialog);

// Finds a control by id anywhere below a window (breadth first, visible windows first).
HWND FindControl(HWND root, int id);

}  // namespace winsim::user
