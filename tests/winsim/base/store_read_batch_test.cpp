// Reads made in a batch (BeginStoreReadBatch) of an INI file the system keeps under its change
// watch: a write through the system, by this process or another, shows at the next read in the
// batch; a change made by other means shows when it was made before the batch began, once the
// batch started a program, and at the first read after the batch ended.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "../../child_process.h"
#include "winsim/process.h"
#include "winsim/store_changes.h"
#include "winsim/testing.h"
#include "winsim/testing_kernel.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;
using zema_test::InAnotherProcess;

constexpr const char16_t* kIni = u"C:\\Windows\\batched.ini";

UINT Read() { return GetPrivateProfileIntW(u"S", u"k", 0, kIni); }

bool WriteThroughTheSystem(int value) {
  const std::u16string text(1, static_cast<char16_t>(u'0' + value));
  return WritePrivateProfileStringW(u"S", u"k", text.c_str(), kIni) != FALSE;
}

// Long enough after a change for a read to keep what it parsed, and so to watch the file.
void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }

class StoreReadBatch : public ::testing::Test {
 protected:
  void TearDown() override {
    EndStoreReadBatch();
    winsim::testing::ClearTestPrograms();
  }

  void OnTheHost(int value) {
    std::ofstream(machine_.root() / "drive/c/Windows/batched.ini", std::ios::trunc) << "[S]\r\nk=" << value << "\r\n";
  }

  // Runs a program that changes the file by other means, and waits for it to end.
  bool RunProgramChanging(int value) {
    winsim::testing::RegisterTestProgram(u"edit.exe", [this, value](const std::u16string&) {
      OnTheHost(value);
      return DWORD{0};
    });
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    std::u16string line = u"edit.exe";
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      return false;
    const bool ended = WaitForSingleObject(info.hProcess, INFINITE) == WAIT_OBJECT_0;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return ended;
  }

  TestMachine machine_;
};

TEST_F(StoreReadBatch, ShowsEveryChangeItMustShow) {
  OnTheHost(1);
  Settle();
  const struct {
    const char* what;
    std::function<bool()> change;
    UINT expected;
  } steps[] = {
      {"kept before the batch", [] { return true; }, 1},
      {"changed by other means before the batch began",
       [this] {
         OnTheHost(2);
         Settle();
         BeginStoreReadBatch();
         return true;
       },
       2},
      {"written through the system by this process", [] { return WriteThroughTheSystem(3); }, 3},
      {"written through the system by another process",
       [] { return InAnotherProcess([] { return WriteThroughTheSystem(4); }); }, 4},
      {"changed by other means by a program the batch started",
       [this] {
         // A read first, so the batch holds a look that found the file as kept.
         return Read() == 4 && RunProgramChanging(5);
       },
       5},
      {"changed by other means after the batch ended",
       [this] {
         EndStoreReadBatch();
         OnTheHost(6);
         return true;
       },
       6},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(step.change()) << step.what;
    // The reads after the first find the file kept and watched, and take the batch's look.
    for (int read = 0; read < 3; ++read) {
      EXPECT_EQ(Read(), step.expected) << step.what << ", read " << read;
      Settle();
    }
  }
}

}  // namespace
