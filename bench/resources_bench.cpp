// Resource lookups read the library's table on every call; the pages load many strings at once.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "winsim/win32.h"

namespace {

HMODULE UsLibrary() {
  static void* handle = [] {
    const char* dir = std::getenv("ZEMA_BIN_DIR");
    std::string path = std::string(dir ? dir : "bin") + "/ZEMA32us.DLL";
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }();
  return static_cast<HMODULE>(handle);
}

void BM_LoadStringW(benchmark::State& state) {
  if (!UsLibrary()) {
    state.SkipWithError("set ZEMA_BIN_DIR to the folder of ZEMA32us.DLL");
    return;
  }
  WCHAR buffer[256];
  for (auto _ : state) benchmark::DoNotOptimize(LoadStringW(UsLibrary(), 100, buffer, 256));
}
BENCHMARK(BM_LoadStringW);

void BM_FormatMessageFromSystem(benchmark::State& state) {
  WCHAR buffer[256];
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 256, nullptr));
  }
}
BENCHMARK(BM_FormatMessageFromSystem);

}  // namespace
