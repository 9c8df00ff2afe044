// The command base the option-constraint benchmarks hand the settings API: every command of the
// table once, at its first listed value (a string command "CODE", a number 1), 34 lines; and the
// sample printer's option-constraint object that resolves it.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "../tests/common/driver_machine.h"
#include "constraint/exc_exports.h"
#include "pjl/pjl_command_table.h"

namespace zema::bench {

inline std::string FullCommandBase() {
  std::string text;
  for (const PjlCommand& row : PjlCommandTable()) {
    const char* value = !row.values.empty() ? row.values.front().text : row.type == kPjlString ? "\"CODE\"" : "1";
    text += std::string("@PJL SET ") + row.keyword + " = " + value + " \r\n";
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
  // object did not open or a resolution failed.
  bool InLoop(benchmark::State& state, const std::string& base) {
    if (!object_) {
      state.SkipWithError("the option-constraint API does not open the sample printer");
      return false;
    }
    for (auto _ : state) {
      std::int32_t needed = 0;
      // 0 nothing changed, 1 a change text waits: either is a resolution done.
      if (ExcSetCommandBase(object_, base.c_str(), &needed) < 0) {
        state.SkipWithError("the command base was not resolved");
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
