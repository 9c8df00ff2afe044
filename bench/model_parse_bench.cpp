// Compiling a model description into its parse tree: the cold path of every new model image,
// against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "bench_ratio.h"
#include "model/model_parse.h"
#include "winsim/testing.h"

namespace {

namespace bench = zema::bench;

std::string ReadModel(const char* name) {
  std::ifstream file(bench::ModelsFolder() / name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void BM_ParseSampleModel(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  const std::string text = ReadModel("ZEMH4810.ZCS");
  zema::ModelParseReport report;
  if (text.empty() || !zema::ModelParseText(text, &report) || report.accepted == 0) {
    state.SkipWithError("the sample model does not parse");
    return;
  }
  bench::Ratio ratio(state);
  for (auto _ : state) {
    auto tree = zema::ModelParseText(text);
    if (!tree) {
      state.SkipWithError("the sample model does not parse");
      break;
    }
    benchmark::DoNotOptimize(tree);
  }
  ratio.Stop();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  ratio.Report(bench::MemcpyNanos(text.size()), 1000, "memcpy of the model description");
}
BENCHMARK(BM_ParseSampleModel);

}  // namespace
