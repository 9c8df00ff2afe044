// The model image: compiling a sample model into its image, loading it back from the cache
// file, and evaluating every condition of every rule against a context's settings.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_ratio.h"
#include "context/context_basic.h"
#include "context/driver_context.h"
#include "model/model_cache.h"
#include "sample_model.h"

namespace {

namespace bench = zema::bench;

namespace fs = std::filesystem;
using zema::bench::EvaluateEveryRule;
using zema::bench::SampleMachine;

void BM_CompileSampleModel(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  bench::Ratio ratio(state);
  for (auto _ : state) {
    auto image = zema::ModelCompileImage(machine.source(), false, u"9.01");
    if (!image) {
      state.SkipWithError("the sample model does not compile");
      break;
    }
    benchmark::DoNotOptimize(image);
  }
  ratio.Report(bench::MemcpyNanos(fs::file_size(machine.Host(machine.source()))), 1000,
               "memcpy of the model description");
}
BENCHMARK(BM_CompileSampleModel);

// The whole load of a model whose cache file is current, into a process image list emptied first.
void BM_LoadSampleModelCache(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  zema::ModelFreeCache();
  const fs::path cache = machine.Host(zema::ModelMakeCachePath(machine.source()));
  if (!zema::ModelLoadImageForDataFile(nullptr, machine.data_file()) || !fs::exists(cache)) {
    state.SkipWithError("the first load writes no cache file");
    return;
  }
  bench::Ratio ratio(state);
  for (auto _ : state) {
    zema::ModelFreeCache();
    if (!zema::ModelLoadImageForDataFile(nullptr, machine.data_file())) {
      state.SkipWithError("the cached model does not load");
      break;
    }
  }
  ratio.Report(bench::PosixReadNanos(cache), 3, "POSIX open, read and close of the cache file");
  zema::ModelFreeCache();
}
BENCHMARK(BM_LoadSampleModelCache);

void BM_EvaluateEveryRuleOfSampleModel(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  auto image = zema::ModelCompileImage(machine.source(), false, u"9.01");
  if (!image) {
    state.SkipWithError("the sample model does not compile");
    return;
  }
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  context->image = image.get();
  const size_t bytes = image->bytes().size();
  bench::Ratio ratio(state);
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateEveryRule(context));
  zema::ContextDestroyFromTemplate(context);
  ratio.Report(bench::MemcpyNanos(bytes), 0, "memcpy of the model image");
}
BENCHMARK(BM_EvaluateEveryRuleOfSampleModel);

}  // namespace
