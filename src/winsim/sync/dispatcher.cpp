#include "sync/dispatcher.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>

#include "internal/faults.h"
#include "winsim/errors.h"
#include "winsim/sync.h"

namespace winsim::internal {
namespace {

// Objects changed by another process give no wake-up, so their waiters look again this often.
constexpr auto kPollInterval = std::chrono::milliseconds(2);

struct Dispatcher {
  std::mutex lock;
  std::condition_variable changed;
  // The threads asleep in `changed`, counted under the lock: a change that no thread waits for
  // wakes nobody. A waiter counts itself in the same hold of the lock in which it found its
  // objects unsignalled, so a change made after that look always sees it.
  std::atomic<int> sleeping{0};
};

Dispatcher& TheDispatcher() {
  static auto* dispatcher = new Dispatcher;  // never destroyed: threads may wait during exit
  return *dispatcher;
}

// One pass over the objects with the lock held: the WAIT_ result, or WAIT_TIMEOUT when the
// wait is not satisfied yet.
DWORD TryOnce(std::span<const std::shared_ptr<Waitable>> objects, bool wait_all, DWORD thread) {
  if (!wait_all) {
    for (size_t i = 0; i < objects.size(); ++i) {
      TakeResult r = objects[i]->TryTake(thread);
      if (r == TakeResult::Taken) return WAIT_OBJECT_0 + static_cast<DWORD>(i);
      if (r == TakeResult::Abandoned) return WAIT_ABANDONED_0 + static_cast<DWORD>(i);
    }
    return WAIT_TIMEOUT;
  }
  for (auto& object : objects) {
    if (!object->IsSignalled(thread)) return WAIT_TIMEOUT;
  }
  DWORD result = WAIT_OBJECT_0;
  for (size_t i = 0; i < objects.size(); ++i) {
    TakeResult r = objects[i]->TryTake(thread);
    if (r == TakeResult::NotSignalled) {
      // Another process took one between the look and the take: give the others back.
      for (size_t j = 0; j < i; ++j) objects[j]->Untake(thread);
      return WAIT_TIMEOUT;
    }
    if (r == TakeResult::Abandoned && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
  }
  return result;
}

}  // namespace

namespace {

// The ids of the calling thread and process, asked of the host once: every wait and release
// needs them. A child made by fork() runs on a copy of the forking thread, so it asks again.
thread_local DWORD t_thread_id = 0;
std::atomic<pid_t> g_process_id{0};

void ForgetIdsInChild() {
  t_thread_id = 0;
  g_process_id.store(0, std::memory_order_relaxed);
}

[[maybe_unused]] const bool g_ids_follow_fork = [] {
  pthread_atfork(nullptr, nullptr, ForgetIdsInChild);
  return true;
}();

}  // namespace

DWORD CurrentThreadId() {
  if (!t_thread_id) t_thread_id = static_cast<DWORD>(syscall(SYS_gettid));
  return t_thread_id;
}

pid_t CurrentProcess() {
  pid_t pid = g_process_id.load(std::memory_order_relaxed);
  if (!pid) {
    pid = getpid();
    g_process_id.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

std::mutex& DispatcherLock() { return TheDispatcher().lock; }

void WakeWaiters() {
  auto& dispatcher = TheDispatcher();
  if (dispatcher.sleeping.load(std::memory_order_relaxed) != 0) dispatcher.changed.notify_all();
}

DWORD WaitForObjects(std::span<const std::shared_ptr<Waitable>> objects, bool wait_all, DWORD milliseconds) {
  auto& dispatcher = TheDispatcher();
  const DWORD thread = CurrentThreadId();
  bool polling = false;
  for (auto& object : objects) polling = polling || object->NeedsPolling();

  std::unique_lock guard(dispatcher.lock);
  DWORD result = TryOnce(objects, wait_all, thread);
  if (result != WAIT_TIMEOUT || milliseconds == 0) return result;
  // The clock is read only by a wait that must sleep: most waits find their object signalled.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    auto now = std::chrono::steady_clock::now();
    if (milliseconds != INFINITE && now >= deadline) return WAIT_TIMEOUT;
    auto until = milliseconds == INFINITE ? std::chrono::steady_clock::time_point::max() : deadline;
    if (polling) until = std::min(until, now + kPollInterval);
    dispatcher.sleeping.fetch_add(1, std::memory_order_relaxed);
    if (until == std::chrono::steady_clock::time_point::max())
      dispatcher.changed.wait(guard);
    else
      dispatcher.changed.wait_until(guard, until);
    dispatcher.sleeping.fetch_sub(1, std::memory_order_relaxed);
    result = TryOnce(objects, wait_all, thread);
    if (result != WAIT_TIMEOUT) return result;
  }
}

}  // namespace winsim::internal

namespace {

using winsim::internal::Waitable;

// Waits for `count` handles (checked by the caller) whose objects are held in `held`, which has
// room for `count`.
DWORD WaitForHandles(DWORD count, const HANDLE* handles, BOOL wait_all, DWORD milliseconds,
                     std::shared_ptr<Waitable>* held) {
  if (winsim::internal::FailNow("WaitForSingleObject")) return WAIT_FAILED;
  for (DWORD i = 0; i < count; ++i) {
    held[i] = winsim::internal::LookupHandleAs<Waitable>(handles[i]);
    if (!held[i]) return WAIT_FAILED;
  }
  if (wait_all) {
    // Waiting for all of one object twice could never be satisfied.
    for (DWORD i = 0; i < count; ++i)
      for (DWORD j = i + 1; j < count; ++j)
        if (held[i] == held[j]) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
  }
  return winsim::internal::WaitForObjects({held, count}, wait_all != FALSE, milliseconds);
}

}  // namespace

// The usual wait, for one object, holds it without a list.
WINSIM_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  std::shared_ptr<Waitable> held;
  return WaitForHandles(1, &hHandle, FALSE, dwMilliseconds, &held);
}

WINSIM_API DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                               DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> held(nCount);
  return WaitForHandles(nCount, lpHandles, bWaitAll, dwMilliseconds, held.data());
}
