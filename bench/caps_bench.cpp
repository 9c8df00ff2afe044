// Capability questions as an application asks them through DeviceCapabilitiesW: a burst for one
// printer, whose contexts come back from the capability cache, against a warm context open of the
// same printer; and an answer fixed by the driver, which opens nothing, against a stat.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/common/driver_machine.h"
#include "bench_ratio.h"
#include "context/context_open.h"
#include "winsim/modules.h"
#include "winsim/printer_ui.h"

namespace {

namespace bench = zema::bench;

// The sample printer with the user-interface library and the UI resource libraries in place.
class CapsPrinter {
 public:
  CapsPrinter() {
    setenv("ZEMA_BIN_DIR", ZEMA_BIN_DIR_PATH, 0);
    ok_ = machine_.InstallStandIn("zemaui.dll") && machine_.InstallStandIn("ZEMA32us.DLL") &&
          machine_.InstallStandIn("ZEMAC2XX.DLL") && machine_.InstallDriver() && machine_.AddPrinter() != nullptr;
    // The process keeps the library, as an application that prints does: each question times the
    // driver's answer, not a load of the library and a fresh context cache.
    held_ = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll");
    ok_ = ok_ && held_ != nullptr;
    winsim::testing::FreezeClock(1000);
  }
  ~CapsPrinter() {
    if (held_) FreeLibrary(held_);
  }
  bool ok() const { return ok_; }
  const zema::testing::DriverMachine& machine() const { return machine_; }

 private:
  zema::testing::DriverMachine machine_;
  HMODULE held_ = nullptr;
  bool ok_ = false;
};

INT Ask(WORD code, void* out = nullptr) {
  return DeviceCapabilitiesW(zema::testing::kSamplePrinter, nullptr, code, static_cast<LPWSTR>(out), nullptr);
}

// The two calls of the paper-name list, the costliest list an application asks for.
void CapsPaperNames(benchmark::State& state) {
  CapsPrinter printer;
  const INT count = printer.ok() ? Ask(DC_PAPERNAMES) : -1;
  if (count <= 0) {
    state.SkipWithError("the sample printer answers no paper names");
    return;
  }
  std::vector<char16_t> names(static_cast<std::size_t>(count) * 64);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (Ask(DC_PAPERNAMES) != count || Ask(DC_PAPERNAMES, names.data()) != count) {
      state.SkipWithError("the paper names changed count");
      break;
    }
  }
  ratio.Stop();
  // The baseline: what every answer needs anyway, a context of the printer taken from the cache.
  HANDLE handle = nullptr;
  OpenPrinterW(const_cast<LPWSTR>(zema::testing::kSamplePrinter), &handle, nullptr);
  const double open = bench::NanosPerCall([&] {
    zema::DriverContext* context = zema::ContextOpen(handle, handle, zema::kClassCapabilities);
    if (context) zema::ContextClose(context);
  });
  ClosePrinter(handle);
  ratio.Report(2 * open, 0, "two warm context opens of the printer");
}
BENCHMARK(CapsPaperNames);

// DC_COPIES comes from the compiled-in model record: no context, only the driver's library.
void CapsCopies(benchmark::State& state) {
  CapsPrinter printer;
  if (!printer.ok() || Ask(DC_COPIES) != 999) {
    state.SkipWithError("the sample printer does not answer DC_COPIES");
    return;
  }
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (Ask(DC_COPIES) != 999) {
      state.SkipWithError("DC_COPIES changed its answer");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(bench::StatNanos(printer.machine().DriverFolder() / "zemaui.dll"), 0, "a stat of zemaui.dll");
}
BENCHMARK(CapsCopies);

}  // namespace
