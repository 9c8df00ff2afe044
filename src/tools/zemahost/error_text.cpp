// Windows errors in words, as the system's message table gives them.
#include <string>

#include "commands.h"
#include "winsim/win32.h"

namespace zemahost {

std::string ErrorText(DWORD error) {
  std::string text = "error " + std::to_string(error);
  char16_t* message = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  if (length > 0 && message) {
    std::u16string words(message, length);
    // The table's texts end with a line break, which would split the message it is put into.
    while (!words.empty() && (words.back() == u'\n' || words.back() == u'\r' || words.back() == u' ')) words.pop_back();
    if (!words.empty()) text += ": " + Narrow(words);
  }
  if (message) LocalFree(message);
  return text;
}

}  // namespace zemahost
