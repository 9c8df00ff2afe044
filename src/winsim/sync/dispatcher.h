// The wait machinery every waitable kernel object shares: one process-wide lock under which
// objects change state, and a wake-up for the threads that wait on them.
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "internal/handles.h"

namespace winsim::internal {

enum class TakeResult { NotSignalled, Taken, Abandoned };

// A kernel object a thread can wait on. Every method runs with the dispatcher lock held.
class Waitable : public KernelObject {
 public:
  Waitable* AsWaitable() final { return this; }
  // Consumes the signal for `thread` when the object is signalled (an auto-reset event resets,
  // a mutex becomes owned).
  virtual TakeResult TryTake(DWORD thread) = 0;
  // Whether TryTake would succeed now, without consuming anything.
  virtual bool IsSignalled(DWORD thread) = 0;
  // Gives back what TryTake consumed, when a wait for all objects could not get every one.
  virtual void Untake(DWORD /*thread*/) {}
  // True when the state can change outside this process (a named mutex, a host process), so a
  // waiter must look again now and then rather than only when woken.
  virtual bool NeedsPolling() const { return false; }
};

// The id the system gives the calling thread (the host thread id).
WINSIM_API DWORD CurrentThreadId();
// The host id of the calling process.
pid_t CurrentProcess();

std::mutex& DispatcherLock();

// Wakes every waiting thread to look at its objects again; call with the lock held or not.
void WakeWaiters();

// The result of WaitForMultipleObjects for objects already looked up.
DWORD WaitForObjects(std::span<const std::shared_ptr<Waitable>> objects, bool wait_all, DWORD milliseconds);

}  // namespace winsim::internal
