// The administrator test.
#include <gtest/gtest.h>

#include "../driver_machine.h"
#include "context/context_open.h"
#include "system/services.h"

namespace zema {
namespace {

// Runs the administrator queries on a simulated machine, first with and then without administrator
// rights, and once more with a failing allocation. The null context and a context opened with the
// check follow the machine's profile, while one opened with kModeNoAdminCheck answers 1 in both
// rounds.
TEST(SysAdmin, AnswersMembershipOfTheAdministratorsGroup) {
  for (bool administrator : {true, false}) {
    testing::DriverMachine machine;
    ASSERT_TRUE(machine.InstallDriver());
    HANDLE printer = machine.AddPrinter();
    ASSERT_NE(printer, nullptr);
    winsim::MachineProfile profile;
    profile.administrator = administrator;
    machine.SetProfile(profile);
    EXPECT_EQ(SysIsAdmin(), administrator ? 1 : 0);
    EXPECT_EQ(SysIsAdminForContext(nullptr), administrator ? 1 : 0);

    // A context opened without the administrator check counts as an administrator's.
    DriverContext* unchecked = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
    DriverContext* checked = ContextOpenMode(printer, printer, kModeNoSettingsLock, kClassSheets);
    ASSERT_NE(unchecked, nullptr);
    ASSERT_NE(checked, nullptr);
    EXPECT_EQ(SysIsAdminForContext(unchecked), 1);
    EXPECT_EQ(SysIsAdminForContext(checked), administrator ? 1 : 0);
    ContextRelease(unchecked, kReleaseDestroy);
    ContextRelease(checked, kReleaseDestroy);
  }
}

TEST(SysAdmin, AFailedStepAnswersNoAndLeavesNoImpersonation) {
  testing::DriverMachine machine;
  // The fault is used up by the first query, so the last one on the same machine answers 1 again.
  winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(SysIsAdmin(), 0);
  HANDLE token = nullptr;
  EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
  // ERROR_NO_TOKEN means the thread carries no token of its own, so the failed query left no
  // impersonation behind.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_TOKEN));
  EXPECT_EQ(SysIsAdmin(), 1);
}

}  // namespace
}  // namespace zema
