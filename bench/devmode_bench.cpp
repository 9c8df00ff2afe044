// The merge of a caller's devmode into a context of the sample printer (DrvConvertDevMode's
// flags: every step of the pipeline runs), against the least any merge has to do, measured in the
// same run; target 3 times the least. The least: take a copy of the caller's devmode, check that
// its header is one the driver can answer in, ask the model whether each of the public fields the
// printer settings come from holds a value it takes, and look whether another caller changed the
// stored settings since the last merge as a driver that keeps no watch on the stores must (one
// read of the printer's change identifier and one look at the settings INI's identity), to take a
// write by another process. This merge looks through the machine's store change count instead,
// which costs less than that look while nothing was written. `memcpy_ratio` is the merge against a
// memcpy of the devmode, `least_ratio` the least against the same memcpy and `checks_ratio` the
// least without the look at the stores.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "devmode/devmode_convert.h"
#include "items/item_checks.h"
#include "items/item_ids.h"
#include "model/model_cache.h"
#include "storage/paths.h"
#include "winsim/spooler.h"
#include "timed_work.h"

namespace {

namespace bench = zema::bench;
namespace dm = zema::dm;
namespace item = zema::item;

// The public fields that carry printer settings, each with its item.
constexpr struct {
  int id;
  std::uint32_t offset;
} kPublicFields[] = {{item::dmOrientation, dm::kOrientation}, {item::dmPaperSize, dm::kPaperSize},
                     {item::dmPaperLength, dm::kPaperLength}, {item::dmPaperWidth, dm::kPaperWidth},
                     {item::dmScale, dm::kScale},             {item::dmCopies, dm::kCopies},
                     {item::dmDefaultSource, dm::kDefaultSource}, {item::dmPrintQuality, dm::kPrintQuality},
                     {item::dmColor, dm::kColor},             {item::dmDuplex, dm::kDuplex},
                     {item::dmYResolution, dm::kYResolution}, {item::dmTTOption, dm::kTTOption},
                     {item::dmCollate, dm::kCollate}};

// Nanoseconds of the least a merge does, with or without the look at the stored settings;
// negative when a check cannot run.
double LeastMergeNanos(const bench::SampleMerge& merge, bool look_at_store) {
  zema::DriverContext* context = merge.context();
  const std::uint8_t* caller = merge.caller();
  std::vector<std::uint8_t> copy(merge.devmode_bytes());
  const std::u16string settings_ini = zema::PathGetSettingsIni(context);
  bool usable = !settings_ini.empty();
  const double nanos = bench::NanosPerCall([&] {
    benchmark::DoNotOptimize(caller);
    std::memcpy(copy.data(), caller, copy.size());
    usable &= zema::DmSize(copy.data()) >= dm::kHeaderBytes &&
              zema::DmSize(copy.data()) + zema::DmDriverExtra(copy.data()) <= copy.size() &&
              zema::DevmodeHasKnownLayout(copy.data());
    for (const auto& field : kPublicFields)
      benchmark::DoNotOptimize(zema::ItemCheckFieldValue(field.id, zema::DmShort(copy.data(), field.offset), context));
    if (look_at_store) {
      DWORD type = 0, needed = 0, change_id = 0;
      usable &= GetPrinterDataW(context->printer, const_cast<LPWSTR>(u"ChangeID"), &type,
                                reinterpret_cast<LPBYTE>(&change_id), sizeof change_id, &needed) == ERROR_SUCCESS;
      benchmark::DoNotOptimize(change_id);
      benchmark::DoNotOptimize(zema::ModelSourceStampByName(settings_ini));
    }
    benchmark::ClobberMemory();
  });
  return usable ? nanos : -1;
}

void DevmodeMergeCallers(benchmark::State& state) {
  bench::SampleMerge merge;
  bench::Ratio ratio(state);
  merge.InLoop(state);
  ratio.Stop();
  if (state.error_occurred()) return;
  const size_t bytes = merge.devmode_bytes();
  const double memcpy_nanos = bench::MemcpyNanos(bytes);
  const double least_nanos = LeastMergeNanos(merge, true);
  const double checks_nanos = LeastMergeNanos(merge, false);
  if (least_nanos > 0 && memcpy_nanos > 0) state.counters["least_ratio"] = least_nanos / memcpy_nanos;
  if (checks_nanos > 0 && memcpy_nanos > 0) state.counters["checks_ratio"] = checks_nanos / memcpy_nanos;
  if (memcpy_nanos > 0 && state.iterations() > 0)
    state.counters["memcpy_ratio"] = ratio.Nanos() / memcpy_nanos;
  ratio.Report(least_nanos, 3, "the least merge of the devmode's " + std::to_string(bytes) + " bytes");
}
BENCHMARK(DevmodeMergeCallers);

// The first merge into a freshly opened context, as an application's first call after it opened
// the printer meets it, against the repeated merge above measured in the same run; target 2.
// `memcpy_ratio` is the first merge against the memcpy of the devmode. With `alone` each is the
// first merge of the process: no other context read the stored settings before it (no target).
void MergeFirst(benchmark::State& state, bool alone) {
  bench::SampleMerge merge;
  const double first_nanos = merge.FirstMergesInLoop(state, alone);
  if (state.error_occurred()) return;
  const double memcpy_nanos = bench::MemcpyNanos(merge.devmode_bytes());
  if (memcpy_nanos > 0) state.counters["memcpy_ratio"] = first_nanos / memcpy_nanos;
  state.counters["first_us"] = first_nanos / 1000;
  // The ratio of the merges alone, not of the loop with its opens.
  bench::Ratio::ReportRatio(state, first_nanos, merge.RepeatedMergeNanos(), alone ? 0 : 2, "the repeated merge");
}
void DevmodeMergeFirst(benchmark::State& state) { MergeFirst(state, false); }
BENCHMARK(DevmodeMergeFirst);
void DevmodeMergeFirstOfProcess(benchmark::State& state) { MergeFirst(state, true); }
BENCHMARK(DevmodeMergeFirstOfProcess);

}  // namespace
