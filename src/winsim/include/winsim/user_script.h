// Test controls of the window manager: what the user answers to message boxes, the log of the
// boxes shown, and the window that is active.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "winsim/types.h"

namespace winsim::testing {

// One message box as it was shown and answered.
struct MessageBoxRecord {
  HWND owner = nullptr;
  std::u16string text;
  std::u16string caption;  // as shown: "Error" when the caller gave none
  UINT flags = 0;
  WORD language = 0;
  int scripted = 0;        // the answer the script gave; 0 when the box took its default
  int answer = 0;          // what the call returned

  bool operator==(const MessageBoxRecord&) const = default;
};

// Answers for the next message boxes, in order (IDOK, IDYES, …). A box with no scripted
// answer left answers its default button. An answer the box has no button for is not taken:
// the box answers its default button, and Escape (IDCANCEL) on an OK-only box answers IDOK.
WINSIM_API void QueueMessageBoxAnswers(std::initializer_list<int> answers);

// Every box shown since the last reset, oldest first.
WINSIM_API std::vector<MessageBoxRecord> MessageBoxLog();

// The window GetActiveWindow answers (NULL when none was set).
WINSIM_API void SetActiveWindowForTest(HWND window);

// Forgets the queued answers, the log and the active window.
WINSIM_API void ResetUserScript();

}  // namespace winsim::testing
