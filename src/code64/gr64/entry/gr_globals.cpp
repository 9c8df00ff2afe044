#include "entry/gr_globals.h"

#include <atomic>

namespace zema::gr {
namespace {

// Written under the loader lock at attach and detach, read by every DrvEnablePDEV.
std::atomic<HMODULE> module_handle{nullptr};

}  // namespace

HMODULE GrModuleHandle() { return module_handle.load(); }
void GrSetModuleHandle(HMODULE module) { module_handle.store(module); }

}  // namespace zema::gr
