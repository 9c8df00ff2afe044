// What the shell was asked to start or show: every ShellExecuteW, WinHelpW and HtmlHelpW call,
// recorded instead of run.
#pragma once

#include <string>
#include <vector>

#include "winsim/types.h"

namespace winsim::testing {

struct ShellRecord {
  std::u16string call;       // "ShellExecuteW", "WinHelpW" or "HtmlHelpW"
  HWND window = nullptr;
  std::u16string verb;       // ShellExecuteW
  std::u16string file;       // the program, document or help file
  std::u16string parameters;
  std::u16string directory;
  UINT command = 0;          // the help command, or the show command of ShellExecuteW
  ULONG_PTR data = 0;

  bool operator==(const ShellRecord&) const = default;
};

WINSIM_API std::vector<ShellRecord> ShellLog();
WINSIM_API void ResetShellLog();

}  // namespace winsim::testing
