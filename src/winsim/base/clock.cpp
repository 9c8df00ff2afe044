/*
 * Supplies a tick count, a system time and a sleep from one mutex-guarded clock that tests can
 * freeze. While frozen, both readings come from stored values, and a sleep moves those values
 * forward instead of blocking. Once thawed, readings come from the host's clocks and the stored
 * values go unread until the next freeze overwrites them.
 */
#include "internal/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "winsim/testing.h"

namespace winsim::internal {
namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG kEpochDifference100ns = 116444736000000000ULL;

struct Clock {
  std::mutex lock;
  bool frozen = false;
  ULONGLONG tick = 0;
  ULONGLONG system_100ns = 0;
  // Set when TheClock first runs, so live ticks count milliseconds from that first use.
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

Clock& TheClock() {
  static auto* clock = new Clock;
  return *clock;
}

}  // namespace

ULONGLONG TickCount64() {
  auto& clock = TheClock();
  std::lock_guard guard(clock.lock);
  if (clock.frozen) return clock.tick;
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - clock.start).count());
}

ULONGLONG SystemTime100ns() {
  auto& clock = TheClock();
  {
    std::lock_guard guard(clock.lock);
    if (clock.frozen) return clock.system_100ns;
  }
  auto since_1970 = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return kEpochDifference100ns + static_cast<ULONGLONG>(since_1970.count() / 100);
}

void SleepMilliseconds(DWORD milliseconds) {
  auto& clock = TheClock();
  {
    std::lock_guard guard(clock.lock);
    if (clock.frozen) {
      clock.tick += milliseconds;
      // The unit here is 100 ns, 10000 to the millisecond: a 5 ms sleep adds 5 to tick and 50000
      // here.
      clock.system_100ns += static_cast<ULONGLONG>(milliseconds) * 10000ULL;
      return;
    }
  }
  // The lock is already released, so other threads can read or freeze the clock during a real
  // sleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace winsim::internal

namespace winsim::testing {

void FreezeClock(DWORD tick_count, ULONGLONG system_time_100ns) {
  auto& clock = internal::TheClock();
  std::lock_guard guard(clock.lock);
  clock.frozen = true;
  clock.tick = tick_count;
  clock.system_100ns = system_time_100ns;
}

void AdvanceClock(DWORD milliseconds) {
  auto& clock = internal::TheClock();
  std::lock_guard guard(clock.lock);
  // Applied even when not frozen, but then no reading shows it.
  clock.tick += milliseconds;
  clock.system_100ns += static_cast<ULONGLONG>(milliseconds) * 10000ULL;
}

void ThawClock() {
  auto& clock = internal::TheClock();
  std::lock_guard guard(clock.lock);
  clock.frozen = false;
}

bool ClockFrozen() {
  auto& clock = internal::TheClock();
  std::lock_guard guard(clock.lock);
  return clock.frozen;
}

}  // namespace winsim::testing
