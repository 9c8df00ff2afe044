// The model image: compiling a sample model into its image, loading it back from the cache
// file, and evaluating every condition of every rule against a context's settings.
#include <benchmark/benchmark.h>

#include "context/context_basic.h"
#include "context/driver_context.h"
#include "model/model_cache.h"
#include "sample_model.h"

namespace {

using zema::bench::EvaluateEveryRule;
using zema::bench::SampleMachine;

void BM_CompileSampleModel(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  for (auto _ : state) {
    auto image = zema::ModelCompileImage(machine.source(), false, u"9.01");
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_CompileSampleModel);

void BM_LoadSampleModelCache(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  zema::ModelCompileImage(machine.source(), true, u"9.01");
  for (auto _ : state) {
    auto stored = zema::ModelLoadCachedImage(machine.source());
    auto image = zema::ModelImageFromStored(std::move(*stored));
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_LoadSampleModelCache);

void BM_EvaluateEveryRuleOfSampleModel(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  auto image = zema::ModelCompileImage(machine.source(), false, u"9.01");
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  context->image = image.get();
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateEveryRule(context));
  zema::ContextDestroyFromTemplate(context);
}
BENCHMARK(BM_EvaluateEveryRuleOfSampleModel);

}  // namespace
