// The settings mutex and the two cache locks.
#include <gtest/gtest.h>

#include <thread>

#include "../driver_machine.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/services.h"
#include "winsim/testing_kernel.h"

namespace zema {
namespace {

using testing::PrinterTest;

constexpr char16_t kMutexName[] = u"Global\\ZemaMutexTse";

// Whether another thread could take the settings mutex right now.
bool OtherThreadCanTake() {
  bool taken = false;
  std::thread([&] {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kMutexName);
    if (!mutex) return;
    taken = WaitForSingleObject(mutex, 0) == WAIT_OBJECT_0;
    if (taken) ReleaseMutex(mutex);
    CloseHandle(mutex);
  }).join();
  return taken;
}

class SettingsMutexTest : public PrinterTest {};

TEST_F(SettingsMutexTest, EveryoneMayOnlyWaitForAndReleaseIt) {
  SysLockSettings(nullptr);
  SysUnlockSettings(nullptr);
  auto security = winsim::testing::NamedObjectSecurity(kMutexName);
  ASSERT_TRUE(security.has_value());
  EXPECT_TRUE(security->dacl_present);
  EXPECT_FALSE(security->null_dacl);
  ASSERT_EQ(security->aces.size(), 1u);
  EXPECT_EQ(security->aces[0].trustee, "S-1-1-0");
  EXPECT_EQ(security->aces[0].mask, SYNCHRONIZE | MUTEX_MODIFY_STATE);
}

TEST_F(SettingsMutexTest, NestedLocksOfOneThreadNeedAsManyUnlocks) {
  SysLockSettings(nullptr);
  SysLockSettings(nullptr);
  EXPECT_FALSE(OtherThreadCanTake());
  SysUnlockSettings(nullptr);
  EXPECT_FALSE(OtherThreadCanTake());
  SysUnlockSettings(nullptr);
  EXPECT_TRUE(OtherThreadCanTake());
  {
    SettingsLock hold(nullptr);
    EXPECT_FALSE(OtherThreadCanTake());
  }
  EXPECT_TRUE(OtherThreadCanTake());
}

TEST_F(SettingsMutexTest, AContextWithoutTheSettingsLockNeverTouchesTheMutex) {
  DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoSettingsLock, kClassSheets);
  ASSERT_NE(context, nullptr);
  // A pending failure of the creation stays pending: the context did not create the mutex.
  winsim::testing::InjectFault("CreateMutexW", ERROR_ACCESS_DENIED);
  SysLockSettings(context);
  SysUnlockSettings(context);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Probe"), nullptr);

  // Nor does it wait once the mutex exists.
  SysLockSettings(nullptr);
  SysUnlockSettings(nullptr);
  winsim::testing::InjectFault("WaitForSingleObject", ERROR_INVALID_HANDLE);
  SysLockSettings(context);
  SysUnlockSettings(context);
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  CloseHandle(event);
  SysLockSettings(context);
  EXPECT_TRUE(OtherThreadCanTake());
  SysUnlockSettings(context);
  ContextRelease(context, kReleaseDestroy);
}

TEST_F(SettingsMutexTest, AContextWithTheSettingsLockTakesIt) {
  DriverContext* context = ContextOpen(printer_, printer_, kClassSheets);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->work->settings_lock, 1u);
  SysLockSettings(context);
  EXPECT_FALSE(OtherThreadCanTake());
  SysUnlockSettings(context);
  EXPECT_TRUE(OtherThreadCanTake());
  ContextRelease(context, kReleaseDestroy);
}

TEST_F(SettingsMutexTest, AFailedCreationRunsUnserialisedAndIsTriedAgain) {
  winsim::testing::InjectFault("CreateMutexW", ERROR_ACCESS_DENIED);
  SysLockSettings(nullptr);  // no mutex: nothing is held
  SysUnlockSettings(nullptr);
  EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, kMutexName), nullptr);
  SysLockSettings(nullptr);
  EXPECT_FALSE(OtherThreadCanTake());
  SysUnlockSettings(nullptr);
}

TEST_F(SettingsMutexTest, AMutexAnotherProcessMadeIsOpenedWithTheRightsItGrants) {
  // The mutex as another process made it: everyone may only wait for it and release it, so the
  // creation call, which asks for every right, is refused.
  SysLockSettings(nullptr);
  SysUnlockSettings(nullptr);
  HANDLE theirs = OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kMutexName);
  ASSERT_NE(theirs, nullptr);
  SysFreeLocks();
  SysInitLocks();
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, kMutexName), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SysLockSettings(nullptr);
  EXPECT_FALSE(OtherThreadCanTake());
  SysUnlockSettings(nullptr);
  EXPECT_TRUE(OtherThreadCanTake());
  CloseHandle(theirs);
}

TEST(CacheLocks, SectionsOutsideOneAndTwoDoNothingAndTheOthersNest) {
  SysInitLocks();
  for (int n : {0, 3, -1}) {
    SysEnterCacheLock(n);
    SysLeaveCacheLock(n);
  }
  // Recursive for the owning thread, exclusive for others.
  SysEnterCacheLock(1);
  SysEnterCacheLock(1);
  SysLeaveCacheLock(1);
  bool other_got_in = false;
  std::thread([&] {
    SysEnterCacheLock(2);  // the other section is free
    SysLeaveCacheLock(2);
    other_got_in = true;
  }).join();
  EXPECT_TRUE(other_got_in);
  SysLeaveCacheLock(1);
  SysFreeLocks();
  // After detach, a section is created again on first use.
  SysEnterCacheLock(1);
  SysLeaveCacheLock(1);
  SysFreeLocks();
}

}  // namespace
}  // namespace zema
