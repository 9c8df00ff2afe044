// Critical sections are recursive: the owner enters again at once and must leave as often
// before another thread gets in.
#include <gtest/gtest.h>

#include <thread>

#include "winsim/win32.h"

namespace {

bool OtherThreadCanEnter(CRITICAL_SECTION& section) {
  bool entered = false;
  std::thread([&] {
    entered = TryEnterCriticalSection(&section) != FALSE;
    if (entered) LeaveCriticalSection(&section);
  }).join();
  return entered;
}

TEST(CriticalSection, NestedEntriesNeedAsManyLeaves) {
  CRITICAL_SECTION section;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 4000));
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  EnterCriticalSection(&section);
  for (int held = 3; held > 0; --held) {
    EXPECT_FALSE(OtherThreadCanEnter(section)) << held << " entries still held";
    LeaveCriticalSection(&section);
  }
  EXPECT_TRUE(OtherThreadCanEnter(section));
  DeleteCriticalSection(&section);
}

}  // namespace
