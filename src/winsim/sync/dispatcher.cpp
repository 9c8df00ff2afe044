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
};

Dispatcher& TheDispatcher() {
  static auto* dispatcher = new Dispatcher;  // never destroyed: threads may wait during exit
  return *dispatcher;
}

// One pass over the objects with the lock held: the WAIT_ result, or WAIT_TIMEOUT when the
// wait is not satisfied yet.
DWORD TryOnce(const std::vector<std::shared_ptr<Waitable>>& objects, bool wait_all, DWORD thread) {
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

void WakeWaiters() { TheDispatcher().changed.notify_all(); }

DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool wait_all, DWORD milliseconds) {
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
    if (until == std::chrono::steady_clock::time_point::max())
      dispatcher.changed.wait(guard);
    else
      dispatcher.changed.wait_until(guard, until);
    result = TryOnce(objects, wait_all, thread);
    if (result != WAIT_TIMEOUT) return result;
  }
}

}  // namespace winsim::internal

namespace {

using winsim::internal::Waitable;

// Looks every handle up as a waitable object; false (last error set) when one is not.
bool LookupWaitables(DWORD count, const HANDLE* handles, std::vector<std::shared_ptr<Waitable>>& objects) {
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = winsim::internal::LookupHandleAs<Waitable>(handles[i]);
    if (!object) return false;
    objects.push_back(std::move(object));
  }
  return true;
}

}  // namespace

WINSIM_API DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
  return WaitForMultipleObjects(1, &hHandle, FALSE, dwMilliseconds);
}

WINSIM_API DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                               DWORD dwMilliseconds) {
  if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if (winsim::internal::FailNow("WaitForSingleObject")) return WAIT_FAILED;
  std::vector<std::shared_ptr<Waitable>> objects;
  if (!LookupWaitables(nCount, lpHandles, objects)) return WAIT_FAILED;
  if (bWaitAll) {
    // Waiting for all of one object twice could never be satisfied.
    for (DWORD i = 0; i < nCount; ++i)
      for (DWORD j = i + 1; j < nCount; ++j)
        if (objects[i] == objects[j]) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
  }
  return winsim::internal::WaitForObjects(objects, bWaitAll != FALSE, dwMilliseconds);
}
