// Creating and destroying windows, their long values, properties and relations.
#include <algorithm>
#include <cstring>

#include "internal/faults.h"
#include "internal/unicode.h"
#include "user/queue.h"
#include "user/window_store.h"
#include "winsim/errors.h"
#include "winsim/process.h"

namespace winsim::user {
namespace {

// Runs the life of a window and its ties to other windows. CreateWindowFor resolves the class,
// enters the window in the table, links it to its parent and then sends the creation messages;
// DestroyTree takes it down again together with the windows it owns and its children. A window
// procedure may destroy windows during a message, so creation, destruction and style changes look
// the handle up again after Deliver. A child link is stored twice, as the child's parent field and
// in the parent's children list, and both must change together.
void Unlink(Window& w) {
  if (Window* parent = Find(w.parent)) {
    auto& c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), w.handle), c.end());
  }
}

// The top-level window a window given as a parent of a popup stands for: its owner.
HWND TopLevelOf(HWND hwnd) {
  Window* w = Find(hwnd);
  while (w && (w->style & WS_CHILD) && w->parent) w = Find(w->parent);
  // Null when the handle is unknown or the climb meets a parent that is gone; the new window then
  // has no owner.
  return w ? w->handle : nullptr;
}

// The order matters to window procedures: a parent gets WM_DESTROY while its children still exist
// and WM_NCDESTROY after they are gone. The entry stays in the table until the last step, so the
// handle still works inside both messages.
void DestroyTree(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || w->destroying) return;
  // Set before any message goes out, so a procedure that destroys the same window again from
  // WM_DESTROY returns at the test above instead of recursing.
  w->destroying = true;
  // Owned top-level windows go first, as the system destroys them with their owner.
  for (HWND other : AllWindows()) {
    Window* o = Find(other);
    if (o && o->owner == hwnd && !(o->style & WS_CHILD)) DestroyTree(other);
  }
  ForgetFocusWithin(hwnd);
  // Destroying the owned windows ran their procedures, so the earlier pointer may be stale.
  w = Find(hwnd);
  if (!w) return;
  w->style &= ~WS_VISIBLE;
  Deliver(hwnd, WM_DESTROY, 0, 0);
  w = Find(hwnd);
  if (!w) return;
  // A copy, because each child's Unlink erases it from the original list.
  std::vector<HWND> children = w->children;
  for (HWND child : children) DestroyTree(child);
  Deliver(hwnd, WM_NCDESTROY, 0, 0);
  ForgetWindowQueueState(hwnd);
  if ((w = Find(hwnd)) != nullptr) Unlink(*w);
  RemoveWindow(hwnd);
}

}  // namespace

