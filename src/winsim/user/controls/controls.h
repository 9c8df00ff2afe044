// The window procedures of the built-in classes and what their owners share with them.
#pragma once

#include "winsim/window.h"

namespace winsim::user {

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT ScrollBarProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT TrackbarProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT UpDownProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT TabProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT TreeViewProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
LRESULT DialogClassProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Sends WM_CTLCOLOR* for a control to its parent, as controls do before they draw.
HBRUSH ControlColor(HWND control, UINT msg);

// Answers WM_PAINT for a control that asks its parent for colours (`color_msg`, 0 for none)
// and draws nothing more until window device contexts have pixels.
LRESULT PaintPlain(HWND control, UINT color_msg);

// What a person's mouse does to a control, as the test script delivers it: picking item
// `wparam` (list, combo, tab, tree and list view, trackbar position) and pressing a scroll
// part `wparam` (SB_* code) of a scroll bar, trackbar or up-down control. Each control answers
// with the notifications a real one sends for that gesture; 0 when it does not take it.
UINT UserSelectMessage();
// The font every control keeps for WM_SETFONT and answers WM_GETFONT with; true when the
// message was one of them.
bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wparam, LRESULT& result);
// Asks the parent to paint an owner-drawn item (WM_DRAWITEM) with the control's device context.
void SendDrawItem(HWND control, UINT type, UINT item, UINT action, UINT state, RECT rect, ULONG_PTR data);
UINT UserScrollMessage();

}  // namespace winsim::user
