// Sending and posting messages, the per-thread queue and timers on the machine clock.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "internal/clock.h"
#include "internal/unicode.h"
#include "user/queue.h"
#include "user/window_store.h"
#include "winsim/dialog.h"
#include "winsim/errors.h"
#include "winsim/process.h"
#include "winsim/testing.h"

namespace winsim::user {
namespace {

// A repeating timer. `due` is an absolute tick count rather than a time left, and `thread` names
// the queue that gets the WM_TIMER: the window's own thread when there is a window, else the
// caller of SetTimer.
struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  ULONGLONG due;
  DWORD thread;
};

// What one thread has waiting. Quitting is a flag and a code instead of an entry in `posted`, so
// TakeMessage can hold it back until the posted messages it may return are gone.
struct ThreadQueue {
  std::deque<MSG> posted;
  bool quit = false;
  int quit_code = 0;
  LONG last_time = 0;
};

// State shared by all threads, guarded by `lock`. The mutex is not recursive: a function that
// takes it must not be called by one that holds it. `arrived` serves all the threads at once, so a
// woken thread checks its own queue again.
struct Queues {
  std::mutex lock;
  std::condition_variable arrived;
  std::map<DWORD, ThreadQueue> threads;
  std::vector<Timer> timers;
  UINT_PTR next_thread_timer = 0x7FFF;
  std::vector<std::u16string> registered;
};

// The object is made on first use and not deleted, so it can still be used while other statics are
// destroyed at exit.
Queues& Q() {
  static auto* queues = new Queues;
  return *queues;
}

// Both bounds 0 means no filter. With 0 and 5 the range is a real one, and message 6 fails it.
bool InRange(UINT msg, UINT low, UINT high) { return (low == 0 && high == 0) || (msg >= low && msg <= high); }

// A null filter takes everything, -1 takes just messages without a window, and a window takes its
// own messages and those of its descendants.
bool WindowMatches(HWND msg_hwnd, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return msg_hwnd == nullptr;
  return msg_hwnd == filter || IsChild(filter, msg_hwnd);
}

// Stamps the message with the machine clock and the cursor position at this moment. Callers may
// hold the queue lock here, so nothing it calls may take that lock.
MSG Make(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = static_cast<DWORD>(internal::TickCount64());
  GetCursorPos(&msg.pt);
  return msg;
}

// A child counts as visible when it and its ancestors up to the first window without WS_CHILD have
// WS_VISIBLE. The walk stops there, so an owner's visibility plays no part.
bool Visible(HWND hwnd) {
  for (Window* w = Find(hwnd); w; w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr) {
    if (!(w->style & WS_VISIBLE)) return false;
  }
  return true;
}

// A window of the thread that needs painting, parents before children.
HWND PaintCandidate(DWORD thread, HWND filter) {
  for (HWND h : AllWindows()) {
    Window* w = Find(h);
    if (w && w->thread == thread && w->has_update && WindowMatches(h, filter) && Visible(h)) return h;
  }
  return nullptr;
}

// Builds WM_TIMER on demand from the first matching timer in list order, not the one longest due.
// It takes the queue lock itself, so the caller must have released it.
bool DueTimer(DWORD thread, HWND filter, UINT low, UINT high, bool remove, MSG& msg) {
  if (!InRange(WM_TIMER, low, high)) return false;
  auto& q = Q();
  std::lock_guard guard(q.lock);
  ULONGLONG now = internal::TickCount64();
  for (Timer& t : q.timers) {
    if (t.thread != thread || t.due > now || !WindowMatches(t.hwnd, filter)) continue;
    msg = Make(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
    // The next period counts from now, so missed periods are not made up: with a period of 100 due
    // at 1000 and taken at 1350, the next is due at 1450. A peek without removal leaves the timer
    // due.
    if (remove) t.due = now + t.elapse;
    return true;
  }
  return false;
}

}  // namespace

// Looks in a fixed order: posted messages, quit, painting, timers. A message posted after
// PostQuitMessage is thus still returned before WM_QUIT, and timers wait until there is nothing to
// paint.
bool TakeMessage(MSG& msg, HWND filter, UINT low, UINT high, bool remove) {
  DWORD thread = GetCurrentThreadId();
  auto& q = Q();
  {
    std::lock_guard guard(q.lock);
    ThreadQueue& tq = q.threads[thread];
    for (auto it = tq.posted.begin(); it != tq.posted.end(); ++it) {
      if (WindowMatches(it->hwnd, filter) && InRange(it->message, low, high)) {
        msg = *it;
        if (remove) tq.posted.erase(it);
        // The time comes from the copy in `msg`, as the erase has made `it` invalid.
        tq.last_time = static_cast<LONG>(msg.time);
        return true;
      }
    }
    // Only the message range can hold back WM_QUIT; the window filter is not asked.
    if (tq.quit && InRange(WM_QUIT, low, high)) {
      msg = Make(nullptr, WM_QUIT, static_cast<WPARAM>(tq.quit_code), 0);
      if (remove) tq.quit = false;
      return true;
    }
  }
  // The lock is released by now, which DueTimer below depends on. WM_PAINT is made from the
  // window's update state and not removed here: it comes back until something clears has_update.
  if (InRange(WM_PAINT, low, high)) {
    if (HWND h = PaintCandidate(thread, filter)) {
      msg = Make(h, WM_PAINT, 0, 0);
      return true;
    }
  }
  return DueTimer(thread, filter, low, high, remove, msg);
}

// Handles one message without waiting. False means either that nothing was there or that WM_QUIT
// came up, so a modal loop has to tell the two apart by other means.
bool PumpOne(HWND modal) {
  MSG msg;
  if (!TakeMessage(msg, nullptr, 0, 0, true)) return false;
  if (msg.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(msg.wParam));  // left for the outer loop, as the system does
    return false;
  }
  // The modal dialog sees the message first, and one it has handled must not be translated or
  // dispatched again.
  if (!modal || !IsDialogMessageW(modal, &msg)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

// Drops the window's messages from the queues of all threads, and its timers, so that a later
// window given the same handle does not receive them.
void ForgetWindowQueueState(HWND hwnd) {
  auto& q = Q();
  std::lock_guard guard(q.lock);
  for (auto& [thread, tq] : q.threads) {
    tq.posted.erase(std::remove_if(tq.posted.begin(), tq.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                    tq.posted.end());
  }
  q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 q.timers.end());
}

// The earliest due time of the thread's timers; 0 when it has none.
ULONGLONG NextTimerDue(DWORD thread) {
  auto& q = Q();
  std::lock_guard guard(q.lock);
  ULONGLONG next = 0;
  for (const Timer& t : q.timers) {
    if (t.thread == thread && (next == 0 || t.due < next)) next = t.due;
  }
  return next;
}

// Waits for something to arrive for the thread. On the frozen test clock waiting for a timer
// means the clock moves to it, as Sleep moves it.
void WaitForInput() {
  DWORD thread = GetCurrentThreadId();
  // Called before the lock is taken below, because NextTimerDue locks it too.
  ULONGLONG due = NextTimerDue(thread);
  if (due && testing::ClockFrozen()) {
    ULONGLONG now = internal::TickCount64();
    if (due > now) testing::AdvanceClock(static_cast<DWORD>(due - now));
    return;
  }
  auto& q = Q();
  std::unique_lock guard(q.lock);
  // Runs with the lock held, as the condition variable calls it. Timers are not part of it; they
  // are covered by the time limit of the wait.
  auto has_posted = [&] {
    ThreadQueue& tq = q.threads[thread];
    return !tq.posted.empty() || tq.quit;
  };
  if (due) {
    ULONGLONG now = internal::TickCount64();
    // A timer due at 1500 when the clock says 1200 gives a wait of at most 300 ms; one already due
    // gives 0, since the unsigned difference would wrap. Running out of time is no error:
    // GetMessageW simply looks again.
    q.arrived.wait_for(guard, std::chrono::milliseconds(due > now ? due - now : 0), has_posted);
  } else {
    q.arrived.wait(guard, has_posted);
  }
}

}  // namespace winsim::user

using winsim::user::Deliver;
using winsim::user::Find;
using winsim::user::FindOrFail;
using winsim::user::Q;
using winsim::user::Window;

WINSIM_API LRESULT WINAPI SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!FindOrFail(hWnd)) return 0;
  return Deliver(hWnd, Msg, wParam, lParam);
}

