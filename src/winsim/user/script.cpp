// The test script of the window manager: the message log and the actions that modal loops
// carry out when their queue is empty.
#include <deque>
#include <mutex>

#include "internal/clock.h"
#include "internal/unicode.h"
#include "user/clipboard.h"
#include "user/controls/controls.h"
#include "user/dialogs.h"
#include "user/script_log.h"
#include "user/system_log.h"
#include "winsim/testing.h"
#include "winsim/user_script.h"

namespace winsim::user {
namespace {

using testing::UiAction;

// Plays the part of a user for tests and keeps a log of window messages. One shared Script,
// guarded by its lock, holds the log, the waiting actions and the errors. Tests queue actions;
// RunNextScriptAction takes them one at a time and has Carry turn each into messages for a control
// of the given dialog, while TakeMenuAction hands out menu choices. An action that cannot be done
// adds an error line and the script goes on, so tests have to read UiScriptErrors.
struct Script {
  std::mutex lock;
  bool logging = false;
  std::vector<testing::MessageRecord> log;
  std::deque<UiAction> actions;
  std::vector<std::u16string> errors;
};

// Allocated once and never deleted, so messages recorded during program exit still find it.
Script& S() {
  static auto* script = new Script;
  return *script;
}

// Gives lines such as "control 1001: not found"; for a menu action the number is the command.
// Takes the script lock itself, so it must not be called with the lock held.
void Fail(const UiAction& action, std::u16string_view what) {
  std::u16string text = u"control ";
  for (char c : std::to_string(action.id)) text.push_back(static_cast<WCHAR>(c));
  text += u": ";
  text += what;
  auto& s = S();
  std::lock_guard guard(s.lock);
  s.errors.push_back(std::move(text));
}

bool IsClass(HWND hwnd, std::u16string_view name) {
  Window* w = Find(hwnd);
  return w && internal::EqualNoCase(w->window_class->name, name);
}

// Posted and not sent, so that the keys pass through the modal loop and its dialog handling. The
// key-up value carries a repeat count of 1 with the top two bits set, for a key that was down and
// is now released.
void PressKey(HWND target, UINT key) {
  PostMessageW(target, WM_KEYDOWN, key, 1);
  PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// The mouse messages a press of the button makes, with the key state each carries.
// The pointer arriving over a point of a control: the window is asked what lies there (screen
// coordinates), told to set its cursor, and gets the move.
LRESULT MoveOver(HWND control, POINT point) {
  POINT screen = point;
  ClientToScreen(control, &screen);
  SetCursorPos(screen.x, screen.y);
  const LRESULT hit = SendMessageW(control, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
  SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control), MAKELPARAM(hit, WM_MOUSEMOVE));
  // Press uses the hit code to tell a scroll bar from the client area.
  return hit;
}

void Press(HWND control, UINT down, POINT point) {
  LPARAM where = MAKELPARAM(point.x, point.y);
  const LRESULT hit = MoveOver(control, point);
  if (hit == HTVSCROLL && down == WM_LBUTTONDOWN) {
    // A press on the window's scroll bar is a non-client press, in screen coordinates.
    POINT screen = point;
    ClientToScreen(control, &screen);
    PostMessageW(control, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
    return;
  }
  if (down == WM_MOUSEMOVE) {
    PostMessageW(control, WM_MOUSEMOVE, 0, where);
    return;
  }
  // The held button is in the key state of the down message only; the move before it and the
  // release after it carry 0.
  bool right = down == WM_RBUTTONDOWN;
  WPARAM held = right ? MK_RBUTTON : MK_LBUTTON;
  UINT up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
  PostMessageW(control, WM_MOUSEMOVE, 0, where);
  // A double click arrives as move, down, up, double click, up, so the control sees a complete
  // first click before the second.
  if (down == WM_LBUTTONDBLCLK) {
    PostMessageW(control, WM_LBUTTONDOWN, held, where);
    PostMessageW(control, WM_LBUTTONUP, 0, where);
  }
  PostMessageW(control, down == WM_LBUTTONDBLCLK ? WM_LBUTTONDBLCLK : down, held, where);
  PostMessageW(control, up, 0, where);
}

void Carry(HWND modal, const UiAction& action) {
  using Kind = UiAction::Kind;
  // Kinds that name no control are dealt with first, because the lookup by id below would report
  // them as not found.
  if (action.kind == Kind::Call) {
    if (action.call) action.call(modal);
    return;
  }
  if (action.kind == Kind::Wait) {
    // Time passes: on a frozen clock it moves on at once, on the live one the script waits.
    internal::SleepMilliseconds(action.milliseconds);
    return;
  }
  if (action.kind == Kind::Key) {
    HWND focus = GetFocus();
    // The key goes to the focused window only if that is the dialog or lies inside it; otherwise
    // the dialog itself gets it.
    PressKey(focus && (focus == modal || IsChild(modal, focus)) ? focus : modal, static_cast<UINT>(action.index));
    return;
  }
  if (action.kind == Kind::Menu) {
    // An open menu takes its action through TakeMenuAction, so one that gets this far found no
    // menu waiting for it.
    Fail(action, u"no menu is open");
    return;
  }
  HWND control = FindControl(modal, action.id);
  if (!control) {
    Fail(action, u"not found");
    return;
  }
  // A user could not reach such a control, so the action fails here and no message is sent to it.
  if (!IsWindowEnabled(control) || !IsWindowVisible(control)) {
    Fail(action, u"disabled or hidden");
    return;
  }
  switch (action.kind) {
    case Kind::Click:
      if (!IsClass(control, u"Button")) {
        Fail(action, u"not a button");
        return;
      }
      SetFocus(control);
      SendMessageW(control, BM_CLICK, 0, 0);
      return;
    case Kind::Check: {
      // Clicking until the box shows the wanted state, as a person would.
      for (int clicks = 0; clicks < 3 && SendMessageW(control, BM_GETCHECK, 0, 0) != action.index; ++clicks) {
        SetFocus(control);
        SendMessageW(control, BM_CLICK, 0, 0);
      }
      if (SendMessageW(control, BM_GETCHECK, 0, 0) != action.index) Fail(action, u"cannot take that state");
      return;
    }
    case Kind::Type:
      SetFocus(control);
      // Selecting everything and sending a backspace empties the field first, so the typed text
      // replaces the old text.
      SendMessageW(control, EM_SETSEL, 0, -1);
      SendMessageW(control, WM_CHAR, VK_BACK, 1);
      for (WCHAR c : action.text) SendMessageW(control, WM_CHAR, c, 1);
      return;
    case Kind::Select:
      SetFocus(control);
      if (!SendMessageW(control, UserSelectMessage(), static_cast<WPARAM>(action.index), 0)) {
        Fail(action, u"no such item");
      }
      return;
    case Kind::Scroll:
      if (!SendMessageW(control, UserScrollMessage(), static_cast<WPARAM>(action.index), 0)) {
        Fail(action, u"does not scroll");
      }
      return;
    case Kind::Mouse: Press(control, static_cast<UINT>(action.index), action.point); return;
    default: return;
  }
}

}  // namespace

void RecordMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto& s = S();
  std::lock_guard guard(s.lock);
  if (!s.logging) return;
  // The notification header is read now, because it often lives on the sender's stack and may be
  // gone by the time a test looks at the record.
  const auto* header = msg == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lparam) : nullptr;
  s.log.push_back({hwnd, msg, wparam, lparam, header ? header->code : 0, header ? header->idFrom : 0});
}

