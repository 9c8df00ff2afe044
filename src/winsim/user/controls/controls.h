// The window procedures of the built-in classes and what their owners share with them.
#pragma once

#include <string>

#include "winsim/paint.h"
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

// Sends WM_CTLCOLOR* for a control to its parent with the DC it is about to draw with, as
// controls do before they draw; the parent sets the DC's colours and answers the background
// brush (the system's choice when it answers none).
HBRUSH ControlColor(HWND control, UINT msg, HDC dc);

// Draws a loaded icon (the pictures LoadIconW and LoadImageW give for icons) at
// (x, y), stretched to cx by cy (0: its own size), with DI_* flags; false for no picture.
bool DrawPicture(HDC hdc, HANDLE picture, int x, int y, int cx, int cy, UINT flags);

// One WM_PAINT of a control: BeginPaint, the control's font selected (WM_SETFONT, else the
// GUI font), text drawn transparent, the colours and background brush asked of the parent
// with `color_msg` (0: the control's own, the window colour or the dialog face), and the
// client area filled with the brush unless `fill` is false. EndPaint when it goes.
class ControlPaint {
 public:
  ControlPaint(HWND hwnd, UINT color_msg, bool fill = true, int own_color = COLOR_WINDOW);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;
  HDC dc() const { return ps_.hdc; }
  HBRUSH brush() const { return brush_; }
  const RECT& client() const { return client_; }
  bool enabled() const { return enabled_; }
  // Text in the control's colours (grey when disabled), clipped to `rect`.
  void Text(const std::u16string& text, RECT rect, UINT format) const;

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HGDIOBJ old_font_ = nullptr;
  HBRUSH brush_ = nullptr;
  RECT client_{};
  bool enabled_ = true;
};

// What a person's mouse does to a control, as the test script delivers it: picking item
// `wparam` (list, combo, tab, tree and list view, trackbar position) and pressing a scroll
// part `wparam` (SB_* code) of a scroll bar, trackbar or up-down control. Each control answers
// with the notifications a real one sends for that gesture; 0 when it does not take it.
UINT UserSelectMessage();
// The font every control keeps for WM_SETFONT and answers WM_GETFONT with; true when the
// message was one of them.
bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wparam, LRESULT& result);
// Asks the parent to paint an owner-drawn item (WM_DRAWITEM) with the control's device context.
// With `clip`, the parent's drawing is kept inside that rectangle of the control.
void SendDrawItem(HWND control, UINT type, UINT item, UINT action, UINT state, RECT rect, ULONG_PTR data,
                  const RECT* clip = nullptr);
UINT UserScrollMessage();

}  // namespace winsim::user
