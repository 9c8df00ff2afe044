// Test controls of the simulated Windows: a fresh machine per test, the test clock and
// injected failures of single calls.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "winsim/machine.h"
#include "winsim/types.h"

namespace winsim::testing {

// A fresh machine root in a temporary folder for the life of the object: created, made the
// machine of this process, and removed again (with every file the test left in it).
class WINSIM_API TestMachine {
 public:
  explicit TestMachine(const MachineProfile& profile = {});
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // Rewrites machine.ini and makes the process read it again.
  void SetProfile(const MachineProfile& profile);

 private:
  std::filesystem::path root_;
  std::string previous_root_;
  bool had_previous_root_ = false;
};

// The clock. Once frozen, GetTickCount answers the frozen value, Sleep and AdvanceClock move it,
// and the system time moves by the same amount from the time given to FreezeClock.
WINSIM_API void FreezeClock(DWORD tick_count, ULONGLONG system_time_100ns = 133000000000000000ULL);
WINSIM_API void AdvanceClock(DWORD milliseconds);
WINSIM_API void ThawClock();
WINSIM_API bool ClockFrozen();

// Injected failures: the next `times` calls of the named API (e.g. "CreateFileW",
// "WriteFile", "RegSetValueExW") after skipping `skip` successful ones fail with `error`.
WINSIM_API void InjectFault(std::string_view api, DWORD error, int times = 1, int skip = 0);
WINSIM_API void ClearFaults();

// Global, local and process-heap blocks allocated and not yet freed. The system's own record of
// the blocks keeps them reachable, so a leak sanitizer cannot see a block the driver lost; a test
// compares this count before and after instead.
WINSIM_API SIZE_T LiveMemoryBlocks();

}  // namespace winsim::testing