// The message goes to the queue of the thread that owns the window, or to the caller's own when
// hWnd is null.
WINSIM_API BOOL WINAPI PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  DWORD thread = GetCurrentThreadId();
  if (hWnd) {
    Window* w = FindOrFail(hWnd);
    if (!w) return FALSE;
    thread = w->thread;
  }
  auto& q = Q();
  {
    std::lock_guard guard(q.lock);
    q.threads[thread].posted.push_back(winsim::user::Make(hWnd, Msg, wParam, lParam));
  }
  // Notifies all, since waking a single waiter could pick a thread whose queue is still empty.
  q.arrived.notify_all();
  return TRUE;
}

WINSIM_API BOOL WINAPI PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam) {
  auto& q = Q();
  {
    std::lock_guard guard(q.lock);
    q.threads[idThread].posted.push_back(winsim::user::Make(nullptr, Msg, wParam, lParam));
  }
  q.arrived.notify_all();
  return TRUE;
}

WINSIM_API void WINAPI PostQuitMessage(int nExitCode) {
  auto& q = Q();
  {
    std::lock_guard guard(q.lock);
    auto& tq = q.threads[GetCurrentThreadId()];
    tq.quit = true;
    tq.quit_code = nExitCode;
  }
  q.arrived.notify_all();
}

