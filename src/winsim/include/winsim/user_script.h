// Test controls of the window manager: what the user answers to message boxes, the log of the
// boxes shown, and the window that is active.
#pragma once

#include <filesystem>
#include <functional>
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

// One message delivered to a window procedure while the message log is on. For WM_NOTIFY the
// control id and notification code are copied out of its header (the header itself is gone
// once the message returns); for WM_COMMAND the control's code is in HIWORD(wparam).
struct MessageRecord {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  UINT notify_code = 0;
  UINT_PTR notify_id = 0;

  bool operator==(const MessageRecord&) const = default;
};

// The log of delivered messages: off until started; starting it empties it.
WINSIM_API void StartMessageLog();
WINSIM_API void StopMessageLog();
WINSIM_API std::vector<MessageRecord> MessageLogRecords();

// What a person does in a modal window (dialog box, property sheet, file dialog, menu). The
// innermost modal loop takes the next action when its queue is empty; controls are found by
// id below the modal window, visible ones first.
struct UiAction {
  enum class Kind { Click, Type, Select, Key, Scroll, Check, Wait, Call, Menu, Mouse };
  Kind kind = Kind::Click;
  int id = 0;              // the control (Menu: the command chosen, 0 to dismiss)
  std::u16string text;     // Type: replaces the control's text, character by character
  int index = 0;           // Select: item index; Key: virtual key; Scroll: SB_* code; Check: BST_*;
                           // Mouse: the button message (WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_LBUTTONDBLCLK)
  DWORD milliseconds = 0;  // Wait: moves the frozen clock
  std::function<void(HWND)> call;  // Call: runs with the modal window (reads or checks state)
  POINT point{};           // Mouse: where in the control's client area
};

namespace ui {
WINSIM_API UiAction Click(int id);
WINSIM_API UiAction Type(int id, std::u16string text);
WINSIM_API UiAction Select(int id, int index);
WINSIM_API UiAction Key(UINT virtual_key);
WINSIM_API UiAction Scroll(int id, int code);
WINSIM_API UiAction Check(int id, UINT state);
WINSIM_API UiAction Wait(DWORD milliseconds);
WINSIM_API UiAction Call(std::function<void(HWND)> call);
WINSIM_API UiAction Menu(int command);
// A press and release of a mouse button over a point of a control (any window class): the
// control gets WM_MOUSEMOVE, then the button's down and up messages (a double click: down, up,
// double-click, up), through the queue as a person's mouse would deliver them. Before them the
// control is hit-tested (WM_NCHITTEST in screen coordinates) and asked to set the cursor, as
// the pointer arriving there does; WM_MOUSEMOVE as the message only moves the pointer there.
WINSIM_API UiAction Mouse(int id, UINT button_down_message, POINT point);
}  // namespace ui

WINSIM_API void QueueUiActions(std::vector<UiAction> actions);
WINSIM_API size_t PendingUiActions();
// Actions that could not be carried out (no such control, not the kind of control), in order.
WINSIM_API std::vector<std::u16string> UiScriptErrors();
// What the last printer-properties sheet ended with (CPSUI_OK or CPSUI_CANCEL): PrinterProperties
// answers whether the sheet could be shown, not whether its OK kept anything.
WINSIM_API DWORD LastPrinterSheetResult();

// The sounds MessageBeep made since the last reset.
WINSIM_API std::vector<UINT> BeepLog();

// Forgets the queued answers and actions, the logs, the clipboard and the active window.
WINSIM_API void ResetUserScript();

// A picture of a window as a person would see it: the window (frame, caption, client area)
// and every visible child below it, each painted by its own WM_NCPAINT and WM_PAINT, put
// together with children over their parents. Pixels as RGB values, rows top to bottom.
struct WindowPicture {
  LONG width = 0;
  LONG height = 0;
  std::vector<COLORREF> pixels;
  // The pixel at (x, y) of the window rectangle; CLR_INVALID outside it.
  WINSIM_API COLORREF At(LONG x, LONG y) const;
};
WINSIM_API WindowPicture PaintWindowPicture(HWND window);
// The window and its visible children as their pixels stand now, nothing painted again: what the
// screen shows between two paints, such as what a control drew outside its WM_PAINT.
WINSIM_API WindowPicture WindowPictureAsDrawn(HWND window);
// The same picture saved as an RGB PNG; false when the window or the file cannot be had.
WINSIM_API bool SaveWindowPng(HWND window, const std::filesystem::path& file);

// The controls of the common property-sheet component's option-item page, for scripts: the
// tree of items (select item n as shown), and the controls that change the selected item.
inline constexpr int kOptionTitleId = 0x6A00;
inline constexpr int kOptionTreeId = 0x6A01;
inline constexpr int kOptionLabelId = 0x6A02;
inline constexpr int kOptionListId = 0x6A03;
inline constexpr int kOptionCheckId = 0x6A04;
inline constexpr int kOptionEditId = 0x6A05;

}  // namespace winsim::testing
