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
  // How many faults are armed: every call of every API asks, and nearly always none is.
  std::atomic<size_t> armed{0};
};

FaultList& Faults() {
  static auto* faults = new FaultList;
  return *faults;
}

}  // namespace

std::optional<DWORD> TakeFault(std::string_view api) {
  auto& list = Faults();
  if (list.armed.load(std::memory_order_acquire) == 0) return std::nullopt;
  std::lock_guard guard(list.lock);
  for (auto it = list.faults.begin(); it != list.faults.end(); ++it) {
    if (it->api != api) continue;
    if (it->skip > 0) {
      --it->skip;
      return std::nullopt;
    }
    DWORD error = it->error;
    if (--it->times <= 0) {
      list.faults.erase(it);
      list.armed.store(list.faults.size(), std::memory_order_release);
    }
    return error;
  }
  return std::nullopt;
}

bool FailNow(std::string_view api) {
  auto error = TakeFault(api);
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
  list.armed.store(list.faults.size(), std::memory_order_release);
}

void ClearFaults() {
  auto& list = internal::Faults();
  std::lock_guard guard(list.lock);
  list.faults.clear();
  list.armed.store(0, std::memory_order_release);
}

}  // namespace winsim::testing
