/*
 * Gives a context its own copy of the module rows, passes events, action codes and control
 * messages along them, and answers the rule conditions that modules own. ModuleStartAll has to run
 * before a broadcast can reach a row, and ModuleEndAll takes the rows away again. In between, each
 * walk goes in table order, hands every handler its row's private data and stops at the first
 * non-zero answer. An event's results come back through its argument, while a control message
 * returns the handler's own answer.
 */
#include "modules/module_registry.h"

#include <cstring>

#include "clients/module_services.h"
#include "clients/page_services.h"
#include "features/colour/colour_profiles.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "storage/user_list_presets.h"

namespace zema {
namespace {

// Null before the rows are stored and after they are released, which makes the broadcasts and the
// dispatch answer 0 instead of touching rows.
ModuleState* StateOf(DriverContext* context) {
  if (!context || !context->work || !context->work->modules.rows) return nullptr;
  return &context->work->modules;
}

}  // namespace

void ModuleStartAll(DriverContext* context) {
  if (!context || !context->work) return;
  UiWork* work = context->work;
  work->chapter_list = nullptr;
  work->chapter_loaded = 0;
  work->chapter_capacity = 0;
  work->chapter_kept_count = 0;
  PresetCacheValues(context, nullptr, kPresetCacheForget);
  int count = 0;
  const UiModule* table = GetUiModuleTable(&count);
  if (count <= 0) return;
  auto* rows = static_cast<UiModule*>(MemAllocZero(sizeof(UiModule) * count));
  if (!rows) return;
  // Private pointers are written per context, so they go into this copy and leave the shared table
  // unchanged.
  std::memcpy(static_cast<void*>(rows), table, sizeof(UiModule) * count);
  for (int i = 0; i < count; ++i)
    rows[i].private_data = rows[i].private_size > 0 ? MemAllocZero(static_cast<std::size_t>(rows[i].private_size)) : nullptr;
  // Has to precede the broadcast, which finds the rows through the context.
  work->modules = ModuleState{rows, count};
  ModuleBroadcastEvent(context, kEventModulesStarted, nullptr);
}

void ModuleEndAll(DriverContext* context) {
  if (!context || !context->work) return;
  UiWork* work = context->work;
  MemFree(work->chapter_list);
  work->chapter_list = nullptr;
  work->chapter_capacity = 0;
  PresetCacheValues(context, nullptr, kPresetCacheFree);
  ModuleState* state = StateOf(context);
  if (!state) return;
  // Sent while rows and private data still exist, because handlers receive both; chapter_list is
  // already null by now.
  ModuleBroadcastEvent(context, kEventModulesEnding, nullptr);
  for (int i = 0; i < state->count; ++i) MemFree(state->rows[i].private_data);
  MemFree(state->rows);
  *state = ModuleState{};
}

int ModuleBroadcastEvent(DriverContext* context, int event, void* argument) {
  ModuleState* state = StateOf(context);
  if (!state) return 0;
  for (int i = 0; i < state->count; ++i) {
    const UiModule& row = state->rows[i];
    if (row.event && row.event(context, event, argument, row.private_data)) break;
  }
  // The full count even when a row stopped the walk early.
  return state->count;
}

void ModuleRevalidateAll(DriverContext* context) { ModuleBroadcastEvent(context, kEventRevalidate, nullptr); }

int ModuleRequestDeferredLoad(DriverContext* context) {
  // Stays 1 when no row changes it, also when the context has no rows.
  ModuleDeferredLoadEvent event{1};
  ModuleBroadcastEvent(context, kEventDeferredLoad, &event);
  return event.answer;
}

int ModuleBroadcastAction(DriverContext* context, int code) {
  ModuleState* state = StateOf(context);
  if (!state) return 0;
  for (int i = 0; i < state->count; ++i) {
    const UiModule& row = state->rows[i];
    if (row.action && row.action(context, code, row.private_data)) break;
  }
  return state->count;
}

INT_PTR ModuleDispatchControlMessage(DriverContext* context, int page, int control, UINT message, WPARAM wparam,
                                     LPARAM lparam) {
  if (INT_PTR handled = PageBuiltinHook(context, page, control, message)) return handled;
  ModuleState* state = StateOf(context);
  if (!state) return 0;
  for (int i = 0; i < state->count; ++i) {
    const UiModule& row = state->rows[i];
    if (!row.control) continue;
    if (INT_PTR handled = row.control(context, page, control, message, wparam, lparam, row.private_data))
      return handled;
  }
  return 0;
}

int EvalModuleCondition(DriverContext* context, int condition) {
  // Both ranges include their ends: 1394 goes to colour, 1395 answers 0.
  if (condition >= 1379 && condition <= 1394) return ColorEvalCondition(context, condition);
  if (condition >= 1491 && condition <= 1506) return JobTypeEvalCondition(context, condition);
  return 0;
}

}  // namespace zema
