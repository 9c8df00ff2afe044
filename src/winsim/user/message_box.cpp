// Message boxes without a screen: the user's answer comes from the test script, else the box's
// default button, and every box is logged for tests to read.
#include <deque>
#include <mutex>

#include "internal/codepage.h"
#include "internal/faults.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/user.h"
#include "winsim/user_script.h"
#include "user/queue.h"
#include "user/script_log.h"

namespace {

// Answers message boxes from a queue and records them. The three entry points turn their text into
// UTF-16 and call Show, which picks the buttons, takes the next queued answer, settles on a button
// and logs the box. Tests fill the queue beforehand and read the log afterwards; both live in one
// shared object guarded by its lock.
struct UserScript {
  std::mutex lock;
  std::deque<int> answers;
  std::vector<winsim::testing::MessageBoxRecord> log;
};

UserScript& Script() {
  // Not destroyed at exit, so a box shown by a late destructor still finds it.
  static auto* script = new UserScript;
  return *script;
}

// The buttons of each box type, left to right; empty for a type that does not exist.
std::vector<int> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {};
  }
}

// The default button per MB_DEFBUTTONn; one past the buttons (the Help button, or none)
// leaves the first button as the one Enter answers with.
int DefaultAnswer(const std::vector<int>& buttons, UINT type) {
  // MB_YESNO with MB_DEFBUTTON2 gives index 1, IDNO; MB_DEFBUTTON4 gives 3, past the end, so
  // IDYES.
  size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int Answer(const std::vector<int>& buttons, UINT type, int scripted) {
  // A queued answer counts only if the box has that button.
  for (int button : buttons) {
    if (button == scripted) return scripted;
  }
  // Closing a box that has just an OK button reports IDOK.
  if (scripted == IDCANCEL && (type & MB_TYPEMASK) == MB_OK) return IDOK;
  return DefaultAnswer(buttons, type);
}

int Show(HWND owner, std::u16string text, const WCHAR* caption, UINT type, WORD language) {
  std::vector<int> buttons = Buttons(type);
  // Returns before the queue is touched, so no answer is used up and nothing is logged. It also
  // ensures DefaultAnswer gets at least one button.
  if (buttons.empty()) {
    SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  winsim::testing::MessageBoxRecord record;
  record.owner = owner;
  record.text = std::move(text);
  record.caption = caption ? std::u16string(winsim::internal::WideView(caption)) : u"Error";
  record.flags = type;
  record.language = language;
  auto& script = Script();
  // Held from taking the answer to logging, so boxes from several threads are logged in the order
  // they took answers.
  std::lock_guard guard(script.lock);
  if (!script.answers.empty()) {
    record.scripted = script.answers.front();
    script.answers.pop_front();
  }
  record.answer = Answer(buttons, type, record.scripted);
  script.log.push_back(record);
  return record.answer;
}

}  // namespace

WINSIM_API int WINAPI MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD wLanguageId) {
  // An injected failure returns 0 without using an answer or logging the box.
  if (winsim::internal::FailNow("MessageBoxExW")) return 0;
  return Show(hWnd, std::u16string(winsim::internal::WideView(lpText)), lpCaption, uType, wLanguageId);
}

WINSIM_API int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  if (winsim::internal::FailNow("MessageBoxW")) return 0;
  return Show(hWnd, std::u16string(winsim::internal::WideView(lpText)), lpCaption, uType, 0);
}

WINSIM_API int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  if (winsim::internal::FailNow("MessageBoxA")) return 0;
  // Named so that the pointer passed on lives through the call. A null caption stays null, which
  // lets Show fill in its own title.
  std::u16string caption = lpCaption ? winsim::internal::AnsiToWide(lpCaption) : u"";
  return Show(hWnd, lpText ? winsim::internal::AnsiToWide(lpText) : u"", lpCaption ? caption.c_str() : nullptr, uType, 0);
}

namespace winsim::testing {

void QueueMessageBoxAnswers(std::initializer_list<int> answers) {
  auto& script = Script();
  std::lock_guard guard(script.lock);
  // Added behind answers still waiting, and taken from the front.
  script.answers.insert(script.answers.end(), answers.begin(), answers.end());
}

std::vector<MessageBoxRecord> MessageBoxLog() {
  auto& script = Script();
  std::lock_guard guard(script.lock);
  return script.log;
}

void SetActiveWindowForTest(HWND window) { winsim::user::SetActiveForTest(window); }

void ResetUserScript() {
  auto& script = Script();
  // The lock is still held during the two calls below, so they must not come back for it:
  // std::mutex is not recursive.
  std::lock_guard guard(script.lock);
  script.answers.clear();
  script.log.clear();
  winsim::user::SetActiveForTest(nullptr);
  ResetUiScript();
}

}  // namespace winsim::testing