bool RunNextScriptAction(HWND modal) {
  UiAction action;
  {
    // The lock is held only while the action is taken out. Carry may send messages that reach
    // RecordMessage, call Fail or run a callback that queues more actions, and each of these takes
    // the same lock, which is not recursive.
    auto& s = S();
    std::lock_guard guard(s.lock);
    if (s.actions.empty()) return false;
    action = std::move(s.actions.front());
    s.actions.pop_front();
  }
  Carry(modal, action);
  return true;
}

// Takes only a menu action at the very front; otherwise the queue and command stay as they are, so
// the order of the script is kept.
bool TakeMenuAction(int& command) {
  auto& s = S();
  std::lock_guard guard(s.lock);
  if (s.actions.empty() || s.actions.front().kind != UiAction::Kind::Menu) return false;
  command = s.actions.front().id;
  s.actions.pop_front();
  return true;
}

}  // namespace winsim::user

namespace winsim::testing {

void StartMessageLog() {
  auto& s = user::S();
  std::lock_guard guard(s.lock);
  s.logging = true;
  s.log.clear();
}

// Stops recording but keeps the records, so they can still be read; StartMessageLog clears them.
void StopMessageLog() {
  auto& s = user::S();
  std::lock_guard guard(s.lock);
  s.logging = false;
}

std::vector<MessageRecord> MessageLogRecords() {
  auto& s = user::S();
  std::lock_guard guard(s.lock);
  return s.log;
}

namespace ui {
// The builders share a few fields: index holds the item, key, scroll code, check state or mouse
// message, and id holds the command of a menu action.
UiAction Click(int id) { return UiAction{UiAction::Kind::Click, id, {}, 0, 0, {}}; }
UiAction Type(int id, std::u16string text) { return UiAction{UiAction::Kind::Type, id, std::move(text), 0, 0, {}}; }
UiAction Select(int id, int index) { return UiAction{UiAction::Kind::Select, id, {}, index, 0, {}}; }
UiAction Key(UINT virtual_key) { return UiAction{UiAction::Kind::Key, 0, {}, static_cast<int>(virtual_key), 0, {}}; }
UiAction Scroll(int id, int code) { return UiAction{UiAction::Kind::Scroll, id, {}, code, 0, {}}; }
UiAction Check(int id, UINT state) { return UiAction{UiAction::Kind::Check, id, {}, static_cast<int>(state), 0, {}}; }
UiAction Wait(DWORD milliseconds) { return UiAction{UiAction::Kind::Wait, 0, {}, 0, milliseconds, {}}; }
UiAction Call(std::function<void(HWND)> call) { return UiAction{UiAction::Kind::Call, 0, {}, 0, 0, std::move(call)}; }
UiAction Menu(int command) { return UiAction{UiAction::Kind::Menu, command, {}, 0, 0, {}}; }
UiAction Mouse(int id, UINT button_down_message, POINT point) {
  return UiAction{UiAction::Kind::Mouse, id, {}, static_cast<int>(button_down_message), 0, {}, point};
}
}  // namespace ui

// Adds behind the actions still waiting, so several calls make up one longer script.
void QueueUiActions(std::vector<UiAction> actions) {
  auto& s = user::S();
  std::lock_guard guard(s.lock);
  for (auto& a : actions) s.actions.push_back(std::move(a));
}

size_t PendingUiActions() {
  auto& s = user::S();
  std::lock_guard guard(s.lock);
  return s.actions.size();
}

// Returns a copy and clears nothing; errors add up until ResetUiScript.
std::vector<std::u16string> UiScriptErrors() {
  auto& s = user::S();
  std::lock_guard guard(s.lock);
  return s.errors;
}

std::vector<UINT> BeepLog() { return user::Beeps(); }

void ResetUiScript() {
  {
    auto& s = user::S();
    std::lock_guard guard(s.lock);
    s.logging = false;
    s.log.clear();
    s.actions.clear();
    s.errors.clear();
  }
  user::ResetSystemLog();
  user::ResetClipboard();
}

}  // namespace winsim::testing
