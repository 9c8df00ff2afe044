// The clock calls over internal/clock.h (so the frozen test clock drives every one of them) and
// the calendar conversions of the FILETIME scale: 100-ns intervals since 1601-01-01 UTC.
#include "winsim/time.h"

#include <chrono>

#include "internal/clock.h"
#include "winsim/errors.h"
#include "winsim/machine.h"

using winsim::internal::FromFileTime;
using winsim::internal::ToFileTime;

namespace {

namespace chrono = std::chrono;

constexpr ULONGLONG k100nsPerMillisecond = 10000ULL;
constexpr ULONGLONG k100nsPerMinute = 600000000ULL;
constexpr ULONGLONG k100nsPerDay = 864000000000ULL;
constexpr ULONGLONG kLargestFileTime = 0x7FFFFFFFFFFFFFFFULL;  // larger values are not times

constexpr chrono::sys_days kFileTimeEpoch = chrono::sys_days{chrono::year{1601} / 1 / 1};

// Splits the value into whole days since the epoch, which give the date and weekday, and a
// remainder, which gives the time of day. 900000000000 is one day and 36000000000 units over:
// 1601-01-02 01:00, a Tuesday.
SYSTEMTIME ToSystemTime(ULONGLONG value) {
  auto days = chrono::days{static_cast<chrono::days::rep>(value / k100nsPerDay)};
  ULONGLONG in_day = value % k100nsPerDay;
  chrono::sys_days day = kFileTimeEpoch + days;
  chrono::year_month_day date{day};
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(static_cast<int>(date.year()));
  st.wMonth = static_cast<WORD>(static_cast<unsigned>(date.month()));
  st.wDay = static_cast<WORD>(static_cast<unsigned>(date.day()));
  st.wDayOfWeek = static_cast<WORD>(chrono::weekday{day}.c_encoding());  // 0 is Sunday
  // Units below a millisecond are dropped, so converting back can give a value up to 9999 units
  // smaller.
  ULONGLONG ms = in_day / k100nsPerMillisecond;
  st.wHour = static_cast<WORD>(ms / 3600000);
  st.wMinute = static_cast<WORD>(ms / 60000 % 60);
  st.wSecond = static_cast<WORD>(ms / 1000 % 60);
  st.wMilliseconds = static_cast<WORD>(ms % 1000);
  return st;
}

// The machine's bias moved into FILETIME units; UTC = local + bias.
LONGLONG Bias100ns() {
  // Widened before the multiplication, because even 480 minutes make 288000000000 units, far
  // beyond 32 bits.
  return static_cast<LONGLONG>(winsim::CurrentProfile().utc_bias_minutes) * static_cast<LONGLONG>(k100nsPerMinute);
}

// Adds a signed offset to a file time. On failure the output is left untouched, and since the
// input is read first, both pointers may name the same object.
BOOL Shift(const FILETIME* in, LPFILETIME out, LONGLONG delta) {
  if (!in || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto value = static_cast<LONGLONG>(FromFileTime(*in));
  // The range is tested before the addition, so the signed sum cannot overflow; an input with its
  // top bit set shows up here as negative. With a delta of -36000000000, a value of 35999999999 is
  // refused and 36000000000 gives 0.
  if (value < 0 || (delta < 0 && value < -delta) ||
      (delta > 0 && static_cast<ULONGLONG>(value) > kLargestFileTime - static_cast<ULONGLONG>(delta))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = ToFileTime(static_cast<ULONGLONG>(value + delta));
  return TRUE;
}

}  // namespace

// The tick count wraps to zero after 49.7 days, as the 32-bit count does on Windows.
WINSIM_API DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(winsim::internal::TickCount64()); }
WINSIM_API ULONGLONG WINAPI GetTickCount64(void) { return winsim::internal::TickCount64(); }

WINSIM_API void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  *lpSystemTimeAsFileTime = ToFileTime(winsim::internal::SystemTime100ns());
}

WINSIM_API void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  *lpSystemTime = ToSystemTime(winsim::internal::SystemTime100ns());
}

WINSIM_API void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  FILETIME utc = ToFileTime(winsim::internal::SystemTime100ns());
  FILETIME local{};
  // The shift fails only when the result would leave the valid range; UTC is then reported
  // unshifted.
  if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
  *lpSystemTime = ToSystemTime(FromFileTime(local));
}

// Every field must lie in its range (the day of the week is ignored), and the year in the
// range FILETIME can hold.
WINSIM_API BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (!lpSystemTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& st = *lpSystemTime;
  chrono::year_month_day date{chrono::year{st.wYear}, chrono::month{st.wMonth}, chrono::day{st.wDay}};
  // The date is checked as a whole because 30 February has a plausible month and day yet does not
  // exist.
  if (st.wYear < 1601 || st.wYear > 30827 || !date.ok() || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The lower year limit keeps the day count from going negative before the unsigned cast, and the
  // upper one keeps the final sum within kLargestFileTime.
  auto days = static_cast<ULONGLONG>((chrono::sys_days{date} - kFileTimeEpoch).count());
  ULONGLONG ms = ((static_cast<ULONGLONG>(st.wHour) * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
  *lpFileTime = ToFileTime(days * k100nsPerDay + ms * k100nsPerMillisecond);
  return TRUE;
}

WINSIM_API BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  // The pointer tests come first because the range test reads through lpFileTime.
  if (!lpFileTime || !lpSystemTime || FromFileTime(*lpFileTime) > kLargestFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpSystemTime = ToSystemTime(FromFileTime(*lpFileTime));
  return TRUE;
}

WINSIM_API BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  // The bias is what local time lacks to reach UTC, so it is subtracted here: with a bias of 60,
  // 12:00 UTC becomes 11:00. The same bias applies whatever date is passed. Shift does the null
  // and range checks.
  return Shift(lpFileTime, lpLocalFileTime, -Bias100ns());
}

WINSIM_API BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  return Shift(lpLocalFileTime, lpFileTime, Bias100ns());
}

WINSIM_API LONG WINAPI CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  // Compared as whole 64-bit values, since a difference cut to LONG could carry the wrong sign.
  // Both pointers must be valid.
  ULONGLONG a = FromFileTime(*lpFileTime1);
  ULONGLONG b = FromFileTime(*lpFileTime2);
  return a < b ? -1 : (a > b ? 1 : 0);
}

WINSIM_API void WINAPI Sleep(DWORD dwMilliseconds) { winsim::internal::SleepMilliseconds(dwMilliseconds); }
