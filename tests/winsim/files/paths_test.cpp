// Paths, well-known folders and the process environment.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "files_fixture.h"

namespace files_test {
namespace {

// Checks how a path given to a Windows call finds its file on the host, and how the current
// directory, temp folder and environment shape the answer. Drive C: lies in the host folder
// drive/c below the machine's root, so tests can change it through std::filesystem and read it
// through Windows calls, or the reverse. Two tests replay tables of steps in which each change
// builds on the one before. The current directory and the environment last across calls, so tests
// set them before reading what depends on them.
TEST_F(FilesTest, ExistingFoldersAreReusedWhateverTheCase) {
  Make(u"c:\\WINDOWS\\system32\\New.ini", "x");
  EXPECT_TRUE(std::filesystem::exists(machine.root() / "drive/c/Windows/System32/New.ini"));
  EXPECT_FALSE(std::filesystem::exists(machine.root() / "drive/c/WINDOWS"));
  EXPECT_EQ(Read(u"C:\\Windows\\System32\\NEW.INI"), "x");
}

// A change made on the host, the path then read and what the read gives.
struct Step {
  const char* what;
  std::function<void()> change;
  const char16_t* path;
  // The file's text, or Read's form of a failure: ERROR_FILE_NOT_FOUND is 2 and reads as "<error
  // 2>".
  std::string read;
};

// Case-blind lookups remember folders and their names; files renamed, removed or made behind
// winsim's back, between two lookups of the same path, must still give the host's answer.
TEST_F(FilesTest, LookupsFollowChangesMadeOnTheHost) {
  namespace fs = std::filesystem;
  const fs::path drive = machine.root() / "drive/c";
  fs::create_directories(drive / "Sub");
  // The unnamed stream closes at the end of the statement, so the text is written out before the
  // first lookup.
  std::ofstream(drive / "Sub/Data.txt") << "one";
  // Order matters: the steps share one tree, and each starts from what the one before left. The
  // lambdas hold drive by reference and run in the loop below, while it still lives.
  const Step steps[] = {
      {"first lookup in another case", [] {}, u"C:\\SUB\\DATA.TXT", "one"},
      {"file renamed to another case", [&] { fs::rename(drive / "Sub/Data.txt", drive / "Sub/DATA.txt"); },
       u"C:\\sub\\data.TXT", "one"},
      {"file made a folder of its name", [&] {
         fs::remove(drive / "Sub/DATA.txt");
         fs::create_directory(drive / "Sub/DATA.txt");
       },
       u"C:\\sub\\data.TXT", "<error " + std::to_string(ERROR_ACCESS_DENIED) + ">"},
      {"file removed", [&] { fs::remove(drive / "Sub/DATA.txt"); }, u"C:\\SUB\\DATA.TXT",
       "<error " + std::to_string(ERROR_FILE_NOT_FOUND) + ">"},
      {"file made again", [&] { std::ofstream(drive / "Sub/data.Txt") << "two"; }, u"C:\\SUB\\DATA.TXT", "two"},
      {"folder renamed to another case", [&] { fs::rename(drive / "Sub", drive / "sUB"); }, u"C:\\SUB\\DATA.TXT",
       "two"},
      {"folder removed", [&] { fs::remove_all(drive / "sUB"); }, u"C:\\SUB\\DATA.TXT",
       "<error " + std::to_string(ERROR_PATH_NOT_FOUND) + ">"},
      {"folder made again", [&] {
         fs::create_directories(drive / "SUB");
         std::ofstream(drive / "SUB/DATA.TXT") << "three";
       },
       u"C:\\Sub\\Data.txt", "three"},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(Read(step.path), step.read) << step.what;
  }
}

// A folder left unchanged for a while answers a missing name, or a missing folder on the way to
// it, from its listing; a file made in it afterwards, on the host or through winsim and in any
// case, is found at once, and a file removed on the host is missing at once.
TEST_F(FilesTest, AMissAnsweredFromASettledFolderFollowsLaterChanges) {
  namespace fs = std::filesystem;
  const fs::path folder = machine.root() / "drive/c/Settled";
  fs::create_directories(folder);
  std::ofstream(folder / "Old.txt") << "old";
  // Gives the folder time to count as unchanged, so that the first miss can be answered from its
  // listing.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const std::string missing = "<error " + std::to_string(ERROR_FILE_NOT_FOUND) + ">";
  const std::string no_folder = "<error " + std::to_string(ERROR_PATH_NOT_FOUND) + ">";
  const Step steps[] = {
      {"missing", [] {}, u"C:\\Settled\\New.txt", missing},
      {"missing again", [] {}, u"C:\\Settled\\New.txt", missing},
      {"made on the host in another case", [&] { std::ofstream(folder / "NEW.TXT") << "host"; }, u"C:\\Settled\\New.txt",
       "host"},
      {"removed on the host", [&] { fs::remove(folder / "NEW.TXT"); }, u"C:\\Settled\\New.txt", missing},
      {"made through winsim", [&] { Make(u"C:\\SETTLED\\new.txt", "winsim"); }, u"C:\\Settled\\New.txt", "winsim"},
      {"existing as written", [] {}, u"C:\\Settled\\Old.txt", "old"},
      {"removed on the host as written", [&] { fs::remove(folder / "Old.txt"); }, u"C:\\Settled\\Old.txt", missing},
      {"in a missing folder", [] {}, u"C:\\Settled\\Sub\\New.txt", no_folder},
      {"in a missing folder again", [] {}, u"C:\\Settled\\Sub\\New.txt", no_folder},
      {"folder and file made on the host", [&] {
         fs::create_directories(folder / "SUB");
         std::ofstream(folder / "SUB" / "new.txt") << "deep";
       },
       u"C:\\Settled\\Sub\\New.txt", "deep"},
      {"folder removed on the host", [&] { fs::remove_all(folder / "SUB"); }, u"C:\\Settled\\Sub\\New.txt", no_folder},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(Read(step.path), step.read) << step.what;
    // The attribute query answers each step as the read does, whatever it answered the step before.
    const DWORD attributes = GetFileAttributesW(step.path);
    // A failed query is put in the text form Read uses, so error 3 becomes "<error 3>" and can be
    // compared with the step's text directly.
    EXPECT_EQ(attributes == INVALID_FILE_ATTRIBUTES ? "<error " + std::to_string(GetLastError()) + ">" : step.read,
              step.read)
        << step.what;
    // The same read is repeated once the folder has settled again, and the pause also lets it
    // settle before the next step's change.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(Read(step.path), step.read) << step.what << ", later";
  }
}

// Of two host files whose names differ in case only, a path written as one of them opens that
// one, however often either was opened before.
TEST_F(FilesTest, APathWrittenAsOneOfTwoCaseTwinsOpensThatOne) {
  namespace fs = std::filesystem;
  const fs::path drive = machine.root() / "drive/c";
  std::ofstream(drive / "twin.txt") << "lower";
  std::ofstream(drive / "TWIN.TXT") << "upper";
  // The second round runs after both twins were opened, so a remembered match for the other one
  // would show.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Read(u"C:\\twin.txt"), "lower") << round;
    EXPECT_EQ(Read(u"C:\\TWIN.TXT"), "upper") << round;
  }
}

TEST_F(FilesTest, LongPathsFailBeyondMaxPath) {
  // A full path of 259 characters is the longest that fits with its NUL.
  const std::u16string folder = u"C:\\" + std::u16string(120, u'd');
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // MAX_PATH is 260 and folder has 3 + 120 = 123 characters, so 260 - 1 - 123 - 1 = 135 are left
  // for the name: 123 + 1 + 135 = 259.
  std::u16string longest = folder + u"\\" + std::u16string(MAX_PATH - 1 - folder.size() - 1, u'n');
  std::u16string too_long = longest + u"n";
  ASSERT_EQ(longest.size(), MAX_PATH - 1u);
  Make(longest.c_str(), "ok");
  EXPECT_EQ(CreateFileW(too_long.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(GetFileAttributesW(too_long.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  std::string ansi_too_long(too_long.begin(), too_long.end());
  // The ANSI call reports the same 260-character path with a different error from the wide one.
  EXPECT_EQ(CreateFileA(ansi_too_long.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  // Folders have a lower limit, which leaves room for a 12-character 8.3 name: here 123 + 1 + 124
  // = 248 characters, already too many.
  EXPECT_FALSE(CreateDirectoryW((folder + u"\\" + std::u16string(MAX_PATH - 12 - folder.size() - 1, u'd')).c_str(), nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));

  // The "\\?\" form is free of the limit.
  std::u16string extended = u"\\\\?\\" + too_long;
  HANDLE h = CreateFileW(extended.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(FilesTest, ANameLongerThanAComponentHoldsIsOutOfRange) {
  struct Case {
    std::u16string name;
    DWORD error;
  };
  // Two limits of 255 apply, one in characters and one in host bytes. U+65E5 takes three bytes in
  // UTF-8, so 85 make 255 and fit, while 86 make 258 and fail though far below 255 characters.
  const Case cases[] = {
      {std::u16string(255, u'n'), 0},
      {std::u16string(256, u'n'), ERROR_FILENAME_EXCED_RANGE},
      {std::u16string(85, u'\u65e5'), 0},                           // 255 bytes on the host
      {std::u16string(86, u'\u65e5'), ERROR_FILENAME_EXCED_RANGE},  // more than the host holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    // The extended form takes MAX_PATH out of play, so a refusal can come from the component's
    // length alone.
    const std::u16string path = u"\\\\?\\C:\\" + c.name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.error == 0);
    if (h == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), c.error);
    } else {
      CloseHandle(h);
    }
  }
}

TEST_F(FilesTest, AnsiFormsUseTheMachineCodePage) {
  HANDLE h = CreateFileA("C:\\Caf\xE9.ini", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_EQ(GetFileAttributesW(u"C:\\Caf\u00E9.ini"), FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_TRUE(MoveFileA("C:\\Caf\xE9.ini", "C:\\Windows\\Z\xFC.ini"));
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\windows"));
  char buffer[MAX_PATH];
  // The count leaves out the NUL. The drive letter comes back in upper case though it was set as
  // c:, and the rest stays as written.
  EXPECT_EQ(GetCurrentDirectoryA(MAX_PATH, buffer), 10u);
  EXPECT_STREQ(buffer, "C:\\windows");
  EXPECT_TRUE(DeleteFileA("Z\xFC.INI"));
  SetCurrentDirectoryA("C:\\");
  EXPECT_EQ(GetFileAttributesA("C:\\Windows\\Z\xFC.ini"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, FullPathNameFollowsTheBufferProtocol) {
  WCHAR buffer[64];
  WCHAR* part = nullptr;
  // The current directory keeps the case the caller wrote, as Windows keeps it.
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\windows\\SYSTEM32"));
  const std::u16string expected = u"C:\\windows\\SYSTEM32\\drv.ini";
  // Five characters are too few, so the result is the size needed with the NUL, 27 + 1 = 28; the
  // next call fits and returns 27 without it.
  EXPECT_EQ(GetFullPathNameW(u"drv.ini", 5, buffer, &part), expected.size() + 1);
  EXPECT_EQ(GetFullPathNameW(u"drv.ini", 64, buffer, &part), expected.size());
  EXPECT_EQ(std::u16string(buffer), expected);
  EXPECT_EQ(std::u16string(part), u"drv.ini");
  EXPECT_EQ(GetFullPathNameW(u"..\\", 64, buffer, &part), 11u);
  EXPECT_EQ(part, nullptr);

  EXPECT_EQ(GetCurrentDirectoryW(64, buffer), 19u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\windows\\SYSTEM32");
  // The directory has 19 characters and needs 20 with its NUL, so a buffer of 19 is one short.
  EXPECT_EQ(GetCurrentDirectoryW(19, buffer), 20u);
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\Missing"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
  EXPECT_EQ(GetCurrentDirectoryW(64, buffer), 3u);
}

TEST_F(FilesTest, WellKnownFoldersAndTheTempPath) {
  WCHAR buffer[MAX_PATH];
  EXPECT_EQ(GetWindowsDirectoryW(buffer, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows");
  EXPECT_EQ(GetSystemWindowsDirectoryW(buffer, 10), 11u);  // too small: the size with its NUL
  EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 19u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows\\System32");
  char ansi[MAX_PATH];
  EXPECT_EQ(GetSystemDirectoryA(ansi, MAX_PATH), 19u);
  EXPECT_STREQ(ansi, "C:\\Windows\\System32");

  struct TempCase {
    const char16_t* tmp;
    const char16_t* temp;
    const char16_t* profile;
    const char16_t* expected;
  };
  // Each row sets one more variable and shows it winning: TMP comes before TEMP, TEMP before
  // USERPROFILE, and the Windows folder is the last resort. The result ends in one backslash, and
  // c:/t1/ comes back with its slashes turned and its drive letter in upper case.
  const TempCase cases[] = {
      {nullptr, nullptr, nullptr, u"C:\\Windows\\"},
      {nullptr, nullptr, u"C:\\Users\\p", u"C:\\Users\\p\\"},
      {nullptr, u"C:\\T2", u"C:\\Users\\p", u"C:\\T2\\"},
      {u"c:/t1/", u"C:\\T2", u"C:\\Users\\p", u"C:\\t1\\"},
  };
  for (const auto& c : cases) {
    // A null value removes the variable, so nothing left from the machine or the row before
    // counts.
    SetEnvironmentVariableW(u"TMP", c.tmp);
    SetEnvironmentVariableW(u"TEMP", c.temp);
    SetEnvironmentVariableW(u"USERPROFILE", c.profile);
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), std::char_traits<char16_t>::length(c.expected));
    EXPECT_EQ(std::u16string(buffer), c.expected);
  }
}

TEST_F(FilesTest, DefaultEnvironmentDescribesTheMachine) {
  WCHAR buffer[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, buffer), 0u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Users\\zemauser\\AppData\\Local\\Temp\\");
  EXPECT_EQ(GetEnvironmentVariableW(u"systemroot", buffer, MAX_PATH), 10u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Windows");
  EXPECT_EQ(GetEnvironmentVariableW(u"PATH", buffer, 3), 31u);  // too small: the size with its NUL
  // Zero alone could also mean an empty value; the last error tells that the variable is missing.
  EXPECT_EQ(GetEnvironmentVariableW(u"NoSuchVariable", buffer, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(Environment, IsSeededAgainForANewMachineWithTheCurrentDirectory) {
  WCHAR buffer[64];
  {
    // The block ends this machine before the next one starts; its three changes must not carry
    // over.
    winsim::testing::TestMachine first;
    ASSERT_TRUE(SetEnvironmentVariableW(u"ZEMA_SETTING", u"1"));
    ASSERT_TRUE(SetEnvironmentVariableW(u"username", u"changed"));
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Windows"));
  }
  winsim::MachineProfile other;
  other.user_name = "otheruser";
  winsim::testing::TestMachine second(other);
  EXPECT_EQ(GetEnvironmentVariableW(u"ZEMA_SETTING", buffer, 64), 0u);
  EXPECT_EQ(GetEnvironmentVariableW(u"USERNAME", buffer, 64), 9u);
  EXPECT_EQ(std::u16string(buffer), u"otheruser");
  // Three characters are the drive's root, so the second machine doesn't inherit C:\Windows.
  EXPECT_EQ(GetCurrentDirectoryW(64, buffer), 3u);
}

struct ExpandCase {
  const char16_t* source;
  const char16_t* expanded;
};

class Expansion : public FilesTest, public ::testing::WithParamInterface<ExpandCase> {
 protected:
  // Set as Model so that %MODEL% and %model% in the rows show names matched without regard to
  // case.
  void SetUp() override { ASSERT_TRUE(SetEnvironmentVariableW(u"Model", u"ZX-1")); }
};

TEST_P(Expansion, ReplacesKnownNamesOnly) {
  WCHAR buffer[128];
  std::u16string expected = GetParam().expanded;
  // Unlike the directory calls, success counts the NUL too: ZX-1-ZX-1 has 9 characters and returns
  // 10, and an empty source returns 1.
  EXPECT_EQ(ExpandEnvironmentStringsW(GetParam().source, buffer, 128), expected.size() + 1);
  EXPECT_EQ(std::u16string(buffer), expected);
  // A buffer one short receives nothing and learns the size, NUL included.
  buffer[0] = u'#';
  EXPECT_EQ(ExpandEnvironmentStringsW(GetParam().source, buffer, static_cast<DWORD>(expected.size())), expected.size() + 1);
  EXPECT_EQ(buffer[0], u'#');
}

// Text that names no variable stays as it is, percent signs included. In %nothere%Model% the
// second percent closes the unknown name, so it doesn't also open %Model%, which is set.
INSTANTIATE_TEST_SUITE_P(Files, Expansion,
                         ::testing::Values(ExpandCase{u"%SystemRoot%\\System32", u"C:\\Windows\\System32"},
                                           ExpandCase{u"%MODEL%-%model%", u"ZX-1-ZX-1"},
                                           ExpandCase{u"%Unknown%\\x", u"%Unknown%\\x"},
                                           ExpandCase{u"100% sure", u"100% sure"},
                                           ExpandCase{u"%nothere%Model%", u"%nothere%Model%"},
                                           ExpandCase{u"%%", u"%%"},
                                           ExpandCase{u"", u""}));

}  // namespace
}  // namespace files_test
