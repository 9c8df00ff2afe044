// Test controls and records of the kernel areas: the security a named object was created with,
// the test programs CreateProcessW may start, the processes it was asked to start, and what the
// process wrote to the debugger.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "winsim/types.h"

namespace winsim::testing {

// One entry of an access-control list, with its trustee as text ("S-1-5-32-544").
struct AceRecord {
  BYTE type = 0;
  BYTE flags = 0;
  DWORD mask = 0;
  std::string trustee;
  bool operator==(const AceRecord&) const = default;
};

struct ObjectSecurityRecord {
  bool descriptor_given = false;  // the creator passed a security descriptor
  bool dacl_present = false;
  bool null_dacl = false;         // present but null: everyone may do everything
  std::vector<AceRecord> aces;
};

// What the last creator of the named object (as named to CreateMutexW or CreateEventW) gave
// as its security; nothing when no object of that name was created in this process.
WINSIM_API std::optional<ObjectSecurityRecord> NamedObjectSecurity(std::u16string_view name);

// A program CreateProcessW runs in this process: it gets the command line and answers the exit
// code. It runs on a thread of its own, so the caller's waits behave as for a real process.
using TestProgram = std::function<DWORD(const std::u16string& command_line)>;

// `name` is a file name ("setup.exe") or a full Windows path; it matches the program that
// CreateProcessW names without regard to case, a file name matching in any folder.
WINSIM_API void RegisterTestProgram(std::u16string_view name, TestProgram program);
WINSIM_API void ClearTestPrograms();

struct ProcessLaunch {
  std::u16string application_name;
  std::u16string command_line;
  std::u16string current_directory;
  DWORD creation_flags = 0;
  DWORD startup_flags = 0;  // dwFlags of the start-up record
  WORD show_window = 0;     // wShowWindow, which counts only with STARTF_USESHOWWINDOW
  bool started = false;
  DWORD error = 0;  // why it did not start
};

WINSIM_API std::vector<ProcessLaunch> ProcessLaunches();
WINSIM_API void ClearProcessLaunches();

// The texts handed to OutputDebugStringW in this process, oldest first.
WINSIM_API std::vector<std::u16string> DebugOutput();
WINSIM_API void ClearDebugOutput();

}  // namespace winsim::testing
