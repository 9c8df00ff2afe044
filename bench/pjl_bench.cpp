// A command base of all 34 commands as the option-constraint API takes one: read alone (every
// line parsed into its tokens and its keyword looked up), and read and resolved on the sample
// printer's settings (the context started over from its stored settings, every line applied, the
// model's rules run, the state, change and merged texts written), the second beside the first
// measured in the same run; target 10 times the read alone. The resolve runs on the base the
// rules leave as it stands and on one with a conflict the rules resolve (N-up on beside an output
// paper of its own). `least_ratio` is what any start-over
// must do however it is built: read the base, take the stamp of the stored settings (so another
// caller's write is seen) and write the change text and the merged base, each text read once.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_ratio.h"
#include "command_base.h"
#include "pjl/pjl_line.h"
#include "pjl/pjl_texts.h"
#include "resolve/constraint_object.h"
#include "storage/settings_stamp.h"

namespace {

namespace bench = zema::bench;
using bench::FullCommandBase;

// Reads the base as the API reads one; false unless it reads as 34 commands.
bool ReadCommandBase(const std::string& text) {
  int found = 0;
  zema::PjlToken keyword, value;
  const char* at = text.c_str();
  for (int used; (used = zema::PjlParseLine(at, &keyword, &value)) > 0; at += used) {
    found += zema::ExcCmdFind(keyword.View(), zema::kPjlSettable | zema::kPjlListable | zema::kPjlPrinterValue) != nullptr;
  }
  benchmark::DoNotOptimize(found);
  return found == 34 && *at == '\0';
}

void ParseCommandBase(benchmark::State& state) {
  const std::string text = FullCommandBase();
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (!ReadCommandBase(text)) {
      state.SkipWithError("the command base does not read as 34 commands");
      break;
    }
  }
  ratio.Stop();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  ratio.Report(bench::MemcpyNanos(text.size()), 0, "memcpy of the command base");
}
BENCHMARK(ParseCommandBase);

void ResolveCommandBase(benchmark::State& state) {
  bench::SampleResolve resolve;
  const bool conflicting = state.range(0) != 0;
  const std::string text = FullCommandBase(conflicting);
  bool read = true;
  const double parse_nanos = bench::NanosPerCall([&] { read &= ReadCommandBase(text); });
  bench::Ratio ratio(state);
  if (!resolve.InLoop(state, text, conflicting)) return;
  ratio.Stop();
  // What any start-over must do however it is built: read the base, look at the stored settings'
  // stamp (other callers' writes must be seen), and write the change text and the merged base.
  bool least_done = true;
  auto* constraint = static_cast<zema::ConstraintObject*>(resolve.object());
  const double least_nanos = bench::NanosPerCall([&] {
    least_done &= ReadCommandBase(text) && zema::SettingsStampTake(constraint->context).known;
    zema::PjlTextBuffer diff, merged;
    const zema::PjlTextLines base(text.c_str()), state(text.c_str()), update(nullptr);
    least_done &= diff.Start() == 0 && zema::PjlWriteDiff(diff, base, state, update) == 0 &&
                  merged.Start() == 0 && zema::PjlMergeBase(merged, base, state, update) == 0;
  });
  if (least_done && parse_nanos > 0) state.counters["least_ratio"] = least_nanos / parse_nanos;
  ratio.Report(read ? parse_nanos : -1, 10, "reading the same command base alone");
}
BENCHMARK(ResolveCommandBase)->ArgName("conflicting")->Arg(0)->Arg(1);

}  // namespace
