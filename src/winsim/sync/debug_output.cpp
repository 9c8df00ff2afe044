// The debugger's output: OutputDebugStringW keeps each text in the process, in order, so that
// tests read what the driver reported about steps it passed over.
#include <mutex>
#include <string>
#include <vector>

#include "internal/unicode.h"
#include "winsim/process.h"
#include "winsim/testing_kernel.h"

namespace winsim::internal {
namespace {

struct DebugOutputStore {
  std::mutex lock;
  std::vector<std::u16string> texts;
};

DebugOutputStore& Store() {
  static auto* store = new DebugOutputStore;
  return *store;
}

}  // namespace
}  // namespace winsim::internal

WINSIM_API void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  if (!lpOutputString) return;
  auto& store = winsim::internal::Store();
  std::lock_guard guard(store.lock);
  store.texts.emplace_back(winsim::internal::WideView(lpOutputString));
}

namespace winsim::testing {

std::vector<std::u16string> DebugOutput() {
  auto& store = internal::Store();
  std::lock_guard guard(store.lock);
  return store.texts;
}

void ClearDebugOutput() {
  auto& store = internal::Store();
  std::lock_guard guard(store.lock);
  store.texts.clear();
}

}  // namespace winsim::testing
