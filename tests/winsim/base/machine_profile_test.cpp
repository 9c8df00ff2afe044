// machine.ini as outside input: user names Windows would take, values in the ranges Windows has,
// and the account found by its name without regard to case.
#include <gtest/gtest.h>

#include <fstream>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::MachineProfile;
using winsim::testing::TestMachine;

// Checks what a profile may hold and how a test machine acts on it. User names go straight to the
// validator, while single settings are written into a machine.ini that is parsed twice, once for
// its list of problems and once for the resulting profile, so the two answers have to agree. The
// remaining tests act on a machine: one must be refused before anything is made from its user
// name, the other changes its profile while its registry stays in place.
TEST(ProfileUserName, FollowsWindowsRules) {
  struct Case {
    const char* name;
    bool valid;
  };
  // The length limit lies between the last two long names: "twentyonecharacters!" has 20
  // characters and passes, "twenty-one-characters" has 21 and fails. A single dot inside a name is
  // accepted, but two in a row or one at the end are not.
  const Case cases[] = {
      {"zemauser", true},      {"Jane Doe", true},        {"j.doe", true},         {"\xc3\xa9milie", true},
      {"", false},             {"a/b", false},            {"a\\b", false},         {"..", false},
      {"a..b", false},         {"c:", false},             {"who?", false},         {"*", false},
      {"\"q\"", false},        {"<x>", false},            {"a|b", false},          {"tab\there", false},
      {" lead", false},        {"trail.", false},         {"twentyonecharacters!", true},
      {"twenty-one-characters", false},                   {"\xff\xfe", false},  // not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(winsim::ValidUserName(c.name), c.valid) << c.name;
}

TEST(MachineIni, ValuesOutOfTheirRangeAreNamedAndKeepTheirDefaults) {
  struct Case {
    const char* line;
    const char* problem;  // part of the sentence; null when the value is sound
  };
  // Both ends of a range belong to it: -840 and 720 pass, -841 and 721 do not. A value with too
  // many digits is reported as no number at all, while 0x100000000, one past 32 bits, is still
  // read and then found out of range.
  const Case cases[] = {
      {"utc_bias_minutes=-540", nullptr},
      {"utc_bias_minutes=720", nullptr},
      {"utc_bias_minutes=-840", nullptr},
      {"utc_bias_minutes=721", "utc_bias_minutes=721 is out of range (-840 to 720)"},
      {"utc_bias_minutes=-841", "out of range"},
      {"utc_bias_minutes=99999999999999999999", "is not a number"},
      {"ansi_code_page=932", nullptr},
      {"ansi_code_page=1000", "ansi_code_page=1000 is out of range (932 or 1252)"},
      {"ansi_code_page=abc", "ansi_code_page=abc is not a number"},
      {"platform=3", "out of range"},
      {"product_type=0", "out of range"},
      {"administrator=2", "out of range"},
      {"terminal_server=-1", "out of range"},
      {"service_pack_major=65536", "out of range"},
      {"ui_language=0x10000", "out of range"},
      {"locale=0x0411", nullptr},
      {"country=0", "out of range"},
      {"major=-1", "out of range"},
      {"build=0x100000000", "out of range"},
      {"user=..", "user=.. is not a user name Windows accepts"},
      {"user=../../etc", "is not a user name"},
      {"user=ZemaUser", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TestMachine machine;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // parser opens the file. Opening it also truncates the file, which leaves this line as the
    // only setting.
    std::ofstream(machine.root() / "machine.ini") << "[any]\n" << c.line << "\n";
    auto problems = winsim::MachineProfileProblems(machine.root() / "machine.ini");
    if (!c.problem) {
      // The message is evaluated only when the expectation fails, so front() is not called on an
      // empty list.
      EXPECT_TRUE(problems.empty()) << problems.front();
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    // The profile itself keeps the default where the file is wrong.
    EXPECT_EQ(winsim::ReadMachineProfile(machine.root() / "machine.ini"), MachineProfile{});
  }
}

TEST(MachineIni, AMachineIsNeverMadeForAUserNameWindowsRefuses) {
  MachineProfile profile;
  // Joined to a folder directly below drive/c, this name would climb to drive/c/outside, the path
  // checked below.
  profile.user_name = "../outside";
  auto root = std::filesystem::temp_directory_path() / "winsim-bad-user";
  // The path is the same in every run, so leftovers of an earlier run must go before the existence
  // check can mean anything.
  std::filesystem::remove_all(root);
  EXPECT_FALSE(winsim::CreateMachine(root, profile));
  EXPECT_FALSE(std::filesystem::exists(root / "drive/c/outside"));
  std::filesystem::remove_all(root);
}

TEST(UserHive, OneAccountHoweverItsNameIsSpelt) {
  MachineProfile upper;
  upper.user_name = "ZemaUser";
  TestMachine machine(upper);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zema", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(key, u"Seen", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one), ERROR_SUCCESS);
  RegCloseKey(key);

  MachineProfile lower;
  lower.user_name = "zemauser";
  machine.SetProfile(lower);
  // The key is opened, not created: creating it would succeed in a second, empty hive too and hide
  // the split this test looks for.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zema", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key, u"Seen", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size), ERROR_SUCCESS);
  EXPECT_EQ(value, 1u);
  RegCloseKey(key);
}

}  // namespace
