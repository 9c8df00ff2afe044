// The clean-up after client-side-rendering queues: "\\CSR|" sections leave INI files whole (a
// two-byte character's second byte never ends a stretch), a file without them is not rewritten,
// a failed rewrite leaves the file as it was; the job-code values go by their exact prefix, the
// user's keys not at all when the first of them is missing; the mark follows the preset copies.
#include <winsim/testing.h>

#include <cstdlib>

#include "../../kill_loop.h"

#include "install/csr_cleanup.h"
#include "install_fixture.h"
#include "storage/paths.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema::testing {
namespace {

// Runs the clean-up functions against a simulated Windows machine that each test builds for
// itself. Tests place and read files from the host side through File, while the code under test
// opens the same file by its C: path, so the comparisons are on raw bytes. Registry and INI checks
// go through the Windows calls instead. The kill test needs a second process: the Role test loops
// over the strip in a child, and the parent inspects the shared file after the kills.
class CsrCleanup : public ::testing::Test {
 protected:
  std::filesystem::path File(const char* name) { return host_.machine().root() / "drive/c" / name; }
  InstallMachine host_;
};

struct StripCase {
  const char* what;
  std::string before;
  std::string after;
};

TEST_F(CsrCleanup, StripsTheQueuesSectionsAndNothingElse) {
  // In the third case 0x81 is a lead byte, so the "[" after it belongs to the character. Taken for
  // a bracket, it would end the removed stretch early and leave "[ja]" and its key behind. The
  // fourth case has a lead byte with nothing after it, where stepping two bytes would run past the
  // end.
  const StripCase cases[] = {
      {"one queue among printers", "[\\\\CSR|srv|Printer A]\nk=1\n[Printer B]\nk=2\n", "[Printer B]\nk=2\n"},
      {"the last section", "[A]\nk=1\n[\\\\CSR|x]\nk=2\n", "[A]\nk=1\n"},
      {"a two-byte character's second byte is no bracket",
       "[\\\\CSR|\x81[ja]\nk=1\n[B]\nk=2\n", "[B]\nk=2\n"},
      {"a lead byte at the end stays", "[A]\nk=\x81", "[A]\nk=\x81"},
      {"a lower-case prefix is not a queue's", "[\\\\csr|x]\nk=1\n", "[\\\\csr|x]\nk=1\n"},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.what);
    InstallMachine::Write(File("s.ini"), c.before);
    // The result is 1 even for the last two cases, where nothing is removed: it reports a file
    // free of queue sections, not a change made.
    EXPECT_EQ(IniStripCsrSections(u"C:\\s.ini"), 1);
    EXPECT_EQ(InstallMachine::Read(File("s.ini")), c.after);
  }
  EXPECT_EQ(IniStripCsrSections(u"C:\\missing.ini"), 0);
}

TEST_F(CsrCleanup, AFileWithoutQueueSectionsIsNotRewrittenAndAFailedRewriteLeavesItWhole) {
  const std::string text = "[A]\nk=1\n[\\\\CSR|q]\nk=2\n";
  InstallMachine::Write(File("s.ini"), "[A]\nk=1\n");
  // Stamping the file with a fixed old time makes a rewrite visible at once, without waiting for
  // the clock to move on.
  std::filesystem::last_write_time(File("s.ini"), std::filesystem::file_time_type{});
  EXPECT_EQ(IniStripCsrSections(u"C:\\s.ini"), 1);
  EXPECT_EQ(std::filesystem::last_write_time(File("s.ini")), std::filesystem::file_time_type{});

  for (const char* api : {"CreateFileW", "WriteFile", "MoveFileExW"}) {
    SCOPED_TRACE(api);
    InstallMachine::Write(File("s.ini"), text);
    winsim::testing::InjectFault(api, ERROR_DISK_FULL, 1, std::string(api) == "CreateFileW" ? 1 : 0);
    EXPECT_EQ(IniStripCsrSections(u"C:\\s.ini"), 0);
    // Faults are cleared before the checks so that one left over cannot reach the next round.
    winsim::testing::ClearFaults();
    EXPECT_EQ(InstallMachine::Read(File("s.ini")), text);
    EXPECT_FALSE(std::filesystem::exists(File("s.ini.csr~")));
  }
}

constexpr char kRoleVariable[] = "ZEMA_CSR_STRIP_KILLED_WRITER";

