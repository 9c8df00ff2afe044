// Events: manual-reset ones stay signalled until reset, auto-reset ones release one waiter and
// reset. A name is shared within this process.
#include "internal/faults.h"
#include "internal/store_changes.h"
#include "sync/named_objects.h"
#include "sync/store_change_notice.h"
#include "winsim/errors.h"
#include "winsim/sync.h"

namespace winsim::internal {
namespace {

class Event : public Waitable {
 public:
  Event(std::u16string key, bool manual_reset, bool signalled)
      : key_(std::move(key)), manual_reset_(manual_reset), signalled_(signalled) {}
  ~Event() override {
    // An unnamed event has an empty key and was never registered. For a named one the table's weak
    // pointer has already expired when this runs, which ForgetNamedObject requires before it
    // erases the entry.
    if (!key_.empty()) ForgetNamedObject(key_);
  }
  ObjectKind Kind() const override { return ObjectKind::Event; }

  TakeResult TryTake(DWORD) override {
    // A pending store change becomes a signal before the flag is tested; otherwise this attempt
    // would miss it.
    Notice();
    if (!signalled_) return TakeResult::NotSignalled;
    // Of two waiters on an auto-reset event, the first take clears the flag and the second gets
    // NotSignalled.
    if (!manual_reset_) signalled_ = false;
    return TakeResult::Taken;
  }
  bool IsSignalled(DWORD) override {
    Notice();
    return signalled_;
  }
  void Untake(DWORD) override { signalled_ = true; }
  // A store change another process makes wakes no waiter here.
  bool NeedsPolling() const override { return watching_; }

  void Set(bool signalled) {
    signalled_ = signalled;
    if (signalled) WakeWaiters();
  }

  // Under the dispatcher lock: the event is set at the first store change after now.
  void SetOnStoreChange() {
    watching_ = true;
    armed_ = SettledStoreChangeCount();
    WakeWaiters();  // a waiter already asleep on it must start looking
  }

 private:
  // Turns a store change into a signal once: watching_ goes off with it, so after a reset later
  // changes do nothing until SetOnStoreChange arms the event again. Set leaves the watch alone, so
  // a ResetEvent before the change does not cancel it.
  void Notice() {
    if (!watching_ || !StoresChangedSince(armed_)) return;
    watching_ = false;
    signalled_ = true;
  }

  std::u16string key_;
  bool manual_reset_;
  bool signalled_;
  bool watching_ = false;
  std::optional<std::uint64_t> armed_;
};

BOOL SetState(HANDLE handle, bool signalled) {
  auto event = LookupHandleAs<Event>(handle);
  if (!event) return FALSE;
  std::lock_guard guard(DispatcherLock());
  event->Set(signalled);
  return TRUE;
}

}  // namespace

bool SignalEventOnStoreChange(HANDLE handle) {
  auto event = LookupHandleAs<Event>(handle);
  if (!event) return false;
  std::lock_guard guard(DispatcherLock());
  event->SetOnStoreChange();
  return true;
}

}  // namespace winsim::internal

WINSIM_API HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                      LPCWSTR lpName) {
  using winsim::internal::Event;
  if (winsim::internal::FailNow("CreateEventW")) return nullptr;
  auto name = winsim::internal::ParseObjectName(lpName);
  if (name.error) {
    SetLastError(name.error);
    return nullptr;
  }
  std::shared_ptr<Event> event;
  bool existed = false;
  {
    // Lookup and registration share one hold of the lock, so two threads creating the same name
    // cannot both miss it and make separate events.
    std::lock_guard guard(winsim::internal::DispatcherLock());
    if (name.named) {
      if (auto found = winsim::internal::FindNamedObject(name.key)) {
        // An event found here keeps its own reset mode and state; bManualReset and bInitialState
        // count only for a new one.
        event = std::dynamic_pointer_cast<Event>(found);
        if (!event) {
          SetLastError(ERROR_INVALID_HANDLE);  // the name belongs to another kind of object
          return nullptr;
        }
        existed = true;
      }
    }
    if (!event) {
      event = std::make_shared<Event>(name.named ? name.key : std::u16string(), bManualReset != FALSE,
                                      bInitialState != FALSE);
      if (name.named) winsim::internal::AddNamedObject(name.key, event);
    }
  }
  if (name.named && !existed) winsim::internal::RecordObjectSecurity(name.key, lpEventAttributes);
  HANDLE handle = winsim::internal::InsertHandle(event);
  // Set last so that no earlier call overwrites it: a handle comes back either way, and this tells
  // the caller whether the event was new.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

WINSIM_API BOOL WINAPI SetEvent(HANDLE hEvent) { return winsim::internal::SetState(hEvent, true); }

WINSIM_API BOOL WINAPI ResetEvent(HANDLE hEvent) { return winsim::internal::SetState(hEvent, false); }
