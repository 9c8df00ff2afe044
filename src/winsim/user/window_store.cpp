// The handle table of windows and the class table.
#include "user/window_store.h"

#include <algorithm>
#include <cstring>

#include "ddi/engine.h"
#include "internal/unicode.h"
#include "user/script_log.h"
#include "winsim/errors.h"

namespace winsim::user {
namespace {

// Holds the tables of windows and classes and derives geometry, message delivery and drawing
// surfaces from them. Callers pass handles, and Find turns a handle into its entry. The lock
// guards the tables during a lookup or change, not the fields of the Window that comes back.
// Deliver logs a message and calls the window procedure without holding that lock, so the
// procedure may create or destroy windows. For drawing, WindowPixels fits the surface to the
// window's rectangle and WindowDc wraps it in a device context, shifted by FrameInsets when only
// the client area is wanted.
struct Tables {
  std::recursive_mutex lock;
  std::map<HWND, std::unique_ptr<Window>> windows;
  std::vector<HWND> order;  // creation order
  std::vector<std::shared_ptr<WindowClass>> classes;
  // Handles go up in steps of 4: 0x10010, 0x10014 and so on. GetDesktopWindow uses the value 4
  // below the first, which this count does not hand out.
  ULONG_PTR next_handle = 0x10010;
  ATOM next_atom = 0xC000;
};

Tables& State() {
  static auto* tables = new Tables;
  return *tables;
}

bool SameName(const WindowClass& c, LPCWSTR name) {
  // A name whose bits above the low 16 are zero is a class atom, not a pointer. This test must
  // come first, because reading such a value as a string would fault.
  if ((reinterpret_cast<ULONG_PTR>(name) >> 16) == 0) return c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
  return internal::EqualNoCase(c.name, internal::WideView(name));
}

}  // namespace

// The lock is released before the pointer is used, so look the handle up again after any call that
// can run a window procedure.
Window* Find(HWND hwnd) {
  if (!hwnd) return nullptr;
  auto& s = State();
  std::lock_guard guard(s.lock);
  auto it = s.windows.find(hwnd);
  return it == s.windows.end() ? nullptr : it->second.get();
}

Window* FindOrFail(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

Window* AddWindow(std::unique_ptr<Window> window) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  window->handle = reinterpret_cast<HWND>(s.next_handle);
  s.next_handle += 4;
  // Taken before the move below, which leaves the unique_ptr empty.
  Window* raw = window.get();
  s.order.push_back(raw->handle);
  s.windows.emplace(raw->handle, std::move(window));
  return raw;
}

void RemoveWindow(HWND hwnd) {
  std::unique_ptr<Window> gone;  // destroyed outside the lock: control state may call back
  auto& s = State();
  {
    std::lock_guard guard(s.lock);
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) return;
    // Moved out first, so that the erase destroys only an empty pointer and the Window itself dies
    // when `gone` leaves scope.
    gone = std::move(it->second);
    s.windows.erase(it);
    s.order.erase(std::remove(s.order.begin(), s.order.end(), hwnd), s.order.end());
  }
}

// A copy, so callers can create or destroy windows while they loop. A handle in it may be dead by
// the time it is reached, so check it with Find.
std::vector<HWND> AllWindows() {
  auto& s = State();
  std::lock_guard guard(s.lock);
  return s.order;
}

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
  EnsureSystemClasses();
  if (!name) return nullptr;
  auto& s = State();
  std::lock_guard guard(s.lock);
  // A class of the instance first, then a global or system class of that name.
  for (auto& c : s.classes) {
    // The shared pointer keeps the class alive for its holder even after RemoveClass drops it from
    // the table.
    if (!c->system && !(c->style & CS_GLOBALCLASS) && c->instance == instance && SameName(*c, name)) return c;
  }
  for (auto& c : s.classes) {
    if ((c->system || (c->style & CS_GLOBALCLASS)) && SameName(*c, name)) return c;
  }
  return nullptr;
}

