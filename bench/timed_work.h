// The driver's work that more than one benchmark times: the compile of a sample model and the
// merge of an application's devmode into a context of the sample printer. Each runs the
// benchmark's loop and fails the benchmark when the work fails.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "../tests/common/driver_machine.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "devmode/public_layout.h"
#include "model/model_cache.h"
#include "storage/shared_loads.h"
#include "bench_ratio.h"
#include "sample_model.h"

namespace zema::bench {

// Compiles the machine's sample model once per iteration of the loop.
inline void CompileInLoop(benchmark::State& state, const SampleMachine& machine) {
  for (auto _ : state) {
    auto image = ModelCompileImage(machine.source(), false, u"9.01");
    if (!image) {
      state.SkipWithError("the sample model does not compile");
      break;
    }
    benchmark::DoNotOptimize(image);
  }
}

// A context of the sample printer and the devmode an application hands it: the printer's own, as
// the application changed it (landscape, two copies).
class SampleMerge {
 public:
  SampleMerge() {
    printer_ = machine_.InstallDriver() ? machine_.AddPrinter() : nullptr;
    context_ = printer_ ? ContextOpen(printer_, printer_, kClassSheets) : nullptr;
    if (!context_ || !context_->working_devmode) return;
    caller_.assign(context_->working_devmode, context_->working_devmode + DevmodeGetSize());
    DmSetShort(caller_.data(), dm::kOrientation, 2);
    DmSetShort(caller_.data(), dm::kCopies, 2);
    DmAddFields(caller_.data(), DM_ORIENTATION | DM_COPIES);
  }
  ~SampleMerge() {
    if (context_) ContextRelease(context_, kReleaseDestroy);
  }
  SampleMerge(const SampleMerge&) = delete;
  SampleMerge& operator=(const SampleMerge&) = delete;

  size_t devmode_bytes() const { return caller_.size(); }
  // The context merged into and the caller's devmode (null when the context did not open).
  DriverContext* context() const { return context_; }
  const std::uint8_t* caller() const { return caller_.empty() ? nullptr : caller_.data(); }

  // Merges the devmode into the context once per iteration of the loop (DrvConvertDevMode's
  // flags: every step of the pipeline runs).
  void InLoop(benchmark::State& state) {
    if (caller_.empty()) {
      state.SkipWithError("the sample printer's context does not open");
      return;
    }
    for (auto _ : state) {
      if (DevmodeValidateAndMerge(context_, caller_.data(), kMergeConversion | kMergeInBuffer) != 1) {
        state.SkipWithError("DevmodeValidateAndMerge failed");
        break;
      }
      benchmark::DoNotOptimize(context_->working_devmode);
    }
  }

  // Per iteration of the loop, opens a fresh context of the printer (none kept from an earlier
  // open), merges the devmode into it once and destroys it; answers the nanoseconds of the merges
  // alone, per merge, or a negative figure when an open or a merge failed. `alone`: each merge is
  // as the first of the process, with no load of the stored settings another context made.
  double FirstMergesInLoop(benchmark::State& state, bool alone = false) {
    if (caller_.empty()) {
      state.SkipWithError("the sample printer's context does not open");
      return -1;
    }
    Clock::duration merging{};
    for (auto _ : state) {
      DriverContext* fresh = ContextOpen(printer_, printer_, kClassSheets);
      if (!fresh) {
        state.SkipWithError("ContextOpen failed");
        return -1;
      }
      if (alone) SharedLoadsFreeAll();
      const auto start = Clock::now();
      const int merged = DevmodeValidateAndMerge(fresh, caller_.data(), kMergeConversion | kMergeInBuffer);
      merging += Clock::now() - start;
      ContextRelease(fresh, kReleaseDestroy);
      if (merged != 1) {
        state.SkipWithError("DevmodeValidateAndMerge failed");
        return -1;
      }
    }
    return state.iterations() ? std::chrono::duration<double, std::nano>(merging).count() / static_cast<double>(state.iterations())
                              : -1;
  }

  // Nanoseconds of a merge into the context kept open, repeated.
  double RepeatedMergeNanos() {
    bool merged = !caller_.empty();
    const double nanos = NanosPerCall([&] {
      merged &= DevmodeValidateAndMerge(context_, caller_.data(), kMergeConversion | kMergeInBuffer) == 1;
    });
    return merged ? nanos : -1;
  }

 private:
  testing::DriverMachine machine_;
  HANDLE printer_ = nullptr;
  DriverContext* context_ = nullptr;
  std::vector<std::uint8_t> caller_;
};

}  // namespace zema::bench
