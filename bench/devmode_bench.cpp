// The merge of a caller's devmode into a context of the sample printer (DrvConvertDevMode's
// flags: every step of the pipeline runs), against a memcpy of the same devmode bytes; target 100
// times the memcpy.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_ratio.h"
#include "timed_work.h"

namespace {

namespace bench = zema::bench;

void DevmodeMergeCallers(benchmark::State& state) {
  bench::SampleMerge merge;
  bench::Ratio ratio(state);
  merge.InLoop(state);
  ratio.Stop();
  const size_t bytes = merge.devmode_bytes();
  ratio.Report(bench::MemcpyNanos(bytes), 100, "memcpy of the devmode's " + std::to_string(bytes) + " bytes");
}
BENCHMARK(DevmodeMergeCallers);

}  // namespace
