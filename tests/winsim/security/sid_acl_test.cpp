// SIDs, ACLs and descriptors with their documented byte layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "winsim/win32.h"

namespace {

// S-1-5-32-544: revision, count, authority 5 big-endian, then 32 and 544 little-endian.
const std::vector<BYTE> kAdministratorsBytes = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0};

// The authority is a six-byte big-endian number, so a small value goes into its last byte. Only
// the first `count` subauthorities become part of the SID; the rest are ignored. The caller
// releases the result with FreeSid.
PSID Allocate(BYTE authority, BYTE count, DWORD a = 0, DWORD b = 0) {
  SID_IDENTIFIER_AUTHORITY id = {{0, 0, 0, 0, 0, authority}};
  PSID sid = nullptr;
  EXPECT_TRUE(AllocateAndInitializeSid(&id, count, a, b, 0, 0, 0, 0, 0, 0, &sid));
  return sid;
}

std::vector<BYTE> Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(p, p + size);
}

TEST(Sid, AllocatedSidHasTheDocumentedLayout) {
  PSID admins = Allocate(5, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  ASSERT_TRUE(IsValidSid(admins));
  // Eight fixed bytes plus four for each subauthority: 8 + 2 * 4 = 16 here, and 8 + 4 = 12 for
  // Everyone below.
  ASSERT_EQ(GetLengthSid(admins), 16u);
  EXPECT_EQ(Bytes(admins, 16), kAdministratorsBytes);

  PSID world = Allocate(1, 1, SECURITY_WORLD_RID);
  EXPECT_EQ(GetLengthSid(world), 12u);
  EXPECT_FALSE(EqualSid(admins, world));
  // EqualSid answers FALSE both for different SIDs and for invalid ones. The last error tells them
  // apart: success here, ERROR_INVALID_SID for the damaged copy further down.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  BYTE copy[SECURITY_MAX_SID_SIZE];
  // One byte less than the 16 the SID takes.
  EXPECT_FALSE(CopySid(15, copy, admins));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_TRUE(CopySid(sizeof(copy), copy, admins));
  EXPECT_TRUE(EqualSid(copy, admins));

  copy[0] = 2;  // an unknown revision is no SID
  EXPECT_FALSE(IsValidSid(copy));
  EXPECT_FALSE(EqualSid(copy, admins));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SID));
  EXPECT_EQ(FreeSid(admins), nullptr);
  FreeSid(world);
}

TEST(Acl, EntriesArePackedAfterTheHeader) {
  PSID world = Allocate(1, 1, SECURITY_WORLD_RID);
  alignas(4) BYTE buffer[40];
  // The fill pattern makes a write beyond the list's declared 28 bytes visible in the larger
  // buffer.
  std::memset(buffer, 0xCC, sizeof(buffer));
  auto* acl = reinterpret_cast<PACL>(buffer);
  // Room for exactly one entry: the 8-byte header plus 20 bytes, made of 4 for the entry header, 4
  // for the mask and 12 for the SID.
  ASSERT_TRUE(InitializeAcl(acl, 28, ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, CONTAINER_INHERIT_ACE, 0x00100001, world));
  const std::vector<BYTE> expected = {
      2, 0, 28, 0, 1, 0, 0, 0,         // revision, size 28, one entry
      0, 2, 20, 0,                     // allowed, container-inherit, entry size 20
      0x01, 0, 0x10, 0,                // mask
      1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};  // S-1-1-0
  EXPECT_EQ(Bytes(buffer, 28), expected);
  EXPECT_EQ(buffer[28], 0xCC);

  // Another 20-byte entry would need 48 bytes, but the list was declared with 28. The limit is
  // that declared size, not the 40 bytes of the buffer.
  EXPECT_FALSE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, world));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALLOTTED_SPACE_EXCEEDED));
  // The list is full here too, so the expected error also fixes the order of the checks: flags
  // before space.
  EXPECT_FALSE(AddAccessAllowedAceEx(acl, ACL_REVISION, 0x40, GENERIC_ALL, world));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  LPVOID ace = nullptr;
  ASSERT_TRUE(GetAce(acl, 0, &ace));
  EXPECT_EQ(ace, buffer + 8);
  // Indexes start at zero, so with one entry index 1 is already past the end.
  EXPECT_FALSE(GetAce(acl, 1, &ace));

  // One byte less than the ACL header itself needs.
  EXPECT_FALSE(InitializeAcl(acl, 7, ACL_REVISION));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  FreeSid(world);
}

TEST(SecurityDescriptor, SelfRelativeFormCarriesThePiecesOfTheAbsoluteOne) {
  PSID owner = Allocate(5, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);
  PSID world = Allocate(1, 1, SECURITY_WORLD_RID);
  alignas(4) BYTE acl_bytes[32];
  auto* acl = reinterpret_cast<PACL>(acl_bytes);
  ASSERT_TRUE(InitializeAcl(acl, sizeof(acl_bytes), ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE, world));

  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  EXPECT_FALSE(InitializeSecurityDescriptor(&sd, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
  // The absolute descriptor stores pointers to the SID and the list, so both must stay alive while
  // `sd` is used. They are freed only at the end.
  ASSERT_TRUE(SetSecurityDescriptorOwner(&sd, owner, FALSE));
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, acl, TRUE));
  EXPECT_TRUE(IsValidSecurityDescriptor(&sd));
  // The list counts with its declared 32 bytes, although its header and one entry take only 28.
  EXPECT_EQ(GetSecurityDescriptorLength(&sd), sizeof(SECURITY_DESCRIPTOR) + 16 + 32);

  DWORD size = 0;
  EXPECT_FALSE(MakeSelfRelativeSD(&sd, nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The self-relative header is 20 bytes on every platform because it holds 32-bit offsets where
  // the absolute form holds pointers. With a 16-byte owner and a 32-byte list the total is 68.
  ASSERT_EQ(size, 20u + 16 + 32);
  std::vector<BYTE> relative(size);
  ASSERT_TRUE(MakeSelfRelativeSD(&sd, relative.data(), &size));
  EXPECT_EQ(GetSecurityDescriptorLength(relative.data()), size);

  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ASSERT_TRUE(GetSecurityDescriptorControl(relative.data(), &control, &revision));
  // The defaulted bit comes from the last argument given to SetSecurityDescriptorDacl above. The
  // owner was set with FALSE, so it adds no bit.
  EXPECT_EQ(control, SE_SELF_RELATIVE | SE_DACL_PRESENT | SE_DACL_DEFAULTED);
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(relative.data(), &present, &dacl, &defaulted));
  EXPECT_TRUE(present);
  EXPECT_TRUE(defaulted);
  ASSERT_NE(dacl, nullptr);
  EXPECT_EQ(Bytes(dacl, 32), Bytes(acl_bytes, 32));
  PSID read_owner = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorOwner(relative.data(), &read_owner, &defaulted));
  EXPECT_TRUE(EqualSid(read_owner, owner));
  // No group was set, so the call must overwrite this non-null start value with null.
  PSID group = owner;
  ASSERT_TRUE(GetSecurityDescriptorGroup(relative.data(), &group, &defaulted));
  EXPECT_EQ(group, nullptr);

  // A self-relative descriptor is not changed in place.
  EXPECT_FALSE(SetSecurityDescriptorDacl(relative.data(), FALSE, nullptr, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
  FreeSid(owner);
  FreeSid(world);
}

}  // namespace
