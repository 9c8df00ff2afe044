// The machine root, its profile, the kernel handle table and the test controls.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "internal/clock.h"
#include "internal/faults.h"
#include "internal/handles.h"
#include "internal/paths.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::MachineProfile;
using winsim::testing::TestMachine;

// Exercises the simulated machine's base services, partly through Win32 calls and partly through
// the internal functions. Tests that need files on the host, injected faults or a frozen clock
// make a TestMachine first, and its scope bounds the life of the root directory. The last error,
// handle and full path tests run without one. The path cases share the current directory, so each
// sets it before resolving and puts it back afterwards.
TEST(Machine, FixtureMakesAndRemovesAFreshRoot) {
  // Declared outside the block so that the path outlives the machine and can be looked up once the
  // destructor has run.
  std::filesystem::path root;
  {
    TestMachine machine;
    root = machine.root();
    EXPECT_EQ(winsim::MachineRoot(), root);
    EXPECT_TRUE(std::filesystem::is_directory(root / "drive/c/Windows/System32/spool/drivers/x64/3"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "registry"));
    EXPECT_EQ(winsim::CurrentProfile(), MachineProfile{});
  }
  EXPECT_FALSE(std::filesystem::exists(root));
}

// The profile is compared twice, as the live one and as parsed again from the file the fixture
// wrote, so a field lost in either writing or reading shows up.
TEST(Machine, ProfileRoundTripsThroughMachineIni) {
  MachineProfile japanese;
  japanese.ansi_code_page = 932;
  japanese.locale = 0x0411;
  japanese.ui_language = 0x0411;
  japanese.country = 81;
  japanese.administrator = false;
  japanese.terminal_server = true;
  japanese.major_version = 6;
  japanese.minor_version = 1;
  japanese.build_number = 7601;
  japanese.csd_version = u"Service Pack 1";
  japanese.service_pack_major = 1;
  japanese.product_type = VER_NT_SERVER;
  // The bias is what is added to local time to get UTC, so a zone nine hours ahead has -(9 * 60) =
  // -540.
  japanese.utc_bias_minutes = -540;
  TestMachine machine(japanese);
  EXPECT_EQ(winsim::CurrentProfile(), japanese);
  EXPECT_EQ(winsim::ReadMachineProfile(machine.root() / "machine.ini"), japanese);
}

