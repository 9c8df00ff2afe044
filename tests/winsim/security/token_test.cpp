// Tokens answer for the profile's user: its SID, its groups (Administrators only for an
// administrator), impersonation per thread, membership and access checks.
#include <gtest/gtest.h>

#include <thread>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::MachineProfile;
using winsim::testing::TestMachine;

// S-1-5-32-544. Descriptors keep only a pointer to a SID, so callers hold the returned vector in a
// named variable for as long as the descriptor is used.
std::vector<BYTE> AdministratorsSid() {
  return {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0};
}

// Fields not set here keep the defaults of MachineProfile.
MachineProfile Profile(bool administrator, const char* user = "zemauser") {
  MachineProfile profile;
  profile.administrator = administrator;
  profile.user_name = user;
  return profile;
}

// Reads a token class with the two-call protocol.
std::vector<BYTE> Query(HANDLE token, TOKEN_INFORMATION_CLASS which) {
  // Besides the size probe and the full read, a buffer one byte short must be refused. The final
  // size check catches a call that reports another size once it succeeds.
  DWORD needed = 0;
  EXPECT_FALSE(GetTokenInformation(token, which, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  EXPECT_FALSE(GetTokenInformation(token, which, buffer.data(), needed - 1, &needed));
  EXPECT_TRUE(GetTokenInformation(token, which, buffer.data(), needed, &needed));
  EXPECT_EQ(buffer.size(), needed);
  return buffer;
}

// The answer is the enabled state of the first matching group, so a group that is listed but not
// enabled counts as absent. The SID pointers lead back into the same buffer, which must stay alive
// during the search.
bool HasGroup(const std::vector<BYTE>& groups_buffer, const std::vector<BYTE>& sid) {
  const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(groups_buffer.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    const SID_AND_ATTRIBUTES& group = groups->Groups[i];
    // Each SID must lie wholly inside the returned buffer, since a pointer to anywhere else could
    // outlive its target.
    EXPECT_GE(static_cast<const BYTE*>(group.Sid), groups_buffer.data());
    EXPECT_LE(static_cast<const BYTE*>(group.Sid) + GetLengthSid(group.Sid), groups_buffer.data() + groups_buffer.size());
    if (GetLengthSid(group.Sid) == sid.size() && EqualSid(group.Sid, const_cast<BYTE*>(sid.data())))
      return (group.Attributes & SE_GROUP_ENABLED) != 0;
  }
  return false;
}

class TokenFor : public ::testing::TestWithParam<bool> {};

TEST_P(TokenFor, GroupsAndMembershipFollowTheProfile) {
  const bool administrator = GetParam();
  // The profile must be in place before the token is opened, because the token's groups are
  // expected to follow it.
  TestMachine machine(Profile(administrator));
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  std::vector<BYTE> admins = AdministratorsSid();
  EXPECT_EQ(HasGroup(Query(token, TokenGroups), admins), administrator);
  EXPECT_TRUE(HasGroup(Query(token, TokenGroups), {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}));  // Everyone

  // Starting from the wrong answer makes the test fail if the call succeeds without writing a
  // result.
  BOOL member = !administrator;
  // With a null token the call judges the calling thread, which is not impersonating here, so the
  // process's user decides.
  ASSERT_TRUE(CheckTokenMembership(nullptr, admins.data(), &member));
  EXPECT_EQ(member != FALSE, administrator);
  // A primary token is not asked directly.
  EXPECT_FALSE(CheckTokenMembership(token, admins.data(), &member));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_IMPERSONATION_TOKEN));
  CloseHandle(token);
}

