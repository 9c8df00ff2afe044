// The merge of a caller's devmode into a context of the sample printer (DrvConvertDevMode's
// flags: every step of the pipeline runs), against a memcpy of the same devmode bytes.
#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/common/driver_machine.h"
#include "bench_ratio.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "devmode/public_layout.h"

namespace {

namespace bench = zema::bench;

void DevmodeMergeCallers(benchmark::State& state) {
  zema::testing::DriverMachine machine;
  HANDLE printer = machine.InstallDriver() ? machine.AddPrinter() : nullptr;
  zema::DriverContext* context = printer ? zema::ContextOpen(printer, printer, zema::kClassSheets) : nullptr;
  if (!context || !context->working_devmode) {
    state.SkipWithError("the sample printer's context does not open");
    return;
  }
  // The printer's own devmode as an application changed it: landscape, two copies.
  std::vector<std::uint8_t> caller(context->working_devmode, context->working_devmode + zema::DevmodeGetSize());
  zema::DmSetShort(caller.data(), zema::dm::kOrientation, 2);
  zema::DmSetShort(caller.data(), zema::dm::kCopies, 2);
  zema::DmAddFields(caller.data(), DM_ORIENTATION | DM_COPIES);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (zema::DevmodeValidateAndMerge(context, caller.data(), zema::kMergeConversion | zema::kMergeInBuffer) != 1) {
      state.SkipWithError("DevmodeValidateAndMerge failed");
      break;
    }
    benchmark::DoNotOptimize(context->working_devmode);
  }
  ratio.Report(bench::MemcpyNanos(caller.size()), 50, "memcpy of the devmode's " + std::to_string(caller.size()) + " bytes");
  zema::ContextRelease(context, zema::kReleaseDestroy);
}
BENCHMARK(DevmodeMergeCallers);

}  // namespace
