/*
 * Implements waitable notices that compare the store change count taken at arming with the current
 * one. Waits ask through TryTake and IsSignalled, which latch the first difference they see.
 * Rearming reports that latch, then clears it and takes a new count, all under the dispatcher
 * lock.
 */
#include "sync/store_change_notice.h"

#include <optional>

#include "internal/store_changes.h"
#include "winsim/errors.h"

namespace winsim::internal {
namespace {

class StoreChangeNotice final : public Waitable {
 public:
  explicit StoreChangeNotice(DWORD filter) : filter_(filter) { Arm(); }
  DWORD Filter() const { return filter_; }
  ObjectKind Kind() const override { return ObjectKind::Other; }

  // A notification stays signalled when waited for: only arming it again resets it.
  TakeResult TryTake(DWORD thread) override {
    return IsSignalled(thread) ? TakeResult::Taken : TakeResult::NotSignalled;
  }
  bool IsSignalled(DWORD) override {
    // Latched because the comparison can turn back: an unsettled count signals the notice, and may
    // then settle at the armed value.
    if (!signalled_ && StoresChangedSince(armed_)) signalled_ = true;
    return signalled_;
  }
  // Another process's write wakes no waiter here.
  bool NeedsPolling() const override { return true; }

  void Arm() {
    armed_ = SettledStoreChangeCount();
    signalled_ = false;
  }

 private:
  DWORD filter_;
  std::optional<std::uint64_t> armed_;
  bool signalled_ = false;
};

}  // namespace

bool StoresChangedSince(const std::optional<std::uint64_t>& armed) {
  if (!armed) return true;
  const std::optional<std::uint64_t> now = SettledStoreChangeCount();
  return !now || *now != *armed;
}

std::shared_ptr<Waitable> MakeStoreChangeNotice(DWORD filter) { return std::make_shared<StoreChangeNotice>(filter); }

bool RearmStoreChangeNotice(HANDLE handle, DWORD* changed) {
  const auto notice = LookupHandleAs<StoreChangeNotice>(handle);
  if (!notice) return false;
  std::lock_guard guard(DispatcherLock());
  // Has to be read before Arm, which clears the signal.
  if (changed) *changed = notice->IsSignalled(0) ? notice->Filter() : 0;
  notice->Arm();
  return true;
}

bool IsStoreChangeNotice(HANDLE handle) { return LookupHandleAs<StoreChangeNotice>(handle) != nullptr; }

}  // namespace winsim::internal