INSTANTIATE_TEST_SUITE_P(Profiles, TokenFor, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Administrator" : "User"; });

TEST(Token, UserSidIsTheSameForOneUserAndDiffersForAnother) {
  // Each call builds its own machine, so equal results for one name show that the SID depends on
  // the user and not on the machine instance. The SID is copied out because it points into the
  // local buffer.
  auto user_sid = [](const char* name) {
    TestMachine machine(Profile(true, name));
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    std::vector<BYTE> buffer = Query(token, TokenUser);
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    EXPECT_TRUE(IsValidSid(user->User.Sid));
    const auto* sid = static_cast<const BYTE*>(user->User.Sid);
    std::vector<BYTE> bytes(sid, sid + GetLengthSid(user->User.Sid));
    CloseHandle(token);
    return bytes;
  };
  std::vector<BYTE> first = user_sid("alice");
  // Eight fixed bytes plus five subauthorities of four bytes: 8 + 5 * 4 = 28.
  EXPECT_EQ(first.size(), 28u);  // S-1-5-21-x-y-z-rid
  EXPECT_EQ(user_sid("alice"), first);
  EXPECT_NE(user_sid("bob"), first);
}

// Reading who a token is, or asking a question about it, needs a handle opened with TOKEN_QUERY.
TEST(Token, EveryQuestionNeedsTheQueryRight) {
  TestMachine machine;
  // Only an impersonation token suits all three questions. The primary process token would make
  // two of them fail for a reason other than the missing right.
  ImpersonateSelf(SecurityImpersonation);
  std::vector<BYTE> admins = AdministratorsSid();
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  // AccessCheck refuses a descriptor without owner and group, so both are set to leave the query
  // right as the only thing that varies.
  SetSecurityDescriptorOwner(&sd, admins.data(), FALSE);
  SetSecurityDescriptorGroup(&sd, admins.data(), FALSE);
  struct Question {
    const char* what;
    // The lambdas capture nothing and so convert to this plain function pointer. Each one returns
    // whether the call itself worked, not what it found out.
    BOOL (*ask)(HANDLE token, PSID sid, PSECURITY_DESCRIPTOR sd);
  };
  const Question questions[] = {
      {"GetTokenInformation",
       [](HANDLE token, PSID, PSECURITY_DESCRIPTOR) {
         // Big enough for a TOKEN_USER and its SID, so a small buffer cannot be the cause of a
         // failure.
         BYTE buffer[256];
         DWORD needed = 0;
         return GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &needed);
       }},
      {"CheckTokenMembership",
       [](HANDLE token, PSID sid, PSECURITY_DESCRIPTOR) {
         BOOL member = FALSE;
         return CheckTokenMembership(token, sid, &member);
       }},
      {"AccessCheck",
       [](HANDLE token, PSID, PSECURITY_DESCRIPTOR sd) {
         // Read, write, execute and all, in that order. The request below is the specific right 1,
         // which needs no mapping.
         GENERIC_MAPPING mapping = {1, 2, 4, 7};
         PRIVILEGE_SET privileges;
         DWORD size = sizeof(privileges), granted = 0;
         BOOL status = FALSE;
         return AccessCheck(sd, token, 1, &mapping, &privileges, &size, &granted, &status);
       }},
  };
  for (const Question& q : questions) {
    // The first mask lacks TOKEN_QUERY, the second is that right alone, and TOKEN_READ includes it
    // among others.
    for (DWORD access : {DWORD{TOKEN_DUPLICATE | TOKEN_IMPERSONATE}, DWORD{TOKEN_QUERY}, DWORD{TOKEN_READ}}) {
      SCOPED_TRACE(testing::Message() << q.what << " with access 0x" << std::hex << access);
      HANDLE token = nullptr;
      // TRUE checks the opening against the process's own identity instead of the impersonated
      // one.
      ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), access, TRUE, &token));
      const bool may_query = (access & TOKEN_QUERY) != 0;
      EXPECT_EQ(q.ask(token, admins.data(), &sd) != FALSE, may_query);
      if (!may_query) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      }
      CloseHandle(token);
    }
  }
  // Impersonation stays on the thread until it is reverted, and the next test starts by expecting
  // no thread token.
  RevertToSelf();
}

TEST(Impersonation, ThreadTokenExistsOnlyWhileTheThreadImpersonates) {
  TestMachine machine;
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));

  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
  BOOL member = FALSE;
  std::vector<BYTE> admins = AdministratorsSid();
  EXPECT_TRUE(CheckTokenMembership(token, admins.data(), &member));
  // This holds because the default profile is an administrator.
  EXPECT_TRUE(member);
  CloseHandle(token);

  // Impersonation belongs to the thread that asked for it.
  bool other_has_token = true;
  // The flag starts as true, so only a refused open in the new thread can clear it. The join makes
  // that write visible before the flag is read.
  std::thread([&] {
    HANDLE other = nullptr;
    other_has_token = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &other) != FALSE;
  }).join();
  EXPECT_FALSE(other_has_token);

  ASSERT_TRUE(RevertToSelf());
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
}

TEST(UserName, FollowsTheSizeProtocol) {
  TestMachine machine(Profile(false, "kim"));
  WCHAR buffer[8];
  // "kim" needs four units with its terminator, so three is one short, although the real buffer
  // holds eight. The failed call writes 4 back, and the next call passes that value on.
  DWORD size = 3;
  EXPECT_FALSE(GetUserNameW(buffer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 4u);
  ASSERT_TRUE(GetUserNameW(buffer, &size));
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::u16string(buffer), u"kim");
}

// `desired` is the mask asked for; `status` and `granted` are the decision expected back. With
// `null_dacl` the descriptor has a DACL marked present but null.
struct AccessCase {
  const char* name;
  bool administrator;
  bool null_dacl;
  DWORD desired;
  BOOL status;
  DWORD granted;
};

class Access : public ::testing::TestWithParam<AccessCase> {};

