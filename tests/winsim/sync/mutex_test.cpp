// Mutexes: recursive ownership, names and their namespaces, abandonment by a thread, and the
// security a creator gives a named one.
#include <gtest/gtest.h>

#include <thread>

#include "winsim/testing.h"
#include "winsim/testing_kernel.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;

// Ownership belongs to a thread, so the probe has to wait on a thread of its own. It gives back
// whatever it gets before that thread ends, because ending as owner would abandon the mutex and
// change what the next wait reports. The join comes before result is read.
DWORD WaitFromOtherThread(HANDLE handle, DWORD milliseconds) {
  DWORD result = 0;
  std::thread([&] {
    result = WaitForSingleObject(handle, milliseconds);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ReleaseMutex(handle);
  }).join();
  return result;
}

TEST(Mutex, OwnerTakesAgainAndMustReleaseAsOften) {
  TestMachine machine;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  ASSERT_NE(mutex, nullptr);
  // Creating with TRUE counts as the first hold and these two waits add the second and third,
  // which is where the loop's 3 comes from. The INFINITE wait would never return if an owner could
  // block on its own mutex.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
  for (int held = 3; held > 0; --held) {
    // The probe comes before each release, so the other thread times out with 3, 2 and 1 holds
    // left. One release too few is not enough to free the mutex.
    EXPECT_EQ(WaitFromOtherThread(mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << held << " still held";
    EXPECT_TRUE(ReleaseMutex(mutex));
  }
  // The count is now zero, so a fourth release has no hold to give up and must fail without
  // changing the mutex. The probe below then gets it at once.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_EQ(WaitFromOtherThread(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(mutex));
}

TEST(Mutex, ReleaseByAThreadThatDoesNotOwnItFails) {
  TestMachine machine;
  HANDLE mutex = CreateMutexW(nullptr, TRUE, u"Local\\Owned");
  // Both results start with values the test does not expect, so the checks pass only if the thread
  // has written them.
  BOOL released = TRUE;
  DWORD error = 0;
  std::thread([&] {
    released = ReleaseMutex(mutex);
    // The last error is kept per thread, so it must be read here. Reading it after the join would
    // give the main thread's value.
    error = GetLastError();
  }).join();
  EXPECT_FALSE(released);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
  // The main thread has owned the mutex since its creation, and the refused release must not have
  // taken that away.
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(Mutex, AThreadThatEndsOwningItAbandonsIt) {
  TestMachine machine;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Abandoned");
  // The thread takes the mutex and returns without releasing it. The join makes sure it has ended
  // before the main thread waits.
  std::thread([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); }).join();
  // WAIT_ABANDONED still hands over ownership, which is why the release that follows succeeds.
  EXPECT_EQ(WaitForSingleObject(mutex, 1000), static_cast<DWORD>(WAIT_ABANDONED));
  // The new owner holds it normally from then on.
  EXPECT_TRUE(ReleaseMutex(mutex));
  // The abandonment is reported once, to the first new owner. This later wait gets the ordinary
  // result.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
  CloseHandle(mutex);
}

TEST(Mutex, ASecondCreateOpensTheSameObjectAndIgnoresInitialOwnership) {
  TestMachine machine;
  HANDLE first = CreateMutexW(nullptr, FALSE, u"Global\\Settings");
  ASSERT_NE(first, nullptr);
  // Creating and opening both return a valid handle, so the last error is the only sign of which
  // one happened. A fresh creation must therefore leave ERROR_SUCCESS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  HANDLE second = CreateMutexW(nullptr, TRUE, u"Global\\Settings");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(ReleaseMutex(second));  // the request for ownership was ignored
  // The hold is taken through one handle and released through the other, which works only if
  // ownership is kept with the object and not with the handle.
  ASSERT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(second));  // one object behind both handles
  CloseHandle(first);
  CloseHandle(second);
}

// One mutex is created under the first name and then looked up by the second; same tells whether
// the lookup must reach it.
struct NameCase {
  const char16_t* created;
  const char16_t* opened;
  bool same;
};

class MutexNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(MutexNames, OpenFindsOnlyTheSameName) {
  TestMachine machine;
  HANDLE created = CreateMutexW(nullptr, FALSE, GetParam().created);
  ASSERT_NE(created, nullptr);
  HANDLE opened = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, GetParam().opened);
  if (GetParam().same) {
    EXPECT_NE(opened, nullptr);
    CloseHandle(opened);
  } else {
    EXPECT_EQ(opened, nullptr);
    // The error separates a name that does not exist from one that was found but refused for
    // another reason.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  CloseHandle(created);
}

// A name without a prefix belongs to the Local namespace, so "Name" and "Local\Name" meet, while
// Global is separate. The prefix is compared without regard to case but the rest is not:
// "local\Name" matches "LOCAL\Name", yet "Name" does not match "NAME". Characters such as a colon,
// slash or star count as they stand, so "a:b/c *?" is not found as "a_b_c___".
INSTANTIATE_TEST_SUITE_P(Namespaces, MutexNames,
                         ::testing::Values(NameCase{u"Name", u"Name", true}, NameCase{u"Name", u"Local\\Name", true},
                                           NameCase{u"local\\Name", u"LOCAL\\Name", true},
                                           NameCase{u"Global\\Name", u"global\\Name", true},
                                           NameCase{u"Global\\Name", u"Local\\Name", false},
                                           NameCase{u"Name", u"NAME", false},
                                           NameCase{u"a:b/c *?", u"a:b/c *?", true},
                                           NameCase{u"a:b/c *?", u"a_b_c___", false}));

TEST(Mutex, NameRulesAndItsEnd) {
  TestMachine machine;
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Nobody"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A backslash may only end the namespace prefix. What follows "Local\" here is "dir\name", whose
  // own backslash makes the whole name fail.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Local\\dir\\name"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

  // A name held by an event is not a mutex's to take.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, u"Shared");
  // Events and mutexes share one set of names. A clash of types gives no handle at all, unlike a
  // second mutex of the same name, which opens with ERROR_ALREADY_EXISTS.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Shared"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);

  // The object goes with its last handle, and with it the name.
  HANDLE mutex = CreateMutexA(nullptr, FALSE, "Transient");
  ASSERT_NE(mutex, nullptr);
  CloseHandle(mutex);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, u"Transient"), nullptr);
}

