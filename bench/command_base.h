// The command bases the option-constraint benchmarks hand the settings API: every command of the
// table once, at its first listed value (a string command "CODE", a number 1), 34 lines, which
// the model's rules leave as it stands; the same base with N-up on and an output paper of its
// own, which the rules must resolve (combined pages print at the paper size, so the output paper
// goes back to "SAME"); and the sample printer's option-constraint object that resolves them.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "../tests/common/driver_machine.h"
#include "constraint/exc_exports.h"
#include "pjl/pjl_command_table.h"

namespace zema::bench {

inline std::string FullCommandBase(bool conflicting = false) {
  std::string text;
  for (const PjlCommand& row : PjlCommandTable()) {
    const std::string keyword = row.keyword;
    const char* value = !row.values.empty() ? row.values.front().text : row.type == kPjlString ? "\"CODE\"" : "1";
    if (conflicting && keyword == "NUP") value = "4IN1P1";
    if (conflicting && keyword == "PAPER") value = "A3";
    text += "@PJL SET " + keyword + " = " + value + " \r\n";
  }
  return text;
}

// The sample printer installed on a machine of its own, with its option-constraint object open.
class SampleResolve {
 public:
  SampleResolve() : machine_(CoreVariant::Exc) {
    if (machine_.InstallDriver() && machine_.AddPrinter()) object_ = ExcGetExclusive("Zema Sample");
  }
  ~SampleResolve() {
    if (object_) ExcFreeExclusive(object_);
  }
  SampleResolve(const SampleResolve&) = delete;
  SampleResolve& operator=(const SampleResolve&) = delete;

  void* object() const { return object_; }

  // Resolves the base once per iteration of the loop; false (the benchmark failed) when the
  // object did not open or a resolution failed, or when a base that must conflict resolved with
  // nothing changed.
  bool InLoop(benchmark::State& state, const std::string& base, bool conflicting = false) {
    if (!object_) {
      state.SkipWithError("the option-constraint API does not open the sample printer");
      return false;
    }
    for (auto _ : state) {
      std::int32_t needed = 0;
      // 0 nothing changed, 1 a change text waits: either is a resolution done.
      const std::int32_t answer = ExcSetCommandBase(object_, base.c_str(), &needed);
      if (answer < 0) {
        state.SkipWithError("the command base was not resolved");
        return false;
      }
      if (conflicting && answer != 1) {
        state.SkipWithError("the conflicting command base resolved with nothing changed");
        return false;
      }
    }
    return true;
  }

 private:
  testing::DriverMachine machine_;
  void* object_ = nullptr;
};

}  // namespace zema::bench
