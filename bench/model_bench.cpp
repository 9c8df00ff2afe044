// The model image: compiling a sample model into its image, loading it back from the cache
// file, and evaluating every condition of every rule against a context's settings.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_ratio.h"
#include "context/context_basic.h"
#include "context/driver_context.h"
#include "internal/paths.h"
#include "model/model_cache.h"
#include "model/rule_eval.h"
#include "winsim/testing.h"

namespace {

namespace fs = std::filesystem;

// A test machine with a sample model's source and data file in its driver folder.
class SampleMachine {
 public:
  explicit SampleMachine(const char* base) {
    const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    const std::u16string name(base, base + std::char_traits<char>::length(base));
    source_ = folder + name + u".ZCS";
    data_file_ = folder + name + u".ZCD";
    for (const auto& file : {source_, data_file_}) {
      fs::path host = winsim::internal::ResolvePath(file).host;
      fs::create_directories(host.parent_path());
      fs::copy_file(bench::ModelsFolder() / host.filename(), host);
    }
  }
  const std::u16string& source() const { return source_; }
  const std::u16string& data_file() const { return data_file_; }
  fs::path Host(const std::u16string& path) const { return winsim::internal::ResolvePath(path).host; }

 private:
  winsim::testing::TestMachine machine_;
  std::u16string source_, data_file_;
};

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

// Every program a rule holds: its own three, its option rows' three each, its alerts' and its
// transactions' conditions.
int EvaluateEveryRule(zema::DriverContext* context) {
  using namespace zema;
  int held = 0;
  auto eval = [&](ImageRecord record, uint32_t field) { held += RuleEvalProgram(record.Follow(field), context) != 0; };
  ImageRecord rule{context->image, context->image->HeaderRef(image_header::kRuleList)};
  for (; rule; rule = rule.Follow(image_rule::kNext)) {
    for (uint32_t field : {image_rule::kHiddenProgram, image_rule::kDisabledProgram, image_rule::kLockProgram}) {
      eval(rule, field);
    }
    for (ImageRecord row = rule.Follow(image_rule::kItemRules); row; row = row.Follow(0)) {
      for (uint32_t field : {image_item_rule::kHiddenProgram, image_item_rule::kDisabledProgram,
                             image_item_rule::kLockProgram}) {
        eval(row, field);
      }
    }
    for (ImageRecord row = rule.Follow(image_rule::kAlerts); row; row = row.Follow(0)) eval(row, image_alert::kProgram);
    for (uint32_t list : {image_rule::kTransacts, image_rule::kSecondTransacts}) {
      for (ImageRecord row = rule.Follow(list); row; row = row.Follow(0)) eval(row, image_transact::kProgram);
    }
  }
  return held;
}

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