// The descriptor: owner Administrators, group SYSTEM, and a DACL that gives Administrators
// everything and Everyone the right to read.
TEST_P(Access, GrantsWhatTheDaclGivesTheToken) {
  const AccessCase& c = GetParam();
  TestMachine machine(Profile(c.administrator));
  std::vector<BYTE> admins = AdministratorsSid();
  // S-1-5-18 for SYSTEM, followed by S-1-1-0 for Everyone.
  std::vector<BYTE> system = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
  std::vector<BYTE> world = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  alignas(4) BYTE acl_bytes[64];
  auto* acl = reinterpret_cast<PACL>(acl_bytes);
  ASSERT_TRUE(InitializeAcl(acl, sizeof(acl_bytes), ACL_REVISION));
  // The entries hold generic rights, which AccessCheck must translate through the mapping.
  // GENERIC_READ becomes 0x0001, and GENERIC_ALL becomes 0x000F with the standard rights.
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, admins.data()));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_READ, world.data()));
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorOwner(&sd, admins.data(), FALSE);
  SetSecurityDescriptorGroup(&sd, system.data(), FALSE);
  SetSecurityDescriptorDacl(&sd, TRUE, c.null_dacl ? nullptr : acl, FALSE);

  // AccessCheck takes only impersonation tokens, so the thread impersonates its own user first.
  ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
  GENERIC_MAPPING mapping = {0x0001, 0x0002, 0x0004, 0x000F | STANDARD_RIGHTS_REQUIRED};
  PRIVILEGE_SET privileges;
  DWORD privileges_size = sizeof(privileges);
  // Neither start value is an expected answer, so an output left unwritten shows up.
  DWORD granted = 0xDEAD;
  BOOL status = -1;
  // The call succeeds even when access is denied; the decision is in `status`, and a denial also
  // sets the last error.
  ASSERT_TRUE(AccessCheck(&sd, token, c.desired, &mapping, &privileges, &privileges_size, &granted, &status));
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(granted, c.granted);
  if (!status) {
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  }
  CloseHandle(token);
  RevertToSelf();
}

// A request is granted whole or not at all. UserCannotWrite asks for 0x0003, Everyone's entry
// gives only 0x0001, and the result is 0 rather than the readable part. MAXIMUM_ALLOWED instead
// returns whatever the entries give, 0x0001 for the plain user. A null DACL grants exactly what
// was asked, WRITE_DAC included.
INSTANTIATE_TEST_SUITE_P(
    Cases, Access,
    ::testing::Values(AccessCase{"AdminWrites", true, false, 0x0002, TRUE, 0x0002},
                      AccessCase{"UserReads", false, false, 0x0001, TRUE, 0x0001},
                      AccessCase{"UserCannotWrite", false, false, 0x0003, FALSE, 0},
                      AccessCase{"AdminMaximum", true, false, MAXIMUM_ALLOWED, TRUE, 0x000F | STANDARD_RIGHTS_REQUIRED},
                      AccessCase{"UserMaximum", false, false, MAXIMUM_ALLOWED, TRUE, 0x0001},
                      AccessCase{"NullDaclLetsEveryoneIn", false, true, 0x0002 | WRITE_DAC, TRUE, 0x0002 | WRITE_DAC}),
    [](const auto& info) { return std::string(info.param.name); });

// Each step removes the obstacle of the one before, so every refusal has its own cause: token
// kind, missing owner and group, generic right, small buffer, then null buffer. Reordering the
// steps would change which error appears.
TEST(AccessCheckCall, RefusesAPrimaryTokenAndUnmappedRights) {
  TestMachine machine;
  HANDLE primary = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &primary));
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  GENERIC_MAPPING mapping = {1, 2, 4, 7};
  PRIVILEGE_SET privileges;
  DWORD size = sizeof(privileges), granted = 0;
  BOOL status = FALSE;
  EXPECT_FALSE(AccessCheck(&sd, primary, 1, &mapping, &privileges, &size, &granted, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_IMPERSONATION_TOKEN));
  CloseHandle(primary);

  // The identification level is enough for an access check, although it does not allow acting as
  // the user.
  ImpersonateSelf(SecurityIdentification);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
  // Without owner and group the descriptor cannot be checked.
  EXPECT_FALSE(AccessCheck(&sd, token, 1, &mapping, &privileges, &size, &granted, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SECURITY_DESCR));
  std::vector<BYTE> admins = AdministratorsSid();
  SetSecurityDescriptorOwner(&sd, admins.data(), FALSE);
  SetSecurityDescriptorGroup(&sd, admins.data(), FALSE);
  // The mapping translates the descriptor's entries, not the request. A caller must map generic
  // bits in the desired mask beforehand.
  EXPECT_FALSE(AccessCheck(&sd, token, GENERIC_READ, &mapping, &privileges, &size, &granted, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_GENERIC_NOT_MAPPED));
  size = 4;
  EXPECT_FALSE(AccessCheck(&sd, token, 1, &mapping, &privileges, &size, &granted, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The refused call wrote the needed size back, so the next call fails for its null pointer and
  // not for a small size.
  EXPECT_EQ(size, sizeof(PRIVILEGE_SET));
  // There must be a privilege set to write the used privileges to.
  EXPECT_FALSE(AccessCheck(&sd, token, 1, &mapping, nullptr, &size, &granted, &status));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
  CloseHandle(token);
  RevertToSelf();
}

}  // namespace
