// Compiling a model description into its parse tree: the cold path of every new model image.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/model_parse.h"
#include "winsim/testing.h"

namespace {

std::string ReadModel(const char* name) {
  std::filesystem::path path = std::filesystem::path(__FILE__).parent_path().parent_path() / "data/models" / name;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void BM_ParseSampleModel(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  const std::string text = ReadModel("ZEMH4810.ZCS");
  for (auto _ : state) {
    auto tree = zema::ModelParseText(text);
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseSampleModel);

}  // namespace
