// The clock calls on the frozen test clock, and the calendar conversions.
#include <gtest/gtest.h>

#include <cstring>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::AdvanceClock;
using winsim::testing::FreezeClock;
using winsim::testing::TestMachine;

// Checks the simulated clock and the calendar conversions against fixed instants. The clock tests
// share a fixture and freeze the clock at a chosen tick count, and where needed a chosen system
// time, so later readings are exact. The conversion tests need no frozen clock. Two helpers turn a
// FILETIME into one 64-bit count of 100-nanosecond units and back, so times can be subtracted as
// plain integers.
ULONGLONG Value(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
FILETIME Make(ULONGLONG v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

class FrozenClock : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a frozen clock does not leak into the next test.
  void TearDown() override { winsim::testing::ThawClock(); }
};

TEST_F(FrozenClock, TickAndSystemTimeMoveTogether) {
  FreezeClock(1000, 133000000000000000ULL);
  EXPECT_EQ(GetTickCount(), 1000u);
  FILETIME before{};
  GetSystemTimeAsFileTime(&before);
  EXPECT_EQ(Value(before), 133000000000000000ULL);
  Sleep(250);
  EXPECT_EQ(GetTickCount(), 1250u);
  EXPECT_EQ(GetTickCount64(), 1250u);
  FILETIME after{};
  GetSystemTimeAsFileTime(&after);
  EXPECT_EQ(Value(after) - Value(before), 250u * 10000u);
}

TEST_F(FrozenClock, TickCountWrapsAfter49Days) {
  // Sixteen milliseconds short of 2^32: adding 0x20 gives 0x100000010, of which the 32-bit count
  // keeps only 0x10.
  FreezeClock(0xFFFFFFF0u);
  AdvanceClock(0x20);
  EXPECT_EQ(GetTickCount(), 0x10u);
  EXPECT_EQ(GetTickCount64(), 0x100000010ULL);
}

TEST_F(FrozenClock, LocalTimeAppliesTheMachineBias) {
  winsim::MachineProfile tokyo;
  // The bias is UTC minus local time, so nine hours ahead is negative: 20:30 on the 13th becomes
  // 05:30 on the 14th.
  tokyo.utc_bias_minutes = -540;
  TestMachine machine(tokyo);
  SYSTEMTIME noon_utc{2026, 12, 0, 13, 20, 30, 0, 0};
  FILETIME ft{};
  ASSERT_TRUE(SystemTimeToFileTime(&noon_utc, &ft));
  FreezeClock(0, Value(ft));
  SYSTEMTIME utc{}, local{};
  GetSystemTime(&utc);
  GetLocalTime(&local);
  EXPECT_EQ(utc.wHour, 20);
  EXPECT_EQ(local.wDay, 14);
  EXPECT_EQ(local.wHour, 5);
  EXPECT_EQ(local.wDayOfWeek, 1);  // Monday in Tokyo while it is still Sunday in UTC
  FILETIME local_ft{}, back{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&ft, &local_ft));
  EXPECT_EQ(Value(local_ft) - Value(ft), 540ULL * 60 * 10000000);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local_ft, &back));
  EXPECT_EQ(Value(back), Value(ft));
}

TEST(TimeConversion, RoundTripsWithTheDayOfTheWeek) {
  struct Row {
    SYSTEMTIME st;  // wDayOfWeek is what FileTimeToSystemTime must give back
    // Zero means that only the round trip is checked.
    ULONGLONG value;
  };
  const Row rows[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
      {{2000, 2, 2, 29, 23, 59, 59, 999}, 0},
      {{2026, 12, 0, 13, 13, 45, 11, 500}, 0},
      {{30827, 12, 5, 31, 23, 59, 59, 999}, 0},
  };
  for (const auto& row : rows) {
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&row.st, &ft)) << row.st.wYear;
    if (row.value) {
      EXPECT_EQ(Value(ft), row.value);
    }
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(std::memcmp(&back, &row.st, sizeof back), 0)
        << row.st.wYear << "-" << row.st.wMonth << "-" << row.st.wDay << " weekday " << back.wDayOfWeek;
  }
}

TEST(TimeConversion, RefusesFieldsOutOfRange) {
  // One field is out of range per row. Years stop at 1601 and 30827, and 1900 has no 29 February
  // because only centuries divisible by 400 are leap years.
  const SYSTEMTIME bad[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {2001, 13, 0, 1, 0, 0, 0, 0}, {2001, 0, 0, 1, 0, 0, 0, 0},
      {2001, 2, 0, 29, 0, 0, 0, 0},  {1900, 2, 0, 29, 0, 0, 0, 0}, {2001, 4, 0, 31, 0, 0, 0, 0},
      {2001, 1, 0, 0, 0, 0, 0, 0},   {2001, 1, 0, 1, 24, 0, 0, 0}, {2001, 1, 0, 1, 0, 60, 0, 0},
      {2001, 1, 0, 1, 0, 0, 60, 0},  {2001, 1, 0, 1, 0, 0, 0, 1000}, {30828, 1, 0, 1, 0, 0, 0, 0},
  };
  for (const auto& st : bad) {
    FILETIME ft{1, 1};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  FILETIME too_large = Make(0x8000000000000000ULL);
  SYSTEMTIME st{};
  EXPECT_FALSE(FileTimeToSystemTime(&too_large, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(TimeConversion, CompareFileTimeOrders) {
  // The low half of a is the larger and the high half of b is, so comparing low halves first would
  // reverse the answer.
  FILETIME a = Make(5), b = Make(0x100000000ULL);
  EXPECT_EQ(CompareFileTime(&a, &b), -1);
  EXPECT_EQ(CompareFileTime(&b, &a), 1);
  EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

}  // namespace
