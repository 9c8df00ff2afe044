/*
 * Builds and frees the state kept behind an API handle, and maps handle values to driver contexts.
 * The state is reached through the context's work record, while the table holds only plain context
 * pointers and owns none of them. Adding, finding, removing and counting each take the table's
 * lock for their own duration. A state should hang on the work record before its handle is added,
 * because adding writes the handle value into it.
 */
#include "api/api_handles.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "status/status_table.h"

namespace zema {
namespace {

// Status numbers start at 1, so the last number's place 7 falls on the last entry: for a last
// number N, (N - 1) * 8 + 7 = 8N - 1.
constexpr std::uint32_t kRelatedEntries = kStatusLastHighNumber * kRelatedPlaces;

struct HandleTable {
  std::mutex lock;
  std::unordered_map<DrvApiHandle, DriverContext*> entries;
  DrvApiHandle next = 1;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

DrvApiState* DrvApiCreateState(DriverContext* context) {
  auto* state = MemNew<DrvApiState>();
  if (!state) return nullptr;
  state->related = static_cast<RelatedSettingState*>(MemAllocZero(sizeof(RelatedSettingState) * kRelatedEntries));
  const std::uint32_t size = DevmodeGetWorkSize();
  state->saved_settings = static_cast<std::uint8_t*>(MemAllocZero(size));
  if (!state->related || !state->saved_settings) {
    DrvApiFreeState(state);
    return nullptr;
  }
  // Without a context or a devmode the saved copy stays all zero from its allocation.
  if (const std::uint8_t* devmode = context ? ContextGetDevmode(context) : nullptr)
    std::memcpy(state->saved_settings, devmode, size);
  return state;
}

void DrvApiFreeState(DrvApiState* state) {
  if (!state) return;
  MemFree(state->related);
  MemFree(state->saved_settings);
  MemFree(state);
}

DrvApiState* DrvApiGetState(const DriverContext* context) {
  return context && context->work ? context->work->api_state : nullptr;
}

RelatedSettingState* DrvApiRelatedState(DrvApiState* state, std::uint32_t status_number, int place) {
  if (!state || !state->related || status_number == 0 || place < 0 || place >= kRelatedPlaces) return nullptr;
  // Status 3, place 2 gives (3 - 1) * 8 + 2 = 18. Status 0 has to be refused beforehand, since the
  // unsigned subtraction would wrap.
  const std::uint32_t index = (status_number - 1) * kRelatedPlaces + static_cast<std::uint32_t>(place);
  return index < kRelatedEntries ? &state->related[index] : nullptr;
}

DrvApiHandle DrvApiAddHandle(DriverContext* context) {
  if (!context) return 0;
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // The counter wraps; 0 and values still in use are passed over.
  for (std::uint64_t tries = 0; tries <= 0xFFFFFFFFull; ++tries) {
    const DrvApiHandle handle = table.next++;
    if (handle == 0 || table.entries.count(handle)) continue;
    // Inserting may throw when memory runs out; that becomes the 0 answer, and the table stays as
    // it was.
    try {
      table.entries.emplace(handle, context);
    } catch (...) {
      return 0;
    }
    if (DrvApiState* state = DrvApiGetState(context)) state->handle = handle;
    return handle;
  }
  return 0;
}

// The lock covers the lookup only, not later use of the returned context.
DriverContext* DrvApiFindHandle(DrvApiHandle handle) {
  if (handle == 0) return nullptr;
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.entries.find(handle);
  return found == table.entries.end() ? nullptr : found->second;
}

DriverContext* DrvApiRemoveHandle(DrvApiHandle handle) {
  if (handle == 0) return nullptr;
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.entries.find(handle);
  if (found == table.entries.end()) return nullptr;
  DriverContext* context = found->second;
  // Only the table entry goes; the context itself is left for the caller to release.
  table.entries.erase(found);
  return context;
}

int DrvApiHandleCount() {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  return static_cast<int>(table.entries.size());
}

}  // namespace zema
