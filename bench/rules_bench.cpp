// The option rules: evaluating every rule of a sample model with the built-in conditions in
// play, against the same rules with each condition read as a plain setting that answers a
// constant. The ratio is the cost the conditions add to a full rule evaluation.
#include <benchmark/benchmark.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>

#include "context/context_basic.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "model/model_cache.h"
#include "model/model_parse.h"
#include "model/rule_eval.h"
#include "sample_model.h"

namespace {

using namespace zema;

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Replaces every whole-word occurrence of `name` in `text`.
void ReplaceWord(std::string& text, const std::string& name, const std::string& by) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
    const size_t end = at + name.size();
    if ((at > 0 && IsNameChar(text[at - 1])) || (end < text.size() && IsNameChar(text[end]))) {
      at = end;
      continue;
    }
    text.replace(at, name.size(), by);
    at += by.size();
  }
}

// The sample model's text with every built-in condition it names read as an installed-option
// setting instead.
std::string TextWithConstantConditions(const char* base) {
  std::ifstream file(bench::SampleModelFile(base), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string model = text.str();
  const SymbolTable* symbols = ModelGetTemplate()->symbols;
  for (int i = 0; i < symbols->count; ++i) {
    const ModelSymbol& symbol = symbols->rows[i];
    if (symbol.item < kFirstBuiltinCondition || symbol.item > kLastBuiltinCondition) continue;
    ReplaceWord(model, symbol.name(), "ZPD_OptionDuplex");
  }
  return model;
}

// A finisher installed, A4 set portrait in trays 1 and 2 under automatic selection, 1200 dpi on
// a page within the limits: the conditions walk the trays and judge the page.
void Prepare(DriverContext* context) {
  const std::pair<int, ItemValue> settings[] = {
      {10082, 1}, {13, 7},    {46, 9},    {8, 9},     {7, 1},     {10175, 9}, {10176, 9}, {10143, 0},
      {10144, 0}, {125, 3},   {38, 1200}, {14, 1200}, {227, 3},   {40, 14031}, {41, 9921}, {47, 14031},
      {48, 9921}, {63, 1},    {121, 33},
  };
  for (auto [item, value] : settings) ItemSetValue(context, item, value);
}

void BM_EveryRuleWithConditionsAgainstConstants(benchmark::State& state) {
  bench::SampleMachine machine("ZEMH4810");
  auto image = ModelCompileImage(machine.source(), false, u"9.01");
  auto constant_image = ModelBuildImage(ModelParseText(TextWithConstantConditions("ZEMH4810")));
  if (!image || !constant_image) {
    state.SkipWithError("the sample model did not compile");
    return;
  }
  DriverContext* context = ContextCreateFromTemplate();
  DriverContext* constant = ContextCreateFromTemplate();
  context->image = image.get();
  constant->image = constant_image.get();
  Prepare(context);
  Prepare(constant);
  using Clock = std::chrono::steady_clock;
  Clock::duration with_conditions{}, with_constants{};
  for (auto _ : state) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(bench::EvaluateEveryRule(constant));
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(bench::EvaluateEveryRule(context));
    const auto end = Clock::now();
    with_constants += middle - start;
    with_conditions += end - middle;
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["constants_ns"] = std::chrono::duration<double, std::nano>(with_constants).count() / iterations;
  state.counters["conditions_ns"] = std::chrono::duration<double, std::nano>(with_conditions).count() / iterations;
  state.counters["ratio"] = with_constants.count() ? static_cast<double>(with_conditions.count()) /
                                                         static_cast<double>(with_constants.count())
                                                   : 0.0;
  ContextDestroyFromTemplate(constant);
  ContextDestroyFromTemplate(context);
}
BENCHMARK(BM_EveryRuleWithConditionsAgainstConstants);

}  // namespace
