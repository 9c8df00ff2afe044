// File security is kept per file and handed back as set, with the size protocol of the call.
#include <gtest/gtest.h>

#include <fstream>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;

// The first call passes no buffer and must fail with the needed size, and the second must fill a
// buffer of exactly that size. The file must exist, since a missing one fails the first call with
// a different error. Failed expectations do not stop the helper, so the caller still gets a
// vector.
std::vector<BYTE> Read(const char16_t* path, SECURITY_INFORMATION what) {
  DWORD needed = 0;
  EXPECT_FALSE(GetFileSecurityW(path, what, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> sd(needed);
  EXPECT_TRUE(GetFileSecurityW(path, what, sd.data(), needed, &needed));
  return sd;
}

class FileSecurity : public ::testing::Test {
 protected:
  // The member is built before this body runs, so the machine's root exists when the file is
  // written. The temporary stream closes at the end of the statement, leaving the file on disk
  // before a test starts.
  FileSecurity() { std::ofstream(machine_.root() / "drive/c/ProgramData/shared.dat") << "x"; }
  TestMachine machine_;
};

TEST_F(FileSecurity, ADaclSetIsReadBackUnderAnySpellingOfThePath) {
  // S-1-5-32-545, the built-in Users group: 0x21, 0x02 is 0x0221 little-endian, which is 545.
  std::vector<BYTE> users = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x21, 0x02, 0, 0};
  // The single entry fills the list exactly: 8 bytes of ACL header, 4 of entry header, 4 of mask
  // and 16 of SID make 32. The comparison below therefore covers no unused tail.
  alignas(4) BYTE acl_bytes[32];
  auto* acl = reinterpret_cast<PACL>(acl_bytes);
  ASSERT_TRUE(InitializeAcl(acl, sizeof(acl_bytes), ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE, 0x001301BF, users.data()));
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE);
  ASSERT_TRUE(SetFileSecurityW(u"C:\\ProgramData\\shared.dat", DACL_SECURITY_INFORMATION, &sd));

  std::vector<BYTE> back = Read(u"c:\\programdata\\SHARED.DAT", DACL_SECURITY_INFORMATION);
  // Each flag starts opposite to the expected answer, so a call that leaves them untouched fails
  // the test.
  BOOL present = FALSE, defaulted = TRUE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(back.data(), &present, &dacl, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_FALSE(defaulted);
  ASSERT_NE(dacl, nullptr);
  EXPECT_EQ(std::vector<BYTE>(reinterpret_cast<BYTE*>(dacl), reinterpret_cast<BYTE*>(dacl) + sizeof(acl_bytes)),
            std::vector<BYTE>(acl_bytes, acl_bytes + sizeof(acl_bytes)));

  // Only what was asked for comes back; the owner was left as it was.
  std::vector<BYTE> owner_only = Read(u"C:\\ProgramData\\shared.dat", OWNER_SECURITY_INFORMATION);
  PSID owner = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorOwner(owner_only.data(), &owner, &defaulted));
  ASSERT_NE(owner, nullptr);
  std::vector<BYTE> admins = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0};
  EXPECT_TRUE(EqualSid(owner, admins.data()));
  // Asking a descriptor without a DACL still succeeds; the absence is told through `present`, and
  // `dacl` means nothing then.
  ASSERT_TRUE(GetSecurityDescriptorDacl(owner_only.data(), &present, &dacl, &defaulted));
  EXPECT_FALSE(present);
}

TEST_F(FileSecurity, ANullDaclIsKeptAsNull) {
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
  ASSERT_TRUE(SetFileSecurityW(u"C:\\ProgramData\\shared.dat", DACL_SECURITY_INFORMATION, &sd));
  std::vector<BYTE> back = Read(u"C:\\ProgramData\\shared.dat", DACL_SECURITY_INFORMATION);
  BOOL present = FALSE, defaulted = FALSE;
  // A non-null start value proves that the call wrote the null. Present with a null list lets
  // everyone in, unlike an empty list, which lets nobody in.
  PACL dacl = reinterpret_cast<PACL>(&sd);
  ASSERT_TRUE(GetSecurityDescriptorDacl(back.data(), &present, &dacl, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_EQ(dacl, nullptr);
}

TEST_F(FileSecurity, MissingFilesAndTheAuditListAreRefused) {
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  // The folder exists and only the file is missing, which gives a different error from the missing
  // folder below.
  EXPECT_FALSE(SetFileSecurityW(u"C:\\ProgramData\\none.dat", DACL_SECURITY_INFORMATION, &sd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  DWORD needed = 0;
  EXPECT_FALSE(GetFileSecurityW(u"C:\\NoDir\\none.dat", DACL_SECURITY_INFORMATION, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(SetFileSecurityW(u"C:\\ProgramData\\shared.dat", SACL_SECURITY_INFORMATION, &sd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRIVILEGE_NOT_HELD));
  // Setting an owner needs one in the descriptor.
  EXPECT_FALSE(SetFileSecurityW(u"C:\\ProgramData\\shared.dat", OWNER_SECURITY_INFORMATION, &sd));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
}

}  // namespace
