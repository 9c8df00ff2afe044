// The folder keys of the install INI files: a shared settings folder is taken only when it is an
// absolute path on a drive of the machine, without "..", existing and writable by the user; any
// other value changes nothing. Every key is deleted once read, and a read-only driver INI keeps its
// keys while they still apply.
#include "install/install_folders.h"

#include "install_fixture.h"
#include "storage/printer_data.h"
#include "winsim/security.h"

namespace zema::testing {
namespace {

// The shared folder stored before each case. A refused value must leave it as it is, so reading it
// back shows that nothing was written.
constexpr char16_t kBefore[] = u"C:\\Before\\_zema";
constexpr DWORD kFileGenericRead = 0x120089;

// Gives the folder a descriptor under which everyone may only read it.
void MakeReadOnlyForEveryone(const char16_t* folder) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  // Room for the list header and one entry: 8 bytes for the header and 20 for an entry whose SID
  // has a single sub-authority, 28 of the 64.
  alignas(8) BYTE acl_buffer[64] = {};
  auto* acl = reinterpret_cast<PACL>(acl_buffer);
  ASSERT_TRUE(InitializeAcl(acl, sizeof acl_buffer, ACL_REVISION));
  // This is the only entry of the list, and a right that no entry grants is denied, so writing is
  // refused to everyone without a deny entry.
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, kFileGenericRead, everyone));
  // The descriptor holds pointers to the list and the SID, not copies, so both must stay alive
  // until SetFileSecurityW has applied them.
  alignas(8) BYTE descriptor[SECURITY_DESCRIPTOR_MIN_LENGTH] = {};
  ASSERT_TRUE(InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorOwner(descriptor, everyone, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorGroup(descriptor, everyone, FALSE));
  ASSERT_TRUE(SetFileSecurityW(folder,
                               OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                               descriptor));
  FreeSid(everyone);
}

// Reads the machine-wide value. "(none)" keeps a value that is absent apart from one stored empty,
// which the case with an empty key expects.
std::u16string SharedFolder() {
  char16_t value[1025] = {};
  return PrnDataReadDriverKey(u"_ZEMADirectory", value, sizeof value) ? value : u"(none)";
}

struct FolderCase {
  const char* value;
  const char16_t* stored;
};

TEST(InstallFolders, OnlyAnExistingWritableAbsoluteFolderOfTheMachineBecomesTheSharedFolder) {
  // An accepted folder is stored with "\_zema" added, and a trailing backslash is not doubled:
  // "C:\Shared\" gives "C:\Shared\_zema". Variables are expanded first, in either letter case. An
  // empty value clears the stored folder, while "*" leaves it alone.
  const FolderCase cases[] = {
      {"C:\\Shared", u"C:\\Shared\\_zema"},
      {"C:\\Shared\\", u"C:\\Shared\\_zema"},
      {"%SYSTEMROOT%\\Sub", u"C:\\Windows\\Sub\\_zema"},
      {"%systemdrive%\\Shared", u"C:\\Shared\\_zema"},
      {"", u""},
      {"*", kBefore},
      {"C:\\Missing", kBefore},
      {"%SYSTEMROOT%\\Missing", kBefore},
      {"C:\\Shared\\..\\Windows", kBefore},
      {"C:\\Shared\\.\\", kBefore},
      {"Shared", kBefore},
      {"\\Shared", kBefore},
      {"\\\\server\\share", kBefore},
      {"Q:\\Shared", kBefore},
      {"C:\\Locked", kBefore},
  };
  InstallMachine host;
  for (const char* folder : {"Shared", "Windows/Sub", "Locked"})
    std::filesystem::create_directories(host.machine().root() / "drive/c" / folder);
  // The folder must exist before it can be given a descriptor. Since it exists, only the missing
  // write access sets it apart from "C:\Shared".
  MakeReadOnlyForEveryone(u"C:\\Locked");
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.value);
    // All cases share one machine, so the value is put back each time; otherwise a refused folder
    // could show the result of the case before. The size is in bytes with the terminator: 16
    // characters, 32 bytes.
    PrnDataWriteDriverKey(u"_ZEMADirectory", kBefore, sizeof kBefore);
    InstallMachine::Write(host.SystemIni(), std::string("[Zema Sample]\nZEMADirectory=") + c.value + "\nOther=1\n");
    // The result is 1 for accepted and refused values alike, so only the stored value tells them
    // apart.
    EXPECT_EQ(InstallApplySystemIniDirectories(host.printer(), kSamplePrinter, nullptr), 1);
    EXPECT_EQ(SharedFolder(), c.stored);
    const std::string left = InstallMachine::Read(host.SystemIni());
    EXPECT_EQ(left.find("ZEMADirectory"), std::string::npos) << left;
    // The neighbouring key shows that just the folder key is removed, not its whole section.
    EXPECT_NE(left.find("Other=1"), std::string::npos) << left;
  }
}