// Checks its arguments before it adds anything, so those failures leave no trace. From AddWindow
// on the handle is live, and a refusal by the procedure has to be undone through DestroyTree.
HWND CreateWindowFor(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto window_class = FindClass(class_name, instance);
  if (!window_class) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // A message-only window is made as an ordinary top-level window without an owner. With WS_CHILD
  // it fails at the next test, for want of a parent.
  if (parent == HWND_MESSAGE) parent = nullptr;
  if ((style & WS_CHILD) && !Find(parent)) {
    // Tells a handle that names no window from a child style given with no parent at all.
    SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  if (parent && !Find(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto w = std::make_unique<Window>();
  w->window_class = window_class;
  // Copied into the window, so replacing one window's procedure later leaves the class and its
  // other windows alone.
  w->proc = window_class->proc;
  // The window starts hidden, whatever was asked for; ShowWindow at the end makes it visible once
  // the creation messages have been handled.
  w->style = style & ~WS_VISIBLE;
  w->ex_style = ex_style;
  w->instance = instance;
  w->thread = GetCurrentThreadId();
  w->extra.assign(static_cast<size_t>(window_class->window_extra), 0);
  if (!(style & WS_CHILD)) {
    // A default x discards y as well, and a default width discards the height: on the 1920 by 1080
    // screen the window becomes 1440 by 810 at 0, 0. Child windows get no such defaults.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) {
      width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
      height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
  }
  // A negative width or height becomes zero, so the rectangle is never inverted.
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  if (style & WS_CHILD) {
    w->parent = parent;
    // For a child the menu argument carries its control id.
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else {
    // A child given as the parent of a top-level window is replaced by the top-level window above
    // it, so the owner is not itself a child.
    w->owner = TopLevelOf(parent);
    w->menu = menu;
  }
  Window* added = AddWindow(std::move(w));
  HWND hwnd = added->handle;
  // Added at the end, the bottom of the order, so stepping with GW_HWNDNEXT meets children in the
  // order they were made.
  if (Window* p = Find(parent); p && (style & WS_CHILD)) p->children.push_back(hwnd);

  // The fields follow CREATESTRUCTW, which puts height before width and y before x. The position
  // and size have their defaults filled in, and the style still has WS_VISIBLE as the caller gave
  // it.
  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), window_name,
                   class_name, ex_style};
  // Creation is refused by 0 from WM_NCCREATE or -1 from WM_CREATE, and after the first refusal
  // WM_CREATE is not sent. Deliver also gives 0 for a window without a procedure, so such a class
  // cannot make windows.
  if (!Deliver(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
      Deliver(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyTree(hwnd);
    // An error code already set is kept.
    if (!GetLastError()) SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // The procedure can destroy the window during WM_CREATE and still return success.
  if (!Find(hwnd)) return nullptr;
  RECT client;
  GetClientRect(hwnd, &client);
  Deliver(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  if (Window* now = Find(hwnd)) {
    Deliver(hwnd, WM_MOVE, 0, MAKELPARAM(now->rect.left, now->rect.top));
  }
  // Tests the argument, since the stored style had the bit removed.
  if ((style & WS_VISIBLE) && Find(hwnd)) ShowWindow(hwnd, SW_SHOW);
  // Showing the window sends more messages, so it may be gone by now.
  return Find(hwnd) ? hwnd : nullptr;
}

bool DestroyWindowFor(HWND hwnd) {
  Window* w = FindOrFail(hwnd);
  if (!w) return false;
  // Destroying sends messages straight to the procedures on the calling thread, so only the thread
  // that made the window may do it.
  if (w->thread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  DestroyTree(hwnd);
  return true;
}

}  // namespace winsim::user

using winsim::user::Deliver;
using winsim::user::Find;
using winsim::user::FindOrFail;
using winsim::user::Window;

WINSIM_API HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam) {
  // When this injected failure fires, the call ends before any window state changes.
  if (winsim::internal::FailNow("CreateWindowExW")) return nullptr;
  return winsim::user::CreateWindowFor(dwExStyle, lpClassName, lpWindowName, dwStyle, X, Y, nWidth, nHeight,
                                       hWndParent, hMenu, hInstance, lpParam);
}

WINSIM_API BOOL WINAPI DestroyWindow(HWND hWnd) { return winsim::user::DestroyWindowFor(hWnd) ? TRUE : FALSE; }

WINSIM_API BOOL WINAPI IsWindow(HWND hWnd) { return Find(hWnd) ? TRUE : FALSE; }

namespace {

// Reads, and with `value` replaces, the T at `index` of the window's extra bytes; false (with
// ERROR_INVALID_INDEX) when it does not lie inside them.
template <class T>
bool AccessExtra(Window& w, int index, T& old, const T* value) {
  // The sign is tested before the cast, which would turn a negative index into a huge one. With 8
  // extra bytes, a 4-byte value fits at index 4, but an 8-byte value there would end at 12 and is
  // refused.
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w.extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  // Copied bytewise because the index need not be aligned for T.
  std::memcpy(&old, w.extra.data() + index, sizeof(T));
  if (value) std::memcpy(w.extra.data() + index, value, sizeof(T));
  return true;
}

// The caller must have checked the handle, as the first lookup is used without a test.
LONG_PTR SetStyle(HWND hwnd, int index, DWORD value) {
  Window* w = Find(hwnd);
  DWORD old = index == GWL_STYLE ? w->style : w->ex_style;
  STYLESTRUCT change{old, value};
  // The procedure may edit styleNew in this message, so the value stored below comes from the
  // structure and not from the argument.
  Deliver(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  if (!(w = Find(hwnd))) return 0;
  (index == GWL_STYLE ? w->style : w->ex_style) = change.styleNew;
  Deliver(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
  // Going through LONG extends the sign, as GetWindowLongPtrW does: a style with only WS_POPUP,
  // 0x80000000, comes back as a negative number.
  return static_cast<LONG_PTR>(static_cast<LONG>(old));
}

}  // namespace

WINSIM_API LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  Window* w = FindOrFail(hWnd);
  if (!w) return 0;
  switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    // One index serves both relations: a child reports its parent, a top-level window its owner.
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->ex_style));
    case GWLP_USERDATA: return w->user_data;
    default: {
      LONG_PTR value = 0;
      // Other indexes address the extra bytes. One that does not fit leaves the value at 0 and
      // sets ERROR_INVALID_INDEX, so a caller needs the error code to tell this from a stored 0.
      AccessExtra<LONG_PTR>(*w, nIndex, value, nullptr);
      return value;
    }
  }
}


WINSIM_API LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  Window* w = FindOrFail(hWnd);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (nIndex) {
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      // The old procedure is returned so that a subclass can pass messages on to it through
      // CallWindowProcW.
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
      return old;
    case GWLP_HWNDPARENT:
      // A child goes through SetParent, which also updates the children lists of both parents; the
      // owner of a top-level window is a single field.
      if (w->style & WS_CHILD) return reinterpret_cast<LONG_PTR>(SetParent(hWnd, reinterpret_cast<HWND>(dwNewLong)));
      old = reinterpret_cast<LONG_PTR>(w->owner);
      w->owner = reinterpret_cast<HWND>(dwNewLong);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = dwNewLong;
      return old;
    case GWL_STYLE:
    case GWL_EXSTYLE:
      return SetStyle(hWnd, nIndex, static_cast<DWORD>(dwNewLong));
    case GWLP_USERDATA:
      old = w->user_data;
      w->user_data = dwNewLong;
      return old;
    default:
      AccessExtra<LONG_PTR>(*w, nIndex, old, &dwNewLong);
      return old;
  }
}

WINSIM_API LONG WINAPI GetWindowLongW(HWND hWnd, int nIndex) {
  Window* w = FindOrFail(hWnd);
  if (!w) return 0;
  // Extra bytes are handled here and not by the pointer-sized call, because only 4 bytes are read:
  // with 4 extra bytes, index 0 works here and fails there.
  if (nIndex >= 0) {
    LONG value = 0;
    AccessExtra<LONG>(*w, nIndex, value, nullptr);
    return value;
  }
  return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
}

WINSIM_API LONG WINAPI SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  Window* w = FindOrFail(hWnd);
  if (!w) return 0;
  if (nIndex >= 0) {
    LONG old = 0;
    AccessExtra<LONG>(*w, nIndex, old, &dwNewLong);
    return old;
  }
  // The new value is sign-extended to pointer size, and the old one is cut to its low 32 bits.
  return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
}

WINSIM_API LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Calls the procedure directly, so unlike Deliver it adds nothing to the message log.
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

WINSIM_API BOOL WINAPI SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
  Window* w = FindOrFail(hWnd);
  if (!w || !lpString) return FALSE;
  // The key is a copy of the string, so the caller may free its own. A second call with the same
  // name replaces the handle.
  w->props[std::u16string(winsim::internal::WideView(lpString))] = hData;
  return TRUE;
}

