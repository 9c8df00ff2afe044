// A named mutex keeps the security its creator gave it, and every later open by name (through
// CreateMutexW too, which asks for every right) gets only what the DACL grants the opener.
#include <gtest/gtest.h>

#include <vector>

#include "winsim/testing.h"
#include "winsim/testing_kernel.h"
#include "winsim/win32.h"

namespace {

using winsim::MachineProfile;
using winsim::testing::TestMachine;

// Creates named mutexes under a chosen DACL, then opens them by name, mostly under other user
// profiles, to check which requested rights are granted or refused. Each table row picks a DACL,
// an opener and an access mask; the security helper turns the DACL into attributes for the
// creating call, and the profile is switched only afterwards, so creator and opener can differ. A
// second test follows the kept security record through the closing of two handles and the making
// of a new mutex under the same name.
enum class Dacl { EveryoneWaitAndRelease, Null, AdministratorsOnly, NoneGiven };

// The creator's descriptor, kept alive with what it points at.
struct Security {
  // An ACL must be aligned, which a plain byte array does not promise. The largest list built here
  // takes 32 bytes: 8 for the ACL header, 8 for the entry's header and mask, 16 for a SID with two
  // subauthorities.
  alignas(8) BYTE acl[128] = {};
  SECURITY_DESCRIPTOR descriptor{};
  // Points into this same object, so a copied Security would still refer to the descriptor of the
  // one it was copied from.
  SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};

  // The result points into this object and is good only while it lives. Null for NoneGiven means
  // the mutex is created with no attributes at all.
  SECURITY_ATTRIBUTES* Make(Dacl dacl) {
    if (dacl == Dacl::NoneGiven) return nullptr;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    if (dacl == Dacl::Null) {
      // A DACL that is present but null grants everyone everything, unlike an empty list, which
      // grants nothing.
      SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
      return &attributes;
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY, nt = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    if (dacl == Dacl::EveryoneWaitAndRelease)
      AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &sid);
    else
      AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &sid);
    auto* list = reinterpret_cast<PACL>(acl);
    InitializeAcl(list, sizeof(acl), ACL_REVISION);
    AddAccessAllowedAce(list, ACL_REVISION,
                        dacl == Dacl::EveryoneWaitAndRelease ? SYNCHRONIZE | MUTEX_MODIFY_STATE : MUTEX_ALL_ACCESS, sid);
    // The entry holds its own copy of the SID, so it can be freed here. The descriptor, by
    // contrast, keeps only a pointer to the list, which is why the list is a member.
    FreeSid(sid);
    SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE);
    return &attributes;
  }
};

MachineProfile Opener(const char* user, bool administrator) {
  MachineProfile profile;
  profile.user_name = user;
  profile.administrator = administrator;
  return profile;
}

// No row asks OpenMutexW for a mask of 0, so the value is free to mark this path.
constexpr DWORD kThroughCreate = 0;  // the opener calls CreateMutexW

struct Case {
  const char* what;
  Dacl dacl;
  MachineProfile opener;
  DWORD access;
  DWORD error;  // 0: the open succeeds
};

TEST(MutexSecurity, AnOpenGetsOnlyWhatTheDaclGrants) {
  const MachineProfile creator;  // an administrator
  const Case cases[] = {
      {"the two granted rights", Dacl::EveryoneWaitAndRelease, creator, SYNCHRONIZE | MUTEX_MODIFY_STATE, 0},
      {"every right, not granted", Dacl::EveryoneWaitAndRelease, creator, MUTEX_ALL_ACCESS, ERROR_ACCESS_DENIED},
      {"CreateMutexW asks for every right", Dacl::EveryoneWaitAndRelease, creator, kThroughCreate, ERROR_ACCESS_DENIED},
      {"generic execute: the owner may read the security", Dacl::EveryoneWaitAndRelease, creator, GENERIC_EXECUTE, 0},
      {"generic execute by another user", Dacl::EveryoneWaitAndRelease, Opener("other", false), GENERIC_EXECUTE,
       ERROR_ACCESS_DENIED},
      {"generic all", Dacl::EveryoneWaitAndRelease, creator, GENERIC_ALL, ERROR_ACCESS_DENIED},
      {"the maximum allowed", Dacl::EveryoneWaitAndRelease, Opener("other", false), MAXIMUM_ALLOWED, 0},
      {"a null DACL allows everything", Dacl::Null, Opener("other", false), MUTEX_ALL_ACCESS, 0},
      {"a null DACL allows CreateMutexW", Dacl::Null, Opener("other", false), kThroughCreate, 0},
      {"administrators only, a standard user", Dacl::AdministratorsOnly, Opener("zemauser", false), SYNCHRONIZE,
       ERROR_ACCESS_DENIED},
      {"administrators only, an administrator", Dacl::AdministratorsOnly, Opener("other", true), MUTEX_ALL_ACCESS, 0},
      {"the default DACL, the creator as a standard user", Dacl::NoneGiven, Opener("zemauser", false), MUTEX_ALL_ACCESS,
       0},
      {"the default DACL, another standard user", Dacl::NoneGiven, Opener("other", false), SYNCHRONIZE,
       ERROR_ACCESS_DENIED},
      {"the default DACL, another administrator", Dacl::NoneGiven, Opener("other", true), MUTEX_ALL_ACCESS, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh machine for each row, since all rows use the same mutex name.
    TestMachine machine(creator);
    Security security;
    HANDLE made = CreateMutexW(security.Make(c.dacl), FALSE, u"Global\\Guarded");
    ASSERT_NE(made, nullptr);
    machine.SetProfile(c.opener);
    // Cleared so that an error left by an earlier call can't pass for the expected one.
    SetLastError(0);
    HANDLE opened = c.access == kThroughCreate ? CreateMutexW(nullptr, FALSE, u"Global\\Guarded")
                                               : OpenMutexW(c.access, FALSE, u"Global\\Guarded");
    if (c.error) {
      EXPECT_EQ(opened, nullptr);
      EXPECT_EQ(GetLastError(), c.error);
    } else {
      EXPECT_NE(opened, nullptr);
      // The opener reaches the creator's object, not one of its own.
      EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_OBJECT_0);
      EXPECT_TRUE(ReleaseMutex(opened));
      CloseHandle(opened);
    }
    // Held until now because closing the last handle would end the object, and the opener's
    // CreateMutexW would then make a new one.
    CloseHandle(made);
  }
}

TEST(MutexSecurity, TheRecordGoesWithTheLastHandle) {
  TestMachine machine;
  Security security;
  HANDLE made = CreateMutexW(security.Make(Dacl::Null), FALSE, u"Recorded");
  HANDLE again = OpenMutexW(SYNCHRONIZE, FALSE, u"Recorded");
  CloseHandle(made);
  EXPECT_TRUE(winsim::testing::NamedObjectSecurity(u"Recorded").has_value());
  CloseHandle(again);
  EXPECT_FALSE(winsim::testing::NamedObjectSecurity(u"Recorded").has_value());
  // A new mutex of that name is a new object with the security its own creator gives.
  HANDLE fresh = CreateMutexW(nullptr, FALSE, u"Recorded");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  // The first mutex was given a descriptor, so a record left over from it would show here.
  EXPECT_FALSE(winsim::testing::NamedObjectSecurity(u"Recorded")->descriptor_given);
  CloseHandle(fresh);
}

}  // namespace
