// The window manager's state: classes, windows and their relations. A window belongs to the
// thread that made it; its fields are read and written on that thread (as the system requires
// of a window's owner), so only the handle table itself is guarded.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gdi/bitmap.h"
#include "winsim/window.h"

namespace winsim::user {

struct WindowClass {
  ATOM atom = 0;
  std::u16string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCWSTR menu_name = nullptr;
  bool system = false;  // registered by the window manager itself; any instance finds it
  std::vector<BYTE> extra;
};

// What a built-in control keeps beside the window (items, selection, ranges …).
struct ControlState {
  virtual ~ControlState() = default;
};

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> window_class;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD ex_style = 0;
  HWND parent = nullptr;               // the parent of a child window
  HWND owner = nullptr;                // the owner of a top-level window
  std::vector<HWND> children;          // top of the order first
  RECT rect{};                         // window rectangle: parent client coordinates, screen for top level
  std::u16string text;
  LONG_PTR id = 0;                     // a child's control id (the hMenu of its creation)
  LONG_PTR user_data = 0;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  HFONT font = nullptr;
  std::vector<BYTE> extra;
  DWORD thread = 0;                    // the thread that made it (GetCurrentThreadId)
  bool destroying = false;
  bool has_update = false;             // part of the window needs painting
  bool erase = false;
  bool painting = false;
  RECT update{};                       // bounding rectangle of the part to paint, client coordinates
  std::map<std::u16string, HANDLE> props;
  // The standard scroll bars of a window with WS_HSCROLL / WS_VSCROLL (SB_HORZ, SB_VERT).
  struct ScrollRange {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int track = 0;
  } scroll[2];
  // A vertical bar the window shows at its right edge, left of the client area's right side
  // (a list box whose entries do not all fit); greyed when it shows with nothing to scroll.
  bool vbar = false;
  bool vbar_enabled = true;
  std::unique_ptr<ControlState> control;
  // What the window looks like: its whole rectangle, drawn through its window DCs.
  std::shared_ptr<gdi::BitmapSurface> pixels;
};

// The window behind a handle, or null. The pointer stays valid until the window is destroyed.
Window* Find(HWND hwnd);
// Find, setting ERROR_INVALID_WINDOW_HANDLE when there is none.
Window* FindOrFail(HWND hwnd);

// Makes a window entry (handle assigned) and inserts it into the table.
Window* AddWindow(std::unique_ptr<Window> window);
void RemoveWindow(HWND hwnd);

// Every window in creation order (top-level first where asked).
std::vector<HWND> AllWindows();

// Classes: found by name (system classes for any instance) or atom.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance);
ATOM AddClass(std::shared_ptr<WindowClass> window_class);
bool RemoveClass(LPCWSTR name, HINSTANCE instance);

// The control state of a window, as the type the control keeps.
template <class T>
T* StateOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? dynamic_cast<T*>(w->control.get()) : nullptr;
}

// Client rectangle size from the window rectangle and the frame the style gives.
RECT FrameInsets(DWORD style, DWORD ex_style);
// The same for a window, with the width of the vertical bar it shows on the right.
RECT FrameInsets(const Window& w);
// The vertical bar of a window that shows one, in window coordinates; empty otherwise.
RECT VerticalBarRect(const Window& w);
// Draws a scroll bar into `box` of `dc`: arrows at both ends, the thumb placed by `range`.
void DrawScrollBar(HDC dc, const RECT& box, bool vertical, const Window::ScrollRange* range, bool enabled);
// The scroll code (SB_LINEUP … SB_PAGEDOWN) of a press `at` pixels along a bar `length` long and
// `thickness` thick, with the thumb placed by `range`.
int ScrollBarPressCode(LONG at, LONG length, LONG thickness, const Window::ScrollRange& range);
// Client area origin in screen coordinates.
POINT ClientOrigin(HWND hwnd);

// Sends a message straight to the window procedure (what SendMessageW does on the same thread),
// recording it for the test log.
LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// Notifications to a control's parent.
LRESULT NotifyParentCommand(HWND control, WORD code);
LRESULT NotifyParent(HWND control, UINT code, NMHDR* header);
LRESULT NotifyParent(HWND control, UINT code);

// The registered built-in classes (called once before any class lookup).
void EnsureSystemClasses();

// The pixels of a window, made (or remade, blank) to the size of its rectangle.
std::shared_ptr<gdi::BitmapSurface> WindowPixels(HWND hwnd);
// Makes the window's pixels anew, uncleared, when it has none of its rectangle's size, for a paint
// that then clears what it did not draw over (ClearPixels); false when they were there already.
bool MakeUnclearedPixels(HWND hwnd);
// Clears the window's pixels, all of them or only those outside its client area.
void ClearPixels(HWND hwnd, bool outside_client_only);
// A new DC drawing into the window's pixels: its client area (origin at the client's top
// left, clipped to it), or the whole window. The desktop's DC keeps nothing it draws. The
// caller releases it with ReleaseDC.
HDC WindowDc(HWND hwnd, bool whole_window = false);
// WM_NCPAINT's default: the window's frame, caption and client edge.
void PaintNonClient(HWND hwnd);

}  // namespace winsim::user
