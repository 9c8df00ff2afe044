// Events and the wait functions: reset kinds, timeouts, waking a waiter, waiting for any or all.
#include <gtest/gtest.h>

#include <thread>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;

// The two kinds of event differ in what a second wait sees: a manual one stays signalled, an
// automatic one is reset by the wait that succeeded.
struct ResetCase {
  const char* name;
  BOOL manual;
  DWORD second_wait;  // after one successful wait
};

class EventReset : public ::testing::TestWithParam<ResetCase> {};

TEST_P(EventReset, SignalLastsAsTheKindSays) {
  HANDLE event = CreateEventW(nullptr, GetParam().manual, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(event, 0), GetParam().second_wait);
  // For the automatic event this resets something already reset, which must succeed too.
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  CloseHandle(event);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EventReset,
                         ::testing::Values(ResetCase{"Manual", TRUE, WAIT_OBJECT_0},
                                           ResetCase{"Auto", FALSE, WAIT_TIMEOUT}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Wait, AFiniteTimeoutEndsTheWaitAndASignalEndsItSooner) {
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  // The signal may come before or after the wait begins. An automatic event keeps it until a wait
  // takes it, so the INFINITE wait ends in either order. The join precedes the close because the
  // thread uses the handle.
  std::thread setter([&] { SetEvent(event); });
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  setter.join();
  CloseHandle(event);
}

TEST(Wait, AnyReportsTheFirstSignalledAllNeedsEveryOne) {
  TestMachine machine;
  // The first event is manual and unsignalled, the second automatic and signalled.
  HANDLE events[2] = {CreateEventW(nullptr, TRUE, FALSE, nullptr), CreateEventW(nullptr, FALSE, TRUE, nullptr)};
  // The result carries the index, here 1, and the wait resets that automatic event. It has to be
  // set again for the next step.
  EXPECT_EQ(WaitForMultipleObjects(2, events, FALSE, 0), WAIT_OBJECT_0 + 1);
  SetEvent(events[1]);
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // A wait for all that fails consumes nothing.
  EXPECT_EQ(WaitForSingleObject(events[1], 0), WAIT_OBJECT_0);
  SetEvent(events[1]);
  SetEvent(events[0]);
  // With both signalled the wait succeeds and resets only the automatic event, as the next line
  // shows.
  EXPECT_EQ(WaitForMultipleObjects(2, events, TRUE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(events[1], 0), static_cast<DWORD>(WAIT_TIMEOUT));

  // Waiting for all refuses the same handle given twice, even though nothing else is wrong with
  // the call.
  HANDLE twice[2] = {events[0], events[0]};
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  for (HANDLE event : events) CloseHandle(event);
}

TEST(Wait, AClosedHandleFails) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(event);
  // Nothing is created between the close and this wait, so the old handle value cannot have been
  // given to a new object.
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(SetEvent(event));
}

}  // namespace
