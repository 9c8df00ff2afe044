// Keyboard focus, the active window and mouse capture.
#include <mutex>

#include "user/queue.h"
#include "user/window_store.h"
#include "winsim/errors.h"
#include "winsim/user.h"

namespace winsim::user {
namespace {

// One set of handles for the whole process, guarded by `lock`. The lock is held only while a slot
// is read or changed, never while a message is delivered, so a window procedure may call these
// functions again.
struct FocusState {
  std::mutex lock;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
};

FocusState& F() {
  // Allocated once and never freed, so windows torn down during program exit can still use it.
  static auto* state = new FocusState;
  return *state;
}

// Swaps one slot and returns its old value in a single locked step, so two callers cannot both be
// given the same previous window.
HWND Exchange(HWND FocusState::*slot, HWND value) {
  auto& f = F();
  std::lock_guard guard(f.lock);
  HWND old = f.*slot;
  f.*slot = value;
  return old;
}

HWND Read(HWND FocusState::*slot) {
  auto& f = F();
  std::lock_guard guard(f.lock);
  return f.*slot;
}

bool Within(HWND hwnd, HWND ancestor) { return hwnd && (hwnd == ancestor || IsChild(ancestor, hwnd)); }

}  // namespace

void ForgetFocusWithin(HWND hwnd) {
  auto& f = F();
  std::lock_guard guard(f.lock);
  // Clears each slot that holds the window or one of its descendants, and sends no messages. It
  // depends on IsChild, so the parent links must still be in place when it is called.
  for (HWND FocusState::*slot : {&FocusState::focus, &FocusState::active, &FocusState::capture}) {
    if (Within(f.*slot, hwnd)) f.*slot = nullptr;
  }
}

void SetActiveForTest(HWND hwnd) { Exchange(&FocusState::active, hwnd); }

}  // namespace winsim::user

using winsim::user::Deliver;
using winsim::user::Find;
using winsim::user::FindOrFail;
using winsim::user::FocusState;

WINSIM_API HWND WINAPI SetFocus(HWND hWnd) {
  HWND old = winsim::user::Read(&FocusState::focus);
  if (hWnd) {
    winsim::user::Window* w = FindOrFail(hWnd);
    if (!w) return nullptr;
    if (w->style & WS_DISABLED) return nullptr;
  }
  if (hWnd == old) return old;
  if (hWnd) winsim::user::Exchange(&FocusState::active, GetAncestor(hWnd, GA_ROOT));
  if (old && Find(old)) Deliver(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // The WM_KILLFOCUS handler may have destroyed the new window, so it is looked up again. During
  // that message GetFocus still returns the old window, because the slot changes only afterwards.
  if (hWnd && !Find(hWnd)) return nullptr;
  winsim::user::Exchange(&FocusState::focus, hWnd);
  if (hWnd) Deliver(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Find(old) ? old : nullptr), 0);
  return old;
}

WINSIM_API HWND WINAPI GetFocus(void) { return winsim::user::Read(&FocusState::focus); }

WINSIM_API HWND WINAPI GetActiveWindow(void) { return winsim::user::Read(&FocusState::active); }

WINSIM_API HWND WINAPI SetActiveWindow(HWND hWnd) {
  if (hWnd && !FindOrFail(hWnd)) return nullptr;
  // The slot changes before either message, so both handlers already see the new window in
  // GetActiveWindow.
  HWND old = winsim::user::Exchange(&FocusState::active, hWnd);
  if (old != hWnd) {
    if (old && Find(old)) Deliver(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
    if (hWnd) Deliver(hWnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

WINSIM_API HWND WINAPI GetForegroundWindow(void) { return GetActiveWindow(); }

WINSIM_API BOOL WINAPI SetForegroundWindow(HWND hWnd) {
  if (!FindOrFail(hWnd)) return FALSE;
  SetActiveWindow(hWnd);
  return TRUE;
}

WINSIM_API HWND WINAPI SetCapture(HWND hWnd) {
  if (hWnd && !FindOrFail(hWnd)) return nullptr;
  HWND old = winsim::user::Exchange(&FocusState::capture, hWnd);
  // A window that captures again while it has the capture is not told that it lost it.
  if (old && old != hWnd && Find(old)) Deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
  return old;
}

WINSIM_API HWND WINAPI GetCapture(void) { return winsim::user::Read(&FocusState::capture); }

WINSIM_API BOOL WINAPI ReleaseCapture(void) {
  HWND old = winsim::user::Exchange(&FocusState::capture, nullptr);
  if (old && Find(old)) Deliver(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}
