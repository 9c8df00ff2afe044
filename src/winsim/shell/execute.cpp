// ShellExecuteW and the help calls: nothing is started on this machine; each call is recorded
// so that tests can see which program, document or help topic the user would have got.
#include <mutex>
#include <vector>

#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/shell.h"
#include "winsim/testing_shell.h"

namespace {

struct Log {
  std::mutex lock;
  std::vector<winsim::testing::ShellRecord> records;
  HWND help_window = nullptr;
};

Log& L() {
  static auto* log = new Log;
  return *log;
}

std::u16string TextOf(LPCWSTR text) { return std::u16string(winsim::internal::WideView(text)); }

void Record(winsim::testing::ShellRecord record) {
  auto& log = L();
  std::lock_guard guard(log.lock);
  log.records.push_back(std::move(record));
}

}  // namespace

WINSIM_API HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                          LPCWSTR lpDirectory, INT nShowCmd) {
  if (!lpFile || !*lpFile) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(SE_ERR_FNF));
  }
  Record({u"ShellExecuteW", hwnd, lpOperation ? TextOf(lpOperation) : u"open", TextOf(lpFile), TextOf(lpParameters),
          TextOf(lpDirectory), static_cast<UINT>(nShowCmd), 0});
  return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(42));
}

WINSIM_API BOOL WINAPI WinHelpW(HWND hWndMain, LPCWSTR lpszHelp, UINT uCommand, ULONG_PTR dwData) {
  Record({u"WinHelpW", hWndMain, {}, TextOf(lpszHelp), {}, {}, uCommand, dwData});
  return TRUE;
}

WINSIM_API HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  Record({u"HtmlHelpW", hwndCaller, {}, TextOf(pszFile), {}, {}, uCommand, dwData});
  if (uCommand == HH_CLOSE_ALL) return nullptr;
  // The help viewer is a hidden window of its own, made on first use.
  auto& log = L();
  std::lock_guard guard(log.lock);
  if (!IsWindow(log.help_window)) {
    log.help_window = CreateWindowExW(0, u"Static", u"HTML Help", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }
  return log.help_window;
}

namespace winsim::testing {

std::vector<ShellRecord> ShellLog() {
  auto& log = L();
  std::lock_guard guard(log.lock);
  return log.records;
}

void ResetShellLog() {
  auto& log = L();
  std::lock_guard guard(log.lock);
  log.records.clear();
}

}  // namespace winsim::testing
