// Resource lookups read the library's table on every call; the pages load many strings at once.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "bench_ratio.h"
#include "winsim/win32.h"

namespace {

namespace bench = zema::bench;

// Times a string-resource lookup and a system-message lookup, and reports each against a memcpy of
// the text it returned. The library is opened on the first call and its handle, null on failure
// too, is kept for later calls, so loading stays outside the timed loop.
HMODULE UsLibrary() {
  static void* handle = [] {
    // The folder of the build this benchmark belongs to, unless the caller names another.
    const char* dir = std::getenv("ZEMA_BIN_DIR");
    std::string path = std::string(dir ? dir : ZEMA_BIN_DIR_PATH) + "/ZEMA32us.DLL";
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }();
  return static_cast<HMODULE>(handle);
}

void BM_LoadStringW(benchmark::State& state) {
  if (!UsLibrary()) {
    state.SkipWithError("ZEMA32us.DLL is not in the build's library folder");
    return;
  }
  WCHAR buffer[256];
  const int length = LoadStringW(UsLibrary(), 100, buffer, 256);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    // A failed lookup returns 0 both before and inside the loop, so the equality alone would pass;
    // the length test stops the run on the first iteration.
    if (LoadStringW(UsLibrary(), 100, buffer, 256) != length || length <= 0) {
      state.SkipWithError("LoadStringW does not load string 100");
      break;
    }
  }
  ratio.Stop();
  // The length counts characters without the terminator, so 10 characters are compared with a
  // 20-byte copy.
  ratio.Report(bench::MemcpyNanos(sizeof(WCHAR) * static_cast<size_t>(length)), 0, "memcpy of the string");
}
BENCHMARK(BM_LoadStringW);

void BM_FormatMessageFromSystem(benchmark::State& state) {
  WCHAR buffer[256];
  DWORD length = 0;
  bench::Ratio ratio(state);
  for (auto _ : state) {
    length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer, 256, nullptr);
    if (length == 0) {
      state.SkipWithError("FormatMessageW has no text for ERROR_ACCESS_DENIED");
      break;
    }
  }
  ratio.Stop();
  // The length is the one from the last iteration.
  ratio.Report(bench::MemcpyNanos(sizeof(WCHAR) * length), 0, "memcpy of the message");
}
BENCHMARK(BM_FormatMessageFromSystem);

}  // namespace
