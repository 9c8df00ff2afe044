// What the built-in controls share: the colour request to their parent and the messages the
// test script drives them with.
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/dialog.h"

namespace winsim::user {

// Gives the controls their common painting and font handling, and two registered message ids. A
// control builds a ControlPaint for WM_PAINT, which gets its brush through ControlColor; its
// destructor puts the old font back and ends the paint. SendDrawItem takes a device context of its
// own, so the combo box calls it once its ControlPaint has gone. Both deliver messages to the
// parent, whose handler may destroy the control, so callers look the window up again before going
// on.
HBRUSH ControlColor(HWND control, UINT msg, HDC dc) {
  Window* w = Find(control);
  HBRUSH brush = nullptr;
  if (w && w->parent)
    brush = reinterpret_cast<HBRUSH>(Deliver(w->parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  // A control without a parent gets here too, its brush still being null.
  if (!brush) brush = reinterpret_cast<HBRUSH>(DefWindowProcW(control, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  return brush;
}

ControlPaint::ControlPaint(HWND hwnd, UINT color_msg, bool fill, int own_color) : hwnd_(hwnd) {
  BeginPaint(hwnd, &ps_);
  GetClientRect(hwnd, &client_);
  enabled_ = IsWindowEnabled(hwnd) != FALSE;
  Window* w = Find(hwnd);
  old_font_ = SelectObject(ps_.hdc, w && w->font ? w->font : GetStockObject(DEFAULT_GUI_FONT));
  if (color_msg) {
    brush_ = ControlColor(hwnd, color_msg, ps_.hdc);
  } else {
    SetTextColor(ps_.hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(ps_.hdc, GetSysColor(own_color));
    brush_ = GetSysColorBrush(own_color);
  }
  // Set after the parent has had the DC, so a background mode it chose does not last.
  SetBkMode(ps_.hdc, TRANSPARENT);
  if (fill && brush_) FillRect(ps_.hdc, &client_, brush_);
}

ControlPaint::~ControlPaint() {
  if (old_font_) SelectObject(ps_.hdc, old_font_);
  EndPaint(hwnd_, &ps_);
}

void ControlPaint::Text(const std::u16string& text, RECT rect, UINT format) const {
  // The colour is read back from the DC, so one set after construction counts, as with the combo
  // box's highlight; a disabled control ignores it.
  const COLORREF color = enabled_ ? GetTextColor(ps_.hdc) : GetSysColor(COLOR_GRAYTEXT);
  const COLORREF old = SetTextColor(ps_.hdc, color);
  DrawTextW(ps_.hdc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  SetTextColor(ps_.hdc, old);
}

bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wparam, LRESULT& result) {
  Window* w = Find(hwnd);
  // On false, `result` is left unset and the caller must handle the message itself.
  if (!w || (msg != WM_SETFONT && msg != WM_GETFONT)) return false;
  if (msg == WM_SETFONT) {
    w->font = reinterpret_cast<HFONT>(wparam);
    result = 0;
  } else {
    result = reinterpret_cast<LRESULT>(w->font);
  }
  return true;
}

void SendDrawItem(HWND control, UINT type, UINT item, UINT action, UINT state, RECT rect, ULONG_PTR data,
                  const RECT* clip) {
  Window* w = Find(control);
  if (!w || !w->parent) return;
  HDC dc = WindowDc(control);
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  const HGDIOBJ font = SelectObject(dc, w->font ? w->font : GetStockObject(DEFAULT_GUI_FONT));
  DRAWITEMSTRUCT draw{type, static_cast<UINT>(w->id), item, action, state, control, dc, rect, data};
  Deliver(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&draw));
  // Only locals are used from here on, since the parent may have destroyed the window and left `w`
  // dangling.
  SelectObject(dc, font);
  ReleaseDC(control, dc);
}

UINT UserSelectMessage() {
  // The id is known only at run time, so procedures compare it with `if`, not with a case label.
  static const UINT message = RegisterWindowMessageW(u"winsim user select");
  return message;
}

UINT UserScrollMessage() {
  static const UINT message = RegisterWindowMessageW(u"winsim user scroll");
  return message;
}

}  // namespace winsim::user