WINSIM_API HANDLE WINAPI GetPropW(HWND hWnd, LPCWSTR lpString) {
  Window* w = Find(hWnd);
  if (!w || !lpString) return nullptr;
  auto it = w->props.find(std::u16string(winsim::internal::WideView(lpString)));
  // A missing property and one stored as null look the same to the caller.
  return it == w->props.end() ? nullptr : it->second;
}

WINSIM_API HANDLE WINAPI RemovePropW(HWND hWnd, LPCWSTR lpString) {
  Window* w = Find(hWnd);
  if (!w || !lpString) return nullptr;
  auto it = w->props.find(std::u16string(winsim::internal::WideView(lpString)));
  if (it == w->props.end()) return nullptr;
  // Read before the erase, which makes the iterator invalid. The caller gets the handle back, and
  // nothing is freed here.
  HANDLE data = it->second;
  w->props.erase(it);
  return data;
}

WINSIM_API HWND WINAPI GetParent(HWND hWnd) {
  Window* w = FindOrFail(hWnd);
  if (!w) return nullptr;
  if (w->style & WS_CHILD) return w->parent;
  // An owned window without WS_POPUP reports no parent here, though GetWindow with GW_OWNER still
  // returns its owner.
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

WINSIM_API HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent) {
  Window* w = FindOrFail(hWndChild);
  if (!w) return nullptr;
  // Null is allowed and leaves the window without a parent; any other handle must name a window,
  // and this is checked before anything changes.
  if (hWndNewParent && !FindOrFail(hWndNewParent)) return nullptr;
  HWND old = w->parent;
  if (Window* p = Find(old)) {
    auto& c = p->children;
    c.erase(std::remove(c.begin(), c.end(), hWndChild), c.end());
  }
  w->parent = hWndNewParent;
  // Goes to the front, the top of the order, while a newly created child goes to the end.
  if (Window* p = Find(hWndNewParent)) p->children.insert(p->children.begin(), hWndChild);
  // A window that had no parent reports the desktop, so null is left to mean failure.
  return old ? old : GetDesktopWindow();
}

