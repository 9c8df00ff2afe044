// What the test script sees of the window manager: the log of delivered messages and the
// actions queued for modal loops.
#pragma once

#include "winsim/types.h"

namespace winsim::user {

// Adds one delivered message to the test log when the log is on.
void RecordMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Runs the next scripted action against the innermost modal window; false when the script
// has none left.
bool RunNextScriptAction(HWND modal);

// The menu command the script picks when a popup menu opens: true with `command` (0: the
// menu is dismissed) when the next action is a menu choice.
bool TakeMenuAction(int& command);

}  // namespace winsim::user

namespace winsim::testing {
// Forgets the queued actions, the message and sound logs and the clipboard.
void ResetUiScript();
}  // namespace winsim::testing