ATOM AddClass(std::shared_ptr<WindowClass> window_class) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  // An atom the caller has set is kept; otherwise classes get 0xC000, 0xC001 and so on.
  if (!window_class->atom) window_class->atom = s.next_atom++;
  s.classes.push_back(std::move(window_class));
  // Read back from the table because the parameter was moved from.
  return s.classes.back()->atom;
}

bool RemoveClass(LPCWSTR name, HINSTANCE instance) {
  auto& s = State();
  std::lock_guard guard(s.lock);
  for (auto it = s.classes.begin(); it != s.classes.end(); ++it) {
    if (!(*it)->system && (*it)->instance == instance && SameName(**it, name)) {
      for (auto& [handle, w] : s.windows) {
        // Compares the class object, not its name, so a window of another instance's class with
        // the same name does not block the removal.
        if (w->window_class == *it) {
          SetLastError(ERROR_CLASS_HAS_WINDOWS);
          return false;
        }
      }
      s.classes.erase(it);
      return true;
    }
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return false;
}

// The widest frame wins, so the thick frame is tested before the caption it usually comes with. An
// overlapped window with WS_THICKFRAME and WS_CAPTION has an edge of 4 + 4 = 8 and a caption of
// 23, which gives insets of 8, 31, 8, 8.
RECT FrameInsets(DWORD style, DWORD ex_style) {
  LONG edge = 0;
  if (style & WS_THICKFRAME) {
    edge = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  } else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) || (ex_style & WS_EX_DLGMODALFRAME)) {
    edge = GetSystemMetrics(SM_CXDLGFRAME);
  } else if (style & WS_BORDER) {
    edge = GetSystemMetrics(SM_CXBORDER);
  }
  if (ex_style & WS_EX_CLIENTEDGE) edge += GetSystemMetrics(SM_CXEDGE);
  if (ex_style & WS_EX_STATICEDGE) edge += GetSystemMetrics(SM_CXBORDER);
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must match; a plain nonzero
  // test would give a caption to a window with only a border.
  LONG caption = (style & WS_CAPTION) == WS_CAPTION
                     ? ((ex_style & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION))
                     : 0;
  return RECT{edge, edge + caption, edge, edge};
}

RECT FrameInsets(const Window& w) {
  RECT insets = FrameInsets(w.style, w.ex_style);
  if (w.vbar) insets.right += GetSystemMetrics(SM_CXVSCROLL);
  return insets;
}

RECT VerticalBarRect(const Window& w) {
  if (!w.vbar) return RECT{};
  // Uses the style's insets alone, since the Window overload already counts the bar. A 200 by 100
  // window with WS_BORDER and WS_EX_CLIENTEDGE has an edge of 1 + 2 = 3, so the bar runs from 180
  // to 197 across and from 3 to 97 down.
  const RECT frame = FrameInsets(w.style, w.ex_style);
  const LONG width = w.rect.right - w.rect.left, height = w.rect.bottom - w.rect.top;
  const LONG right = std::max<LONG>(width - frame.right, 0);
  return RECT{std::max<LONG>(right - GetSystemMetrics(SM_CXVSCROLL), frame.left), frame.top, right,
              std::max<LONG>(height - frame.bottom, frame.top)};
}

// Adds each window's position and insets up the parent chain and stops after the top-level window,
// whose rectangle is already in screen coordinates. A frameless child at 10, 20 in a window at
// 100, 100 with insets 8, 31 starts at 118, 151. An unknown handle gives 0, 0.
POINT ClientOrigin(HWND hwnd) {
  POINT origin{0, 0};
  for (Window* w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    RECT insets = FrameInsets(*w);
    origin.x += w->rect.left + insets.left;
    origin.y += w->rect.top + insets.top;
  }
  return origin;
}

LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = Find(hwnd);
  if (!w || !w->proc) return 0;
  // Logged before the call, so messages sent from inside the procedure follow the one that caused
  // them.
  RecordMessage(hwnd, msg, wparam, lparam);
  return w->proc(hwnd, msg, wparam, lparam);
}

LRESULT NotifyParentCommand(HWND control, WORD code) {
  Window* w = Find(control);
  if (!w || !w->parent) return 0;
  return Deliver(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code), reinterpret_cast<LPARAM>(control));
}