TEST(Mutex, TheCreatorsDaclIsRecorded) {
  TestMachine machine;
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  // One subauthority under the world authority makes the SID S-1-1-0, the text expected in the
  // recorded entry below. The SID is allocated here and must be given back with FreeSid.
  ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
  // An ACL has to start on a DWORD boundary, which a plain byte array does not promise. The 64
  // bytes are ample: 8 for the header and 20 for one entry with a 12-byte SID.
  alignas(4) BYTE acl_bytes[64];
  auto* acl = reinterpret_cast<PACL>(acl_bytes);
  ASSERT_TRUE(InitializeAcl(acl, sizeof(acl_bytes), ACL_REVISION));
  ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE | MUTEX_MODIFY_STATE, everyone));
  SECURITY_DESCRIPTOR sd;
  ASSERT_TRUE(InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION));
  // The descriptor stores a pointer to the ACL and not a copy, so acl_bytes must stay alive until
  // the mutex has been created.
  ASSERT_TRUE(SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE));
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), &sd, FALSE};

  HANDLE mutex = CreateMutexW(&attributes, FALSE, u"Global\\Guarded");
  ASSERT_NE(mutex, nullptr);
  auto record = winsim::testing::NamedObjectSecurity(u"Global\\Guarded");
  ASSERT_TRUE(record.has_value());
  EXPECT_TRUE(record->descriptor_given);
  EXPECT_TRUE(record->dacl_present);
  // A DACL that is present but null grants everyone access, so it is told apart from one that is
  // present and holds entries.
  EXPECT_FALSE(record->null_dacl);
  ASSERT_EQ(record->aces.size(), 1u);
  EXPECT_EQ(record->aces[0], (winsim::testing::AceRecord{ACCESS_ALLOWED_ACE_TYPE, 0,
                                                        SYNCHRONIZE | MUTEX_MODIFY_STATE, "S-1-1-0"}));

  HANDLE plain = CreateMutexW(nullptr, FALSE, u"Plain");
  auto plain_record = winsim::testing::NamedObjectSecurity(u"Plain");
  ASSERT_TRUE(plain_record.has_value());
  // A mutex made without attributes still has a record, one that says no descriptor was given. A
  // name that was never created has no record at all.
  EXPECT_FALSE(plain_record->descriptor_given);
  EXPECT_FALSE(winsim::testing::NamedObjectSecurity(u"Never").has_value());
  CloseHandle(plain);
  CloseHandle(mutex);
  FreeSid(everyone);
}

}  // namespace