WINSIM_API BOOL WINAPI PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  return winsim::user::TakeMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0) ? TRUE
                                                                                                               : FALSE;
}

// Gives -1 for a null lpMsg or an unknown window, 0 for WM_QUIT and 1 otherwise. A return from
// WaitForInput does not promise a message, hence the loop.
WINSIM_API BOOL WINAPI GetMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg || (hWnd && hWnd != reinterpret_cast<HWND>(-1) && !FindOrFail(hWnd))) return -1;
  while (!winsim::user::TakeMessage(*lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) winsim::user::WaitForInput();
  return lpMsg->message == WM_QUIT ? FALSE : TRUE;
}

// Peeks without removing, so the message is still there for the next GetMessageW or PeekMessageW.
WINSIM_API BOOL WINAPI WaitMessage(void) {
  MSG msg;
  if (!winsim::user::TakeMessage(msg, nullptr, 0, 0, false)) winsim::user::WaitForInput();
  return TRUE;
}

WINSIM_API BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
  WPARAM key = lpMsg->wParam;
  if (key == VK_F1 && lpMsg->message == WM_KEYDOWN) {
    // F1 asks for help: the window with the focus gets WM_KEYF1, which becomes WM_HELP.
    return PostMessageW(lpMsg->hwnd, 0x004D, 0, 0);
  }
  WCHAR ch = 0;
  // Key codes of letters equal the capital letters, so 'A' (0x41) becomes 'a' (0x61). Shift and
  // Caps Lock are not looked at. Keys outside this chain leave `ch` 0, and no character is posted.
  if (key >= 'A' && key <= 'Z') ch = static_cast<WCHAR>(key - 'A' + 'a');
  else if ((key >= '0' && key <= '9') || key == VK_SPACE) ch = static_cast<WCHAR>(key);
  else if (key == VK_RETURN) ch = u'\r';
  else if (key == VK_BACK) ch = 8;
  else if (key == VK_ESCAPE) ch = 27;
  else if (key == VK_TAB) ch = u'\t';
  if (!ch) return FALSE;
  UINT msg = lpMsg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  return PostMessageW(lpMsg->hwnd, msg, ch, lpMsg->lParam);
}