TEST(InstallFolders, TheSpoolFolderGoesToThePrinterOrWithSpoolDirectoryAllToTheMachine) {
  InstallMachine host;
  std::filesystem::create_directories(host.machine().root() / "drive/c/Spool");
  DriverContext* context = host.Open();
  ASSERT_NE(context, nullptr);
  // The same file as host.SystemIni(), but as the Windows path that the installer takes; the
  // fixture's path is the host's.
  const std::u16string ini = u"C:\\Windows\\System32\\ZEMA.ini";

  InstallMachine::Write(host.SystemIni(), "[Zema Sample]\nSpoolDirectory=%SYSTEMDRIVE%\\Spool\n");
  EXPECT_EQ(InstallApplySpoolDirectory(ini.c_str(), kSamplePrinter, context, 0), 1);
  char16_t value[MAX_PATH] = {};
  EXPECT_TRUE(PrnDataReadValue(host.printer(), value, sizeof value, u"SpoolDirectory"));
  EXPECT_EQ(std::u16string(value), u"C:\\Spool");
  // Without SpoolDirectoryAll the folder belongs to this printer alone, so the machine-wide value
  // must still be absent.
  EXPECT_FALSE(PrnDataReadDriverKey(u"SpoolDirectory", value, sizeof value));

  InstallMachine::Write(host.SystemIni(), "[Zema Sample]\nSpoolDirectory=C:\\Spool\nSpoolDirectoryAll=ON\n");
  EXPECT_EQ(InstallApplySpoolDirectory(ini.c_str(), kSamplePrinter, context, 0), 1);
  EXPECT_TRUE(PrnDataReadDriverKey(u"SpoolDirectory", value, sizeof value));
  // Unlike the shared folder, the spool folder is stored without "\_zema".
  EXPECT_EQ(std::u16string(value), u"C:\\Spool");

  // A folder that fails the checks changes nothing; both keys go all the same.
  InstallMachine::Write(host.SystemIni(), "[Zema Sample]\nSpoolDirectory=C:\\Spool\\..\\x\nSpoolDirectoryAll=ON\n");
  EXPECT_EQ(InstallApplySpoolDirectory(ini.c_str(), kSamplePrinter, context, 0), 1);
  EXPECT_TRUE(PrnDataReadDriverKey(u"SpoolDirectory", value, sizeof value));
  // Still the folder from the step before, as the refused one holds "..".
  EXPECT_EQ(std::u16string(value), u"C:\\Spool");
  // Both key names and the refused path contain "Spool", so one search covers them all.
  EXPECT_EQ(InstallMachine::Read(host.SystemIni()).find("Spool"), std::string::npos);
}

TEST(InstallFolders, AReadOnlyDriverIniKeepsItsFolderKeysWhileTheyStillApply) {
  InstallMachine host;
  std::filesystem::create_directories(host.machine().root() / "drive/c/Shared");
  InstallMachine::Write(host.DriverIni(), "[Zema Sample]\nZEMADirectory=C:\\Shared\n");
  const std::u16string driver_ini = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemacfg2.ini";
  // Set only after the INI is written, since the attribute would stop the fixture's own write too.
  ASSERT_TRUE(SetFileAttributesW(driver_ini.c_str(), FILE_ATTRIBUTE_READONLY));
  DriverContext* context = host.Open();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(InstallApplyDriverIniDirectories(host.printer(), kSamplePrinter, context), 1);
  EXPECT_EQ(SharedFolder(), u"C:\\Shared\\_zema");
  // The key cannot be deleted here, yet the folder was applied and the call still returned 1.
  EXPECT_NE(InstallMachine::Read(host.DriverIni()).find("ZEMADirectory=C:\\Shared"), std::string::npos);
}

}  // namespace
}  // namespace zema::testing
