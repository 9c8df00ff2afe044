// The message queue of each thread: posted messages, the quit flag, timers and the paint
// state that the retrieval calls turn into WM_TIMER and WM_PAINT when nothing else waits.
#pragma once

#include "winsim/window.h"

namespace winsim::user {

// Takes the next message for the calling thread as PeekMessageW does; false when none.
bool TakeMessage(MSG& msg, HWND filter, UINT low, UINT high, bool remove);

// Runs one pending message of the calling thread through the dialog manager of `modal` (or
// straight to its window when it is not a dialog message); false when none was waiting.
bool PumpOne(HWND modal);

// Drops what the queue keeps for a window that is going away (posted messages, timers).
void ForgetWindowQueueState(HWND hwnd);

// Focus and capture leave a window that is going away, without messages.
void ForgetFocusWithin(HWND hwnd);

// The active window as a test sets it.
void SetActiveForTest(HWND hwnd);

// Creates a window (the body of CreateWindowExW, without its injected failure).
HWND CreateWindowFor(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
bool DestroyWindowFor(HWND hwnd);

}  // namespace winsim::user
