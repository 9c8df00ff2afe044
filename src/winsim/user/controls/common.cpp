// What the built-in controls share: the colour request to their parent and the messages the
// test script drives them with.
#include "user/controls/controls.h"
#include "user/window_store.h"
#include "winsim/dialog.h"

namespace winsim::user {

HBRUSH ControlColor(HWND control, UINT msg) {
  Window* w = Find(control);
  if (!w || !w->parent) return nullptr;
  return reinterpret_cast<HBRUSH>(Deliver(w->parent, msg, reinterpret_cast<WPARAM>(WindowDc(control)),
                                          reinterpret_cast<LPARAM>(control)));
}

LRESULT PaintPlain(HWND control, UINT color_msg) {
  PAINTSTRUCT ps;
  BeginPaint(control, &ps);
  if (color_msg) ControlColor(control, color_msg);
  EndPaint(control, &ps);
  return 0;
}

bool HandleFontMessage(HWND hwnd, UINT msg, WPARAM wparam, LRESULT& result) {
  Window* w = Find(hwnd);
  if (!w || (msg != WM_SETFONT && msg != WM_GETFONT)) return false;
  if (msg == WM_SETFONT) {
    w->font = reinterpret_cast<HFONT>(wparam);
    result = 0;
  } else {
    result = reinterpret_cast<LRESULT>(w->font);
  }
  return true;
}

void SendDrawItem(HWND control, UINT type, UINT item, UINT action, UINT state, RECT rect, ULONG_PTR data) {
  Window* w = Find(control);
  if (!w || !w->parent) return;
  DRAWITEMSTRUCT draw{type, static_cast<UINT>(w->id), item, action, state, control, WindowDc(control), rect, data};
  Deliver(w->parent, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&draw));
}

UINT UserSelectMessage() {
  static const UINT message = RegisterWindowMessageW(u"winsim user select");
  return message;
}

UINT UserScrollMessage() {
  static const UINT message = RegisterWindowMessageW(u"winsim user scroll");
  return message;
}

}  // namespace winsim::user
