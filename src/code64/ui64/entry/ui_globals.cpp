/*
 * Keeps the module handle in an atomic, so threads can read it during a store.
 */
#include "entry/ui_globals.h"

#include <atomic>

namespace zema::ui {
namespace {

std::atomic<HMODULE> module_handle{nullptr};

}  // namespace

HMODULE UiModuleHandle() { return module_handle.load(); }
void UiSetModuleHandle(HMODULE module) { module_handle.store(module); }

}  // namespace zema::ui
