// A script of a person's actions in the driver's windows, read from a file: one action a line,
// each carried out by the window in front when its turn comes, and every action that could not
// be carried out reported with the line it came from.
#pragma once

#include <string>
#include <vector>

#include "winsim/user_script.h"

namespace zemahost {

// What the script acts on: a property sheet, which "ok" and "cancel" close and which is closed
// with OK when the script does not close it; or the dialogs a print job opens one after
// another, where "ok" and "cancel" close the dialog in front as "dialog ok|cancel" do, cancel
// by Escape, since those dialogs show no Cancel button.
enum class ScriptTarget { kSheet, kDialogs };

struct ScriptPlan {
  ScriptTarget target = ScriptTarget::kSheet;
  std::string png_dir;                                     // pictures of the sheet and its dialogs
  std::vector<winsim::testing::UiAction> before_close;     // run just before the sheet closes
};

// The actions of the script in `file` (none when `file` is empty); false, with the reason on
// stderr, for a file that cannot be read or a line that is no action.
bool ReadScript(const std::string& file, const ScriptPlan& plan, std::vector<winsim::testing::UiAction>& actions);
// Hands the script's actions to the window manager one at a time, each only once the lines
// before it succeeded: after a failed line nothing more acts, and every window still open ends
// as a person leaving it unanswered ends it (Cancel).
void QueueScript(std::vector<winsim::testing::UiAction> actions);
// The actions of the script that never ran.
size_t ScriptActionsLeft();
// Each action the windows could not take (a control that is not there, hidden or disabled, an
// entry the control does not offer), with the script line it came from; true when there was one.
bool ReportScriptErrors(const std::string& file);
// Prints the text of every message box the driver showed (a person reads why a sheet closed or
// what it warned about); each box is printed once.
void PrintMessageBoxes();
// Handles the messages the window in front posted itself (a page's first layout pass fills
// its edits and buttons), so a picture shows it as a person sees it.
void RunPostedMessages();

}  // namespace zemahost