WINSIM_API LRESULT WINAPI DispatchMessageW(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  // A timer with a callback carries it in lParam, as DueTimer put it there; the window procedure
  // does not see that message.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
    return 0;
  }
  if (!lpMsg->hwnd || !Find(lpMsg->hwnd)) return 0;
  LRESULT result = Deliver(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
  // A window procedure that leaves its update region in place would be asked to paint
  // forever; the region is taken as painted once WM_PAINT was handled.
  if (lpMsg->message == WM_PAINT) {
    // The window is looked up again because its procedure may have destroyed it.
    if (Window* w = Find(lpMsg->hwnd)) w->has_update = false;
  }
  return result;
}

WINSIM_API LONG WINAPI GetMessageTime(void) {
  auto& q = Q();
  std::lock_guard guard(q.lock);
  return q.threads[GetCurrentThreadId()].last_time;
}

// The number is 0xC000 plus the position in `registered`: the first name gets 0xC000, the third
// 0xC002. Entries must keep their order, or numbers already handed out would change meaning. Names
// differing only in case share one.
WINSIM_API UINT WINAPI RegisterWindowMessageW(LPCWSTR lpString) {
  if (!lpString || !*lpString) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& q = Q();
  std::lock_guard guard(q.lock);
  auto name = winsim::internal::WideView(lpString);
  for (size_t i = 0; i < q.registered.size(); ++i) {
    if (winsim::internal::EqualNoCase(q.registered[i], name)) return static_cast<UINT>(0xC000 + i);
  }
  q.registered.emplace_back(name);
  return static_cast<UINT>(0xC000 + q.registered.size() - 1);
}

WINSIM_API UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  DWORD thread = GetCurrentThreadId();
  if (hWnd) {
    Window* w = FindOrFail(hWnd);
    if (!w) return 0;
    thread = w->thread;
  }
  // A period of 0 becomes 10 ms, which keeps a timer from being due again at once.
  uElapse = std::clamp<UINT>(uElapse, 10, 0x7FFFFFFF);
  auto& q = Q();
  std::lock_guard guard(q.lock);
  ULONGLONG due = winsim::internal::TickCount64() + uElapse;
  // Without a window the id given counts only if such a timer exists, which is then replaced;
  // otherwise a new id is handed out, starting at 0x7FFF.
  if (!hWnd) {
    auto it = std::find_if(q.timers.begin(), q.timers.end(),
                           [&](const auto& t) { return !t.hwnd && nIDEvent && t.id == nIDEvent; });
    if (it == q.timers.end()) {
      nIDEvent = q.next_thread_timer++;
      q.timers.push_back({nullptr, nIDEvent, uElapse, lpTimerFunc, due, thread});
    } else {
      *it = {nullptr, nIDEvent, uElapse, lpTimerFunc, due, thread};
    }
    return nIDEvent;
  }
  for (auto& t : q.timers) {
    if (t.hwnd == hWnd && t.id == nIDEvent) {
      // Setting an existing id again replaces the timer and starts its period anew, so one window
      // has no two timers of the same id.
      t = {hWnd, nIDEvent, uElapse, lpTimerFunc, due, thread};
      return nIDEvent ? nIDEvent : 1;
    }
  }
  q.timers.push_back({hWnd, nIDEvent, uElapse, lpTimerFunc, due, thread});
  return nIDEvent ? nIDEvent : 1;
}

WINSIM_API BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  auto& q = Q();
  std::lock_guard guard(q.lock);
  auto it = std::find_if(q.timers.begin(), q.timers.end(),
                         [&](const auto& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (it == q.timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  q.timers.erase(it);
  // A WM_TIMER already posted for it stays out: timers are never posted ahead of time here.
  return TRUE;
}
