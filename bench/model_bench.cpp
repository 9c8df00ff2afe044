// The model image: compiling a sample model into its image, loading it back from the cache
// file, and evaluating every condition of every rule against a context's settings.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "context/context_basic.h"
#include "context/driver_context.h"
#include "internal/paths.h"
#include "model/model_cache.h"
#include "model/rule_eval.h"
#include "winsim/testing.h"

namespace {

namespace fs = std::filesystem;

// A test machine with a sample model's source in its driver folder.
class SampleMachine {
 public:
  explicit SampleMachine(const char* base) {
    const std::u16string folder = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    source_ = folder + std::u16string(base, base + std::char_traits<char>::length(base)) + u".ZCS";
    fs::path host = winsim::internal::ResolvePath(source_).host;
    fs::create_directories(host.parent_path());
    fs::copy_file(fs::path(__FILE__).parent_path().parent_path() / "data/models" / (std::string(base) + ".ZCS"), host);
  }
  const std::u16string& source() const { return source_; }

 private:
  winsim::testing::TestMachine machine_;
  std::u16string source_;
};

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
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  context->image = image.get();
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateEveryRule(context));
  zema::ContextDestroyFromTemplate(context);
}
BENCHMARK(BM_EvaluateEveryRuleOfSampleModel);

}  // namespace
