// The merge of a caller's devmode into a context of the sample printer (DrvConvertDevMode's
// flags: every step of the pipeline runs), against the least any merge has to do, measured in the
// same run; target 3 times the least. The least: take a copy of the caller's devmode, check that
// its header is one the driver can answer in, ask the model whether each of the public fields the
// printer settings come from holds a value it takes, and look whether the stored settings changed
// since the last merge as a driver on Windows can: one wait with no time-out on the change
// notifications of the stores it reads (the machine's and the user's registry keys, the
// printers, the system drive's files), none of them signalled. `memcpy_ratio` is the merge
// against a memcpy of the devmode, `least_ratio` the least against the same memcpy and
// `checks_ratio` the least without the look at the stores.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "devmode/devmode_convert.h"
#include "items/item_checks.h"
#include "items/item_ids.h"
#include "winsim/change_notifications.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/handles.h"
#include "winsim/registry.h"
#include "winsim/spooler.h"
#include "winsim/sync.h"
#include "winsim/text.h"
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

// The change notifications a driver arms on the stores it keeps readings of, one of each kind.
class StoreNotices {
 public:
  explicit StoreNotices(HANDLE printer) {
    for (HANDLE& event : keys_) event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    constexpr DWORD kKeyChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_THREAD_AGNOSTIC;
    usable_ = keys_[0] && keys_[1] &&
              RegNotifyChangeKeyValue(HKEY_LOCAL_MACHINE, TRUE, kKeyChanges, keys_[0], TRUE) == ERROR_SUCCESS &&
              RegNotifyChangeKeyValue(HKEY_CURRENT_USER, TRUE, kKeyChanges, keys_[1], TRUE) == ERROR_SUCCESS;
    printers_ = FindFirstPrinterChangeNotification(printer, PRINTER_CHANGE_PRINTER, 0, nullptr);
    char16_t drive[MAX_PATH] = {};
    usable_ &= GetWindowsDirectoryW(drive, MAX_PATH) >= 3;
    drive[3] = u'\0';
    files_ = FindFirstChangeNotificationW(drive, TRUE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
    usable_ &= printers_ != INVALID_HANDLE_VALUE && files_ != INVALID_HANDLE_VALUE;
  }
  ~StoreNotices() {
    for (HANDLE event : keys_)
      if (event) CloseHandle(event);
    if (printers_ != INVALID_HANDLE_VALUE) FindClosePrinterChangeNotification(printers_);
    if (files_ != INVALID_HANDLE_VALUE) FindCloseChangeNotification(files_);
  }
  // True when none of them is signalled.
  bool Unchanged() const {
    const HANDLE all[] = {keys_[0], keys_[1], printers_, files_};
    return usable_ && WaitForMultipleObjects(4, all, FALSE, 0) == WAIT_TIMEOUT;
  }

 private:
  bool usable_ = false;
  HANDLE keys_[2] = {};
  HANDLE printers_ = INVALID_HANDLE_VALUE;
  HANDLE files_ = INVALID_HANDLE_VALUE;
};

// Nanoseconds of the least a merge does, with or without the look at the stored settings;
// negative when a check cannot run.
double LeastMergeNanos(const bench::SampleMerge& merge, bool look_at_store) {
  zema::DriverContext* context = merge.context();
  const std::uint8_t* caller = merge.caller();
  std::vector<std::uint8_t> copy(merge.devmode_bytes());
  const StoreNotices notices(context->printer);
  bool usable = true;
  const double nanos = bench::NanosPerCall([&] {
    benchmark::DoNotOptimize(caller);
    std::memcpy(copy.data(), caller, copy.size());
    usable &= zema::DmSize(copy.data()) >= dm::kHeaderBytes &&
              zema::DmSize(copy.data()) + zema::DmDriverExtra(copy.data()) <= copy.size() &&
              zema::DevmodeHasKnownLayout(copy.data());
    for (const auto& field : kPublicFields)
      benchmark::DoNotOptimize(zema::ItemCheckFieldValue(field.id, zema::DmShort(copy.data(), field.offset), context));
    if (look_at_store) usable &= notices.Unchanged();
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
