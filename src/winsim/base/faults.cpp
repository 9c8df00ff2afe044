/*
 * Lets tests make a named call fail with a chosen error. InjectFault queues an entry, and
 * TakeArmedFault uses it up as calls ask by name. The atomic armed_faults is stored under the
 * list's lock after each change in size, so it can be read without that lock.
 */
#include "internal/faults.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "winsim/errors.h"
#include "winsim/testing.h"

namespace winsim::internal {
namespace {

struct Fault {
  std::string api;
  DWORD error;
  int times;
  int skip;
};

struct FaultList {
  std::mutex lock;
  std::vector<Fault> faults;
};

FaultList& Faults() {
  static auto* faults = new FaultList;
  return *faults;
}

}  // namespace

std::atomic<std::size_t> armed_faults{0};

// The earliest entry with a matching name decides alone; later ones wait until it is erased. With
// skip 1 and times 2, the first call passes, the next two fail, and the entry is gone.
std::optional<DWORD> TakeArmedFault(std::string_view api) {
  auto& list = Faults();
  std::lock_guard guard(list.lock);
  for (auto it = list.faults.begin(); it != list.faults.end(); ++it) {
    if (it->api != api) continue;
    if (it->skip > 0) {
      --it->skip;
      return std::nullopt;
    }
    // Copied out first, because the erase below destroys the entry.
    DWORD error = it->error;
    if (--it->times <= 0) {
      list.faults.erase(it);
      armed_faults.store(list.faults.size(), std::memory_order_release);
    }
    return error;
  }
  return std::nullopt;
}

bool FailArmedNow(std::string_view api) {
  auto error = TakeArmedFault(api);
  if (!error) return false;
  SetLastError(*error);
  return true;
}

}  // namespace winsim::internal

namespace winsim::testing {

void InjectFault(std::string_view api, DWORD error, int times, int skip) {
  auto& list = internal::Faults();
  std::lock_guard guard(list.lock);
  list.faults.push_back({std::string(api), error, times, skip});
  internal::armed_faults.store(list.faults.size(), std::memory_order_release);
}

void ClearFaults() {
  auto& list = internal::Faults();
  std::lock_guard guard(list.lock);
  list.faults.clear();
  internal::armed_faults.store(0, std::memory_order_release);
}

}  // namespace winsim::testing