// Many printers' sections with a queue's between them, large enough that a kill often cuts the
// rewrite; and what the strip leaves of it.
std::string QueueFile(bool stripped) {
  std::string text;
  for (int i = 0; i < 2000; ++i) {
    text += "[Printer " + std::to_string(i) + "]\nkey=" + std::string(40, 'a' + i % 26) + "\n";
    if (!stripped) text += "[\\\\CSR|srv|Printer " + std::to_string(i) + "]\nkey=1\n";
  }
  return text;
}

// The child: puts the queue file in place whole (beside it, then renamed over it) and strips it,
// again and again.
TEST(CsrStripKilledWriterChild, Role) {
  const char* role = std::getenv(kRoleVariable);
  // An ordinary run of the whole suite has no such variable and must not enter the long loop.
  if (!role) GTEST_SKIP() << "runs only as the child of another test";
  zema_test::CommitReporter reporter(role);
  for (int number = 0; number < 100000; ++number) {
    ASSERT_TRUE(CopyFileW(u"C:\\template.ini", u"C:\\next.ini", FALSE));
    // A kill during the copy cuts only next.ini. Copying straight onto s.ini could leave a partial
    // file that the parent would blame on the strip.
    ASSERT_TRUE(MoveFileExW(u"C:\\next.ini", u"C:\\s.ini", MOVEFILE_REPLACE_EXISTING));
    ASSERT_EQ(IniStripCsrSections(u"C:\\s.ini"), 1);
    ASSERT_TRUE(reporter.Report(number));
  }
}

TEST_F(CsrCleanup, AStripKilledOnTheWayLeavesTheOldFileOrTheNewOneWhole) {
  const std::string before = QueueFile(false), after = QueueFile(true);
  InstallMachine::Write(File("template.ini"), before);
  // A child killed before its first rename must still leave a whole s.ini to check.
  InstallMachine::Write(File("s.ini"), before);
  zema_test::RunKillLoop("CsrStripKilledWriterChild.Role", kRoleVariable, 6,
                         [&](int, const std::vector<zema_test::Committed>&) {
                           const std::string text = InstallMachine::Read(File("s.ini"));
                           EXPECT_TRUE(text == before || text == after) << "a file of " << text.size() << " bytes";
                         });
  // Whatever the last kill left beside the INI must not stop a later strip, and an already
  // stripped file also answers 1.
  EXPECT_EQ(IniStripCsrSections(u"C:\\s.ini"), 1);
  EXPECT_EQ(InstallMachine::Read(File("s.ini")), after);
}

// Creates the key when it is missing, so which keys exist in a test follows from the calls made
// here.
void SetValue(HKEY root, const char16_t* sub_key, const char16_t* name) {
  HKEY key = nullptr;
  std::u16string path = std::u16string(u"SOFTWARE\\ORVEN\\JOBCODE\\") + sub_key;
  ASSERT_EQ(RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
  const DWORD one = 1;
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
  RegCloseKey(key);
}

// A missing key and a missing value both answer false; the null buffers ask only whether the value
// exists.
bool HasValue(HKEY root, const char16_t* sub_key, const char16_t* name) {
  HKEY key = nullptr;
  std::u16string path = std::u16string(u"SOFTWARE\\ORVEN\\JOBCODE\\") + sub_key;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != 0) return false;
  const bool has = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == 0;
  RegCloseKey(key);
  return has;
}