// Fills the common header in the caller's own structure, which may be the start of a larger one,
// so what the parent writes there is visible to the caller on return.
LRESULT NotifyParent(HWND control, UINT code, NMHDR* header) {
  Window* w = Find(control);
  if (!w || !w->parent) return 0;
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(w->id);
  header->code = code;
  return Deliver(w->parent, WM_NOTIFY, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(header));
}

LRESULT NotifyParent(HWND control, UINT code) {
  NMHDR header{};
  return NotifyParent(control, code, &header);
}

namespace {

// Makes the window's pixels anew, cleared or not, when it has none of its rectangle's size.
bool RemakePixels(Window& w, bool cleared) {
  // At least one pixel each way, so a window with an empty rectangle still has a surface.
  const LONG width = std::max<LONG>(w.rect.right - w.rect.left, 1), height = std::max<LONG>(w.rect.bottom - w.rect.top, 1);
  // A window that only moved keeps its surface and what was drawn on it.
  if (w.pixels && w.pixels->width() == width && w.pixels->height() == height) return false;
  w.pixels = gdi::BitmapSurface::Create(width, height, gdi::kScreenFormat, cleared);
  return true;
}

}  // namespace

std::shared_ptr<gdi::BitmapSurface> WindowPixels(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w) return nullptr;
  RemakePixels(*w, true);
  return w->pixels;
}

bool MakeUnclearedPixels(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && RemakePixels(*w, false) && w->pixels;
}

void ClearPixels(HWND hwnd, bool outside_client_only) {
  Window* w = Find(hwnd);
  if (!w || !w->pixels) return;
  SURFOBJ* so = w->pixels->so();
  const LONG width = so->sizlBitmap.cx, height = so->sizlBitmap.cy;
  RECT keep{};  // the client area in the window's pixels, left as drawn
  if (outside_client_only) {
    const RECT insets = FrameInsets(*w);
    RECT client;
    GetClientRect(hwnd, &client);
    const RECT all{0, 0, width, height};
    OffsetRect(&client, insets.left, insets.top);
    // Cutting the client area to the surface keeps the lengths cleared below inside the row when
    // the window is smaller than its frame.
    if (!IntersectRect(&keep, &client, &all)) SetRectEmpty(&keep);
  }
  const size_t bytes = ddi::BitsPerPixel(so->iBitmapFormat) / 8;
  for (LONG y = 0; y < height; ++y) {
    // The row step is signed, so the offset is computed in a signed type.
    BYTE* row = static_cast<BYTE*>(so->pvScan0) + static_cast<LONG_PTR>(y) * so->lDelta;
    if (IsRectEmpty(&keep) || y < keep.top || y >= keep.bottom) {
      std::memset(row, 0, static_cast<size_t>(width) * bytes);
      continue;
    }
    // On a row that crosses the client area, clears the strip left of it and then the strip right
    // of it.
    std::memset(row, 0, static_cast<size_t>(keep.left) * bytes);
    std::memset(row + static_cast<size_t>(keep.right) * bytes, 0, static_cast<size_t>(width - keep.right) * bytes);
  }
}

HDC WindowDc(HWND hwnd, bool whole_window) {
  // A null or unknown handle, the desktop's among them, takes this branch.
  if (!Find(hwnd)) {
    // The desktop: a screen-sized drawing area over one pixel, so that nothing drawn is kept.
    static const auto nothing = gdi::BitmapSurface::Create(1, 1, gdi::kScreenFormat);
    return gdi::CreateSurfaceDc(nothing, POINTL{0, 0},
                                SIZEL{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  }
  auto pixels = WindowPixels(hwnd);
  Window* w = Find(hwnd);
  if (whole_window) return gdi::CreateSurfaceDc(pixels, POINTL{0, 0}, SIZEL{pixels->width(), pixels->height()});
  const RECT insets = FrameInsets(*w);
  RECT client;
  GetClientRect(hwnd, &client);
  return gdi::CreateSurfaceDc(pixels, POINTL{insets.left, insets.top}, SIZEL{client.right, client.bottom});
}

}  // namespace winsim::user
