// Change notifications (of folders, registry keys and printers) over the machine's store change
// count: a notice is armed at the count it finds and is signalled once the count moved, or while
// a write is under way. It tells that something may have changed, never what: any write to any
// store signals every notice, which may wake a waiter for nothing but never misses a change.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "sync/dispatcher.h"

namespace winsim::internal {

// A waitable notice armed now, of the changes `filter` names (the caller's flags, kept for it). It
// stays signalled until armed again.
std::shared_ptr<Waitable> MakeStoreChangeNotice(DWORD filter = 0);

// Arms the notice behind `handle` again; false (ERROR_INVALID_HANDLE) when it is not one. With
// `changed`, the notice's filter when it was signalled, else 0.
bool RearmStoreChangeNotice(HANDLE handle, DWORD* changed = nullptr);

// Whether the handle is a notice (ERROR_INVALID_HANDLE set when not).
bool IsStoreChangeNotice(HANDLE handle);

// Signals the event behind `handle` at the first store change after now (once, as a registry
// key's notification does); false (ERROR_INVALID_HANDLE) when it is not an event.
bool SignalEventOnStoreChange(HANDLE handle);

// Whether the store change count moved since `armed` (or is not settled, or was not when armed).
bool StoresChangedSince(const std::optional<std::uint64_t>& armed);

}  // namespace winsim::internal