TEST_F(CsrCleanup, JobCodeValuesGoByTheirExactPrefixAndTheUsersKeysStopAtAMissingFirstKey) {
  for (const char16_t* key : {u"JCDriverLanguage", u"JCDriverPDL", u"JCDriverVersion"})
    SetValue(HKEY_LOCAL_MACHINE, key, u"Zema Sample");
  // Two matching values catch a walk that deletes by index and then steps on: removing the first
  // moves the second into its place, where it would be skipped.
  for (const char16_t* name : {u"\\\\CSR|srv|A", u"\\\\CSR|srv|B", u"\\\\csr|srv|C"})
    SetValue(HKEY_LOCAL_MACHINE, u"JCDriverPDL", name);
  SetValue(HKEY_CURRENT_USER, u"JCUserID", u"\\\\CSR|srv|A");
  InstallStripCsrMachineJobCodeValues();
  InstallStripCsrUserJobCodeValues();
  EXPECT_FALSE(HasValue(HKEY_LOCAL_MACHINE, u"JCDriverPDL", u"\\\\CSR|srv|A"));
  EXPECT_FALSE(HasValue(HKEY_LOCAL_MACHINE, u"JCDriverPDL", u"\\\\CSR|srv|B"));
  EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, u"JCDriverPDL", u"\\\\csr|srv|C"));
  EXPECT_TRUE(HasValue(HKEY_LOCAL_MACHINE, u"JCDriverPDL", u"Zema Sample"));
  // Without "JCBillingCode" the user's keys are left alone.
  EXPECT_TRUE(HasValue(HKEY_CURRENT_USER, u"JCUserID", u"\\\\CSR|srv|A"));

  // A queue's own values go from every key, whichever exist.
  SetValue(HKEY_CURRENT_USER, u"JCUserName", u"\\\\CSR|srv|A");
  // Here the whole value name must match, and the missing first key does not stop the removal.
  EXPECT_EQ(InstallRemoveUserJobCodeValues(u"\\\\CSR|srv|A"), 1);
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, u"JCUserID", u"\\\\CSR|srv|A"));
  EXPECT_FALSE(HasValue(HKEY_CURRENT_USER, u"JCUserName", u"\\\\CSR|srv|A"));
  EXPECT_EQ(InstallRemoveUserJobCodeValues(u""), 0);
}

TEST_F(CsrCleanup, TheMarkIsWrittenOnlyWhenThePresetCopiesWereCleaned) {
  ASSERT_EQ(host_.Init(kInstallLocal), 1);
  char16_t ini[MAX_PATH] = {};
  ASSERT_TRUE(PathGetSettingsIniOf(ini, MAX_PATH, 0, host_.printer()));
  WritePrivateProfileStringW(u"\\\\CSR|srv|Q", u"k", u"1", ini);
  auto mark = [&] {
    char16_t value[8] = {};
    GetPrivateProfileStringW(u"COMMON", u"CSRIniCorrectDone", u"", value, 8, ini);
    return std::u16string(value);
  };
  // Without printer information the check answers done, although the queue's section is still in
  // the INI.
  EXPECT_EQ(InstallCheckCsrIniCorrection(host_.printer(), nullptr, kCorrectSharedIni), kCorrectionDone);
  // The test owns this buffer and frees it at the end.
  PRINTER_INFO_2W* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(host_.printer(), 2));
  EXPECT_EQ(InstallCheckCsrIniCorrection(host_.printer(), info, kCorrectSharedIni), kCorrectionNeeded);
  // The result is done although no mark is written, so callers cannot infer the mark from it.
  EXPECT_EQ(InstallCorrectCsrIni(host_.printer(), info, kCorrectSharedIni, 1), kCorrectionDone);
  EXPECT_EQ(mark(), u"");  // no preset copy beside the INI yet
  char16_t section[4] = {};
  EXPECT_EQ(GetPrivateProfileStringW(u"\\\\CSR|srv|Q", u"k", u"", section, 4, ini), 0u);

  std::u16string windows_copy(ini);
  // Keeps the folder with its trailing backslash and swaps the file name: C:\a\b.ini would give
  // C:\a\zemaPRESET.zsr.
  windows_copy = windows_copy.substr(0, windows_copy.rfind(u'\\') + 1) + u"zemaPRESET.zsr";
  WritePrivateProfileStringW(u"\\\\CSR|srv|Q", u"k", u"1", windows_copy.c_str());
  // The INI is already clean, so this second pass has only the preset copy to strip, and now the
  // mark is written.
  EXPECT_EQ(InstallCorrectCsrIni(host_.printer(), info, kCorrectSharedIni, 1), kCorrectionDone);
  EXPECT_EQ(mark(), u"1");
  EXPECT_EQ(GetPrivateProfileStringW(u"\\\\CSR|srv|Q", u"k", u"", section, 4, windows_copy.c_str()), 0u);
  EXPECT_EQ(InstallCheckCsrIniCorrection(host_.printer(), info, kCorrectSharedIni), kCorrectionDone);
  // The callers other than the set-up pass no mark and so take it away again.
  EXPECT_EQ(InstallCleanupCsr(host_.printer(), info, 0, kCsrUpgrade), 0);
  EXPECT_EQ(mark(), u"");
  // A null printer handle gives 1, where the valid one above gave 0.
  EXPECT_EQ(InstallCleanupCsr(nullptr, info, 0, kCsrUpgrade), 1);
  MemFree(info);
}

}  // namespace
}  // namespace zema::testing