// One bad line must not spoil the others: the unreadable code page and the empty user name fall
// back, while the administrator line after them, under another section, still counts.
TEST(Machine, UnreadableValuesKeepTheirDefaults) {
  TestMachine machine;
  std::ofstream(machine.root() / "machine.ini") << "[machine]\nansi_code_page=abc\nuser=\n[user]\nadministrator=0\n";
  // The test parses the rewritten file and installs the result itself, so the checks do not depend
  // on the machine noticing the edit.
  machine.SetProfile(winsim::ReadMachineProfile(machine.root() / "machine.ini"));
  EXPECT_EQ(winsim::CurrentProfile().ansi_code_page, 1252u);
  EXPECT_EQ(winsim::CurrentProfile().user_name, MachineProfile{}.user_name);
  EXPECT_FALSE(winsim::CurrentProfile().administrator);
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Starts at a value other than ERROR_SUCCESS, so the check below also proves that the thread
  // stored its answer.
  DWORD other = 1;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(Handles, CloseHandleRefusesAHandleTwice) {
  struct Dummy : winsim::internal::KernelObject {
    winsim::internal::ObjectKind Kind() const override { return winsim::internal::ObjectKind::Other; }
  };
  HANDLE h = winsim::internal::InsertHandle(std::make_shared<Dummy>());
  ASSERT_NE(h, nullptr);
  // Win32 calls report failure with either null or INVALID_HANDLE_VALUE, depending on the call, so
  // a real handle may be neither.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Handles held long beside many opened and closed after them (a process's settings mutex beside
// its files) share the table's slots: each open handle keeps answering with its own object
// whatever is closed around it, and a closed one never answers again.
TEST(Handles, EachOpenHandleKeepsItsObjectWhateverIsClosedAroundIt) {
  // The number tells objects of one type apart, so a lookup that lands on a neighbour's slot is
  // caught, not just one that finds nothing.
  struct Numbered : winsim::internal::KernelObject {
    explicit Numbered(int n) : number(n) {}
    winsim::internal::ObjectKind Kind() const override { return winsim::internal::ObjectKind::Other; }
    int number;
  };
  std::vector<std::pair<HANDLE, int>> open, closed;
  auto insert = [&](int n) { open.emplace_back(winsim::internal::InsertHandle(std::make_shared<Numbered>(n)), n); };
  for (int n = 0; n < 3; ++n) insert(n);  // held throughout
  // A fixed seed gives the same order of opens and closes in every run, so a failure can be
  // repeated.
  unsigned mix = 12345;
  for (int n = 3; n < 3000; ++n) {
    insert(n);
    mix = mix * 1103515245u + 12345u;
    // Close a handle picked at random among the later ones, sometimes two, so runs of used slots
    // form, wrap round and break up in every order.
    for (int k = 0; k < static_cast<int>(mix >> 30) % 3 && open.size() > 3; ++k) {
      // This step also changes the loop's bound, which is computed again from mix before each
      // pass. The top two bits give 0 to 3, and % 3 turns these into 0, 1, 2 and 0, so one round
      // closes two handles at most.
      mix = mix * 1103515245u + 12345u;
      // Indexes 0 to 2 are the handles held throughout and are never picked: with 10 open, the
      // result lies in 3 to 9. The loop condition keeps the divisor above zero. The shift drops
      // the low bits, which repeat after short periods in a generator of this kind.
      const size_t at = 3 + (mix >> 8) % (open.size() - 3);
      ASSERT_TRUE(CloseHandle(open[at].first));
      closed.push_back(open[at]);
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  for (const auto& [handle, n] : open) {
    auto object = winsim::internal::LookupHandleAs<Numbered>(handle);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->number, n);
  }
  // Thousands of inserts came after the early closes, so this also demands that a reused slot
  // gives out a different handle value.
  for (const auto& [handle, n] : closed) EXPECT_EQ(winsim::internal::LookupHandle(handle), nullptr) << n;
  for (const auto& [handle, n] : open) EXPECT_TRUE(CloseHandle(handle)) << n;
  for (const auto& [handle, n] : open) EXPECT_FALSE(CloseHandle(handle)) << n;
}

TEST(Faults, FailTheNamedCallAfterSkippingSome) {
  TestMachine machine;
  // Here 2 is the number of calls to fail and 1 the number to let through first: WriteFile call 1
  // passes, calls 2 and 3 fail, and call 4 passes again. Calls under another name, such as
  // ReadFile below, do not use up the skip.
  winsim::testing::InjectFault("WriteFile", ERROR_DISK_FULL, 2, 1);
  EXPECT_FALSE(winsim::internal::FailNow("ReadFile"));
  EXPECT_FALSE(winsim::internal::FailNow("WriteFile"));  // skipped
  EXPECT_TRUE(winsim::internal::FailNow("WriteFile"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_TRUE(winsim::internal::FailNow("WriteFile"));
  EXPECT_FALSE(winsim::internal::FailNow("WriteFile"));
}

TEST(Clock, FrozenClockMovesOnlyWhenTold) {
  TestMachine machine;
  // The tick count starts 16 below 2^32, so the sleep of 32 ms has to carry into the upper half:
  // 0xFFFFFFF0 + 0x20 = 0x100000010. A count cut to 32 bits would give 0x10.
  winsim::testing::FreezeClock(0xFFFFFFF0u, 1000);
  EXPECT_EQ(winsim::internal::TickCount64(), 0xFFFFFFF0u);
  winsim::internal::SleepMilliseconds(0x20);
  EXPECT_EQ(winsim::internal::TickCount64(), 0x100000010ull);
  // The same sleep moves the system time, which counts 100 ns units, 10000 to the millisecond:
  // 1000 + 32 * 10000 = 321000.
  EXPECT_EQ(winsim::internal::SystemTime100ns(), 1000u + 0x20u * 10000u);
}

// An error of 0 means the path resolves. The full text is compared only in that case, so the
// failing rows leave it empty.
struct PathCase {
  const char16_t* input;
  const char16_t* full;
  DWORD error;
};

class FullPath : public ::testing::TestWithParam<PathCase> {};

// Relative rows are resolved against C:\Work\Sub, which is set without making any folder. The
// checks are expectations, not assertions, so a mismatch still reaches the reset at the end.
TEST_P(FullPath, MatchesWindows) {
  winsim::internal::SetCurrentDirectoryPath(u"C:\\Work\\Sub");
  std::u16string full;
  EXPECT_EQ(winsim::internal::FullWindowsPath(GetParam().input, full), GetParam().error);
  if (!GetParam().error) {
    EXPECT_EQ(full, GetParam().full);
  }
  winsim::internal::SetCurrentDirectoryPath(u"C:\\");
}

// A drive without a slash uses the current directory only when it is on that drive, so C:rel lands
// in C:\Work\Sub but D:rel in D:\. Steps up stop at the root, dots and spaces at the end of a
// component are dropped, and a final separator is kept. The drive letter is made upper case while
// the other names keep their spelling.
INSTANTIATE_TEST_SUITE_P(Paths, FullPath,
                         ::testing::Values(PathCase{u"C:\\Windows\\System32", u"C:\\Windows\\System32", 0},
                                           PathCase{u"c:/windows//temp/", u"C:\\windows\\temp\\", 0},
                                           PathCase{u"name.ini", u"C:\\Work\\Sub\\name.ini", 0},
                                           PathCase{u"..\\x", u"C:\\Work\\x", 0},
                                           PathCase{u"\\root.txt", u"C:\\root.txt", 0},
                                           PathCase{u"C:rel", u"C:\\Work\\Sub\\rel", 0},
                                           PathCase{u"D:rel", u"D:\\rel", 0},
                                           PathCase{u"C:\\a\\..\\..\\..\\b", u"C:\\b", 0},
                                           PathCase{u"C:\\dir. .\\file.txt..", u"C:\\dir\\file.txt", 0},
                                           // Long paths whose one change lies at any place of
                                           // them: early, across a group of eight, late, last.
                                           PathCase{u"C:\\abcdef.\\ghijklmnop\\q", u"C:\\abcdef\\ghijklmnop\\q", 0},
                                           PathCase{u"C:\\abcdefg.\\hijklmnop\\q", u"C:\\abcdefg\\hijklmnop\\q", 0},
                                           PathCase{u"C:\\Windows\\System32/spool\\drivers",
                                                    u"C:\\Windows\\System32\\spool\\drivers", 0},
                                           PathCase{u"C:\\Windows\\System32\\drivers\\.\\etc",
                                                    u"C:\\Windows\\System32\\drivers\\etc", 0},
                                           PathCase{u"C:\\Windows\\System32\\\\x", u"C:\\Windows\\System32\\x", 0},
                                           PathCase{u"C:\\Windows\\System32\\name ", u"C:\\Windows\\System32\\name", 0},
                                           PathCase{u"c:\\Windows\\System32\\spool\\drivers\\x64\\3\\",
                                                    u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\", 0},
                                           PathCase{u"\\\\server\\share", u"", ERROR_BAD_NETPATH},
                                           PathCase{u"", u"", ERROR_PATH_NOT_FOUND}));

TEST(ResolvePath, MatchesExistingComponentsWithoutCase) {
  TestMachine machine;
  auto r = winsim::internal::ResolvePath(u"c:\\WINDOWS\\system32\\New File.TXT");
  ASSERT_EQ(r.error, 0u);
  // Components that exist take their spelling from the disk, so WINDOWS becomes Windows, while the
  // missing last one keeps the caller's.
  EXPECT_EQ(r.host, machine.root() / "drive/c/Windows/System32/New File.TXT");
  EXPECT_FALSE(r.exists);
  EXPECT_TRUE(r.parent_exists);

  auto missing_parent = winsim::internal::ResolvePath(u"C:\\NoSuchDir\\file");
  EXPECT_FALSE(missing_parent.parent_exists);
  EXPECT_EQ(winsim::internal::ResolvePath(u"C:\\bad|name").error, static_cast<DWORD>(ERROR_INVALID_NAME));
  // The flag admits wildcards in the last component only; in a folder name, as on the next line,
  // they stay invalid.
  EXPECT_EQ(winsim::internal::ResolvePath(u"C:\\dir\\*.ini", true).error, 0u);
  EXPECT_EQ(winsim::internal::ResolvePath(u"C:\\*\\x.ini", true).error, static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_EQ(winsim::internal::ResolvePath(u"Q:\\x").error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