WINSIM_API HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
  Window* w = FindOrFail(hwnd);
  if (!w) return nullptr;
  switch (gaFlags) {
    case GA_PARENT: return (w->style & WS_CHILD) ? w->parent : GetDesktopWindow();
    case GA_ROOT:
      while ((w->style & WS_CHILD) && Find(w->parent)) w = Find(w->parent);
      return w->handle;
    case GA_ROOTOWNER:
      // Climbs through parents and owners alike, so a control in an owned dialog leads to the
      // dialog's owner, or further up if that has an owner too.
      while (true) {
        if ((w->style & WS_CHILD) && Find(w->parent)) w = Find(w->parent);
        else if (Find(w->owner)) w = Find(w->owner);
        else return w->handle;
      }
    default: return nullptr;
  }
}

// Sits 4 below the first window handle and has no table entry, so IsWindow answers FALSE for it
// and WindowDc treats it as the desktop.
WINSIM_API HWND WINAPI GetDesktopWindow(void) { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x10010 - 4)); }

namespace {

// The windows on the level of `w`: its parent's children, or the top-level windows.
std::vector<HWND> Siblings(const Window& w) {
  if ((w.style & WS_CHILD) && Find(w.parent)) return Find(w.parent)->children;
  std::vector<HWND> top;
  for (HWND h : winsim::user::AllWindows()) {
    Window* o = Find(h);
    if (o && !(o->style & WS_CHILD)) top.push_back(h);
  }
  // Top-level windows come in creation order, whereas a children list has the top one first.
  return top;
}

}  // namespace

WINSIM_API HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  Window* w = FindOrFail(hWnd);
  if (!w) return nullptr;
  if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (uCmd == GW_OWNER) return (w->style & WS_CHILD) ? nullptr : w->owner;
  if (uCmd == GW_ENABLEDPOPUP) return nullptr;
  std::vector<HWND> level = Siblings(*w);
  // Can miss, so the next and previous cases test for the end before they step.
  auto it = std::find(level.begin(), level.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST: return level.empty() ? nullptr : level.front();
    case GW_HWNDLAST: return level.empty() ? nullptr : level.back();
    case GW_HWNDNEXT: return (it == level.end() || it + 1 == level.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == level.end() || it == level.begin()) ? nullptr : *(it - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

WINSIM_API HWND WINAPI GetTopWindow(HWND hWnd) {
  if (!hWnd) {
    for (HWND h : winsim::user::AllWindows()) {
      Window* o = Find(h);
      // The oldest top-level window, as the list is in creation order.
      if (o && !(o->style & WS_CHILD)) return h;
    }
    return nullptr;
  }
  return GetWindow(hWnd, GW_CHILD);
}

// Any depth counts, so a grandchild gives TRUE, but a window is not its own child. The climb ends
// at the first window without WS_CHILD.
WINSIM_API BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  for (Window* w = Find(hWnd); w && (w->style & WS_CHILD); w = Find(w->parent)) {
    if (w->parent == hWndParent) return TRUE;
  }
  return FALSE;
}

WINSIM_API BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  Window* w = Find(hWndParent);
  if (!w || !lpEnumFunc) return FALSE;
  // A copy, because the callback may destroy or move windows while the loop runs.
  std::vector<HWND> children = w->children;
  for (HWND child : children) {
    if (!Find(child)) continue;
    if (!lpEnumFunc(child, lParam)) return FALSE;
    // The nested call also returns FALSE when the callback has destroyed the child, so its result
    // stops the walk only if the child still exists and has children.
    if (!EnumChildWindows(child, lpEnumFunc, lParam) && Find(child) && !Find(child)->children.empty()) return FALSE;
  }
  return TRUE;
}

// Returns the oldest top-level window that matches; a null class or title matches anything. Class
// names ignore case, while titles must be equal exactly.
WINSIM_API HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  for (HWND h : winsim::user::AllWindows()) {
    Window* w = Find(h);
    if (!w || (w->style & WS_CHILD)) continue;
    if (lpClassName) {
      // As in the class table, a value that fits in 16 bits is an atom and must not be read as a
      // string.
      bool atom = (reinterpret_cast<ULONG_PTR>(lpClassName) >> 16) == 0;
      if (atom ? w->window_class->atom != static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(lpClassName))
               : !winsim::internal::EqualNoCase(w->window_class->name, winsim::internal::WideView(lpClassName)))
        continue;
    }
    if (lpWindowName && w->text != winsim::internal::WideView(lpWindowName)) continue;
    return h;
  }
  return nullptr;
}

WINSIM_API DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  Window* w = FindOrFail(hWnd);
  if (!w) return 0;
  // Every window in the table belongs to this process, so its own id is the answer; the output
  // pointer may be null.
  if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
  return w->thread;
}
