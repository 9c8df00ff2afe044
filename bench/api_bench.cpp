// The numeric settings API of the sample printer: a whole session (Enable, Init, capability 0,
// Disable) and one capability query on an open handle, each beside a cold context open of the
// same printer measured in the same run (the context open is the part of Enable that the
// settings core owns).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>

#include "../tests/common/driver_machine.h"
#include "api/api_exports.h"
#include "api/api_levels.h"
#include "bench_ratio.h"
#include "context/context_open.h"

namespace {

namespace bench = zema::bench;

constexpr char kPrinter[] = "Zema Sample";

struct CallerInfo {
  std::uint32_t size;
  std::int32_t level;
};

// The sample printer at API level 22, with the core attached as the settings-API library.
class ApiPrinter {
 public:
  ApiPrinter() : machine_(zema::CoreVariant::Exc) {
    ok_ = machine_.InstallDriver();
    printer_ = ok_ ? machine_.AddPrinter() : nullptr;
    std::ofstream(machine_.DriverFolder() / "zemacfg2.ini") << "[ZEMAAPI]\nZEMAAPIVer=22\n";
    zema::DrvApiSetPrinterLevel(zema::kApiInitialPrinterLevel);
    zema::DrvApiSetLevel(zema::kApiInitialLevel);
  }
  HANDLE printer() const { return printer_; }

  // A cold context open and destroy of the printer; negative when it fails.
  double ContextOpenNanos() {
    bool opened = true;
    const double nanos = bench::NanosPerCall([&] {
      zema::DriverContext* context = zema::ContextOpen(printer_, printer_, zema::kClassDriverApi);
      opened &= context != nullptr;
      zema::ContextRelease(context, zema::kReleaseDestroy);
    });
    return opened ? nanos : -1;
  }

 private:
  zema::testing::DriverMachine machine_;
  bool ok_ = false;
  HANDLE printer_ = nullptr;
};

constexpr char kBaseline[] = "a cold context open of the printer";

void ApiSession(benchmark::State& state) {
  ApiPrinter printer;
  if (!printer.printer()) return state.SkipWithError("the sample printer is not there");
  const CallerInfo info{sizeof(CallerInfo), 22};
  std::uint8_t bits[64];
  // Measured first: the ratio's clock runs from its construction to its report.
  const double baseline = printer.ContextOpenNanos();
  bench::Ratio ratio(state);
  for (auto _ : state) {
    const std::uint32_t handle = ZEMADrvEnable(kPrinter);
    if (handle == 0 || ZEMADrvInit(1, &info) != 1 || ZEMADrvGetCaps(handle, 0, bits) != 64) {
      state.SkipWithError("the API session failed");
      ZEMADrvDisable(handle);
      break;
    }
    ZEMADrvDisable(handle);
  }
  ratio.Report(baseline, 0, kBaseline);
}
BENCHMARK(ApiSession);

void ApiGetCapsOnOpenHandle(benchmark::State& state) {
  ApiPrinter printer;
  if (!printer.printer()) return state.SkipWithError("the sample printer is not there");
  const CallerInfo info{sizeof(CallerInfo), 22};
  const std::uint32_t handle = ZEMADrvEnable(kPrinter);
  if (handle == 0 || ZEMADrvInit(1, &info) != 1) return state.SkipWithError("ZEMADrvEnable failed");
  std::uint8_t bits[64];
  const double baseline = printer.ContextOpenNanos();
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (ZEMADrvGetCaps(handle, 0, bits) != 64) {
      state.SkipWithError("ZEMADrvGetCaps failed");
      break;
    }
    benchmark::DoNotOptimize(bits);
  }
  ratio.Report(baseline, 0, kBaseline);
  ZEMADrvDisable(handle);
}
BENCHMARK(ApiGetCapsOnOpenHandle);

}  // namespace
