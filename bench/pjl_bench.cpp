// Reading a command base of all 34 commands as the option-constraint API reads one: every line
// parsed into its tokens and its keyword looked up among the commands.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_ratio.h"
#include "pjl/pjl_command_table.h"
#include "pjl/pjl_line.h"

namespace {

namespace bench = zema::bench;

std::string FullCommandBase() {
  std::string text;
  for (const zema::PjlCommand& row : zema::PjlCommandTable()) {
    const char* value = !row.values.empty() ? row.values.front().text : row.type == zema::kPjlString ? "\"CODE\"" : "1";
    text += std::string("@PJL SET ") + row.keyword + " = " + value + " \r\n";
  }
  return text;
}

void ParseCommandBase(benchmark::State& state) {
  const std::string text = FullCommandBase();
  bench::Ratio ratio(state);
  for (auto _ : state) {
    int found = 0;
    zema::PjlToken keyword, value;
    const char* at = text.c_str();
    for (int used; (used = zema::PjlParseLine(at, &keyword, &value)) > 0; at += used) {
      found += zema::ExcCmdFind(keyword.View(), zema::kPjlSettable | zema::kPjlListable | zema::kPjlPrinterValue) != nullptr;
    }
    if (found != 34 || *at != '\0') {
      state.SkipWithError("the command base does not read as 34 commands");
      break;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  ratio.Report(bench::MemcpyNanos(text.size()), 0, "memcpy of the command base");
}
BENCHMARK(ParseCommandBase);

}  // namespace
