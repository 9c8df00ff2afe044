// Processes: registered test programs run on their own thread and are waited on like real ones;
// a real program is started from its full Windows path with its arguments as a list.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "winsim/testing.h"
#include "winsim/testing_kernel.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;

class Processes : public ::testing::Test {
 protected:
  // Registered programs hold references to locals of the test body, and the launch list would
  // carry over into the next test's counts. Both are cleared here, before machine_ is destroyed.
  ~Processes() override {
    winsim::testing::ClearTestPrograms();
    winsim::testing::ClearProcessLaunches();
  }

  // Starts `command_line`; the PROCESS_INFORMATION, or one with null handles on failure.
  PROCESS_INFORMATION Start(const char16_t* application, std::u16string command_line,
                            const char16_t* directory = nullptr) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it needs a writable buffer. That is why
    // the string is taken by value. An empty one is passed as null.
    if (!CreateProcessW(application, command_line.empty() ? nullptr : command_line.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW, nullptr, directory, &startup, &info))
      return PROCESS_INFORMATION{};
    return info;
  }

  TestMachine machine_;
};

TEST_F(Processes, ATestProgramRunsUntilItReturnsItsExitCode) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::u16string seen;
  // The program is registered by its bare file name and started through a quoted full path with
  // other letter case, so the match ignores both directory and case. The lambda refers to go and
  // seen, which must outlive it.
  winsim::testing::RegisterTestProgram(u"setup.exe", [&](const std::u16string& command_line) {
    seen = command_line;
    // The program blocks here until the test sets the event, so the STILL_ACTIVE and timeout
    // checks cannot race with its end.
    WaitForSingleObject(go, INFINITE);
    return DWORD{7};
  });
  PROCESS_INFORMATION info = Start(nullptr, u"\"C:\\Program Files\\Setup.EXE\" /quiet");
  ASSERT_NE(info.hProcess, nullptr);
  EXPECT_NE(info.hThread, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(info.hThread, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 7u);
  // The program's thread wrote seen, so it is read only after the wait on the process. The whole
  // command line arrives, quoted path included.
  EXPECT_EQ(seen, u"\"C:\\Program Files\\Setup.EXE\" /quiet");

  auto launches = winsim::testing::ProcessLaunches();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_TRUE(launches[0].started);
  EXPECT_EQ(launches[0].creation_flags, static_cast<DWORD>(CREATE_NO_WINDOW));
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  CloseHandle(go);
}

TEST_F(Processes, UnknownProgramsAreNotSearchedFor) {
  for (const char16_t* line : {u"tool.exe /x", u"C:\\Tools\\missing.exe"}) {
    // The label on a failure is the first four characters narrowed, "tool" or "C:\T".
    EXPECT_EQ(Start(nullptr, line).hProcess, nullptr) << std::string(line, line + 4);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  auto launches = winsim::testing::ProcessLaunches();
  // Failed starts are recorded as well, in call order, with started left false.
  ASSERT_EQ(launches.size(), 2u);
  EXPECT_FALSE(launches[1].started);
  EXPECT_EQ(launches[1].command_line, u"C:\\Tools\\missing.exe");
}

TEST_F(Processes, AHostProgramGetsEachArgumentAsTheSystemSplitsIt) {
  // The program writes its arguments, one a line, to a file in its current directory.
  auto tools = machine_.root() / "drive/c/Tools";
  std::filesystem::create_directories(tools);
  std::filesystem::create_directories(machine_.root() / "drive/c/Work");
  {
    // The inner scope closes the stream, so the script is complete on disk before it is started.
    std::ofstream script(tools / "args.exe");
    // The quoted "$@" keeps each argument whole, and printf repeats its format for each one,
    // giving one line per argument.
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > out.txt\nexit 3\n";
  }
  // A newly written file has no execute permission, and the host will not start it without one.
  std::filesystem::permissions(tools / "args.exe", std::filesystem::perms::owner_all);

  // The argument a\"b becomes a"b, since an escaped quote is literal. In c\\\\"d e" the four
  // backslashes before a quote become two and the quote opens a quoted part, giving c\\d e. The
  // leading args.exe is the program name and is not among the written arguments.
  PROCESS_INFORMATION info = Start(u"C:\\Tools\\args.exe", u"args.exe one \"two words\" a\\\"b c\\\\\\\\\"d e\"",
                                   u"C:\\Work");
  ASSERT_NE(info.hProcess, nullptr) << GetLastError();
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 3u);
  // The script names out.txt without a directory, so finding it in Work shows that the requested
  // current directory was used.
  std::ifstream out(machine_.root() / "drive/c/Work/out.txt");
  std::stringstream text;
  text << out.rdbuf();
  EXPECT_EQ(text.str(), "one\ntwo words\na\"b\nc\\\\d e\n");
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

TEST(Process, PseudoHandlesNameTheCaller) {
  EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)));
  EXPECT_EQ(GetCurrentThread(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)));
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  // Closing a pseudo handle succeeds and does nothing, so both remain usable afterwards.
  EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
  EXPECT_TRUE(CloseHandle(GetCurrentThread()));
  // It starts as the main thread's own id, so the last check passes only if the new thread has
  // stored a different one.
  DWORD other = GetCurrentThreadId();
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, GetCurrentThreadId());
}

}  // namespace
