// The numeric settings API of the sample printer: a whole session (Enable, Init, capability 0,
// Disable) and one capability query on an open handle, each beside a cold context open of the
// same printer measured in the same run (the context open is the part of Enable that the
// settings core owns); a single list capability beside a memcpy of its answer (the query reopens
// the printer, which is most of what it costs); the bulk record beside the single queries it
// gathers, asked one by one; the session beside other open handles against the session alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "../tests/common/driver_machine.h"
#include "api/api_exports.h"
#include "api/api_levels.h"
#include "bench_ratio.h"
#include "caps/caps_forms.h"
#include "caps/caps_table.h"
#include "context/context_open.h"

namespace {

namespace bench = zema::bench;

constexpr char kPrinter[] = "Zema Sample";

struct CallerInfo {
  std::uint32_t size;
  std::int32_t level;
};

// The sample printer at API level 22, with the core attached as the settings-API library.
class ApiPrinter {
 public:
  ApiPrinter() : machine_(zema::CoreVariant::Exc) {
    ok_ = machine_.InstallDriver();
    printer_ = ok_ ? machine_.AddPrinter() : nullptr;
    std::ofstream(machine_.DriverFolder() / "zemacfg2.ini") << "[ZEMAAPI]\nZEMAAPIVer=22\n";
    zema::DrvApiSetPrinterLevel(zema::kApiInitialPrinterLevel);
    zema::DrvApiSetLevel(zema::kApiInitialLevel);
  }
  HANDLE printer() const { return printer_; }

  // A cold context open and destroy of the printer; negative when it fails.
  double ContextOpenNanos() {
    bool opened = true;
    const double nanos = bench::NanosPerCall([&] {
      zema::DriverContext* context = zema::ContextOpen(printer_, printer_, zema::kClassDriverApi);
      opened &= context != nullptr;
      zema::ContextRelease(context, zema::kReleaseDestroy);
    });
    return opened ? nanos : -1;
  }

 private:
  zema::testing::DriverMachine machine_;
  bool ok_ = false;
  HANDLE printer_ = nullptr;
};

constexpr char kBaseline[] = "a cold context open of the printer";

void ApiSession(benchmark::State& state) {
  ApiPrinter printer;
  if (!printer.printer()) return state.SkipWithError("the sample printer is not there");
  const CallerInfo info{sizeof(CallerInfo), 22};
  std::uint8_t bits[64];
  // Measured first: the ratio's clock runs from its construction to its report.
  const double baseline = printer.ContextOpenNanos();
  bench::Ratio ratio(state);
  for (auto _ : state) {
    const std::uint32_t handle = ZEMADrvEnable(kPrinter);
    if (handle == 0 || ZEMADrvInit(1, &info) != 1 || ZEMADrvGetCaps(handle, 0, bits) != 64) {
      state.SkipWithError("the API session failed");
      ZEMADrvDisable(handle);
      break;
    }
    ZEMADrvDisable(handle);
  }
  ratio.Stop();
  ratio.Report(baseline, 0, kBaseline);
}
BENCHMARK(ApiSession);

void ApiGetCapsOnOpenHandle(benchmark::State& state) {
  ApiPrinter printer;
  if (!printer.printer()) return state.SkipWithError("the sample printer is not there");
  const CallerInfo info{sizeof(CallerInfo), 22};
  const std::uint32_t handle = ZEMADrvEnable(kPrinter);
  if (handle == 0 || ZEMADrvInit(1, &info) != 1) return state.SkipWithError("ZEMADrvEnable failed");
  std::uint8_t bits[64];
  const double baseline = printer.ContextOpenNanos();
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (ZEMADrvGetCaps(handle, 0, bits) != 64) {
      state.SkipWithError("ZEMADrvGetCaps failed");
      break;
    }
    benchmark::DoNotOptimize(bits);
  }
  ratio.Stop();
  ratio.Report(baseline, 0, kBaseline);
  ZEMADrvDisable(handle);
}
BENCHMARK(ApiGetCapsOnOpenHandle);

// A handle of the sample printer at level 22, disabled with the benchmark.
class ApiHandle {
 public:
  ApiHandle() {
    const CallerInfo info{sizeof(CallerInfo), 22};
    handle_ = ZEMADrvEnable(kPrinter);
    if (handle_ != 0 && ZEMADrvInit(1, &info) != 1) handle_ = 0;
  }
  ~ApiHandle() {
    if (handle_) ZEMADrvDisable(handle_);
  }
  std::uint32_t get() const { return handle_; }

 private:
  std::uint32_t handle_ = 0;
};

// One whole session (Enable, Init, capability 0, Disable); false when a step failed.
bool OneSession() {
  const CallerInfo info{sizeof(CallerInfo), 22};
  std::uint8_t bits[64];
  const std::uint32_t handle = ZEMADrvEnable(kPrinter);
  const bool ok = handle != 0 && ZEMADrvInit(1, &info) == 1 && ZEMADrvGetCaps(handle, 0, bits) == 64;
  if (handle != 0) ZEMADrvDisable(handle);
  return ok;
}

// The same session while other handles of the printer stay open (the argument: how many),
// beside the session with none open, measured in the same run. What is open beside a session
// changes where the heap's free memory lies, never what the session does: the ratio is 1 when no
// cost depends on what ran before.
void ApiSessionBesideOpenHandles(benchmark::State& state) {
  ApiPrinter printer;
  if (!printer.printer()) return state.SkipWithError("the sample printer is not there");
  bool ok = true;
  const double alone = bench::NanosPerCall([&] { ok &= OneSession(); }, std::chrono::milliseconds(100));
  std::vector<std::unique_ptr<ApiHandle>> others;
  others.reserve(static_cast<std::size_t>(state.range(0)));
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    others.push_back(std::make_unique<ApiHandle>());
    if (!others.back()->get()) return state.SkipWithError("another handle of the printer does not open");
  }
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (!OneSession()) {
      state.SkipWithError("the API session failed");
      break;
    }
  }
  ratio.Stop();
  getrusage(RUSAGE_THREAD, &after);
  // Memory handed back to the system and touched again shows as page faults.
  if (state.iterations())
    state.counters["faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt) / static_cast<double>(state.iterations());
  if (!ok) return state.SkipWithError("the API session with no other handle open failed");
  ratio.Report(alone, 1.5, "the same session with no other handle open");
}

BENCHMARK(ApiSessionBesideOpenHandles)->Arg(0)->Arg(1)->Arg(100)->Arg(200);

// The paper sizes (capability 10) read into a buffer of the size told.
void ApiSingleCapability(benchmark::State& state) {
  ApiPrinter printer;
  if (!printer.printer()) return state.SkipWithError("the sample printer is not there");
  ApiHandle handle;
  const std::int32_t count = handle.get() ? ZEMADrvGetCaps(handle.get(), 10, nullptr) : 0;
  if (count <= 0) return state.SkipWithError("capability 10 lists no paper");
  std::vector<std::int32_t> papers(static_cast<std::size_t>(count));
  const double baseline = bench::MemcpyNanos(papers.size() * sizeof(std::int32_t));
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (ZEMADrvGetCaps(handle.get(), 10, papers.data()) != count) {
      state.SkipWithError("capability 10 failed");
      break;
    }
    benchmark::DoNotOptimize(papers.data());
  }
  ratio.Stop();
  ratio.Report(baseline, 0, "a memcpy of the answer's entries");
}
BENCHMARK(ApiSingleCapability);

// Every capability that the bulk record gathers on the sample printer, asked one by one in two
// calls where it is a list: what an application without the bulk record would do.
void AskEverySingle(std::uint32_t handle, std::vector<std::uint8_t>& scratch) {
  for (const zema::CapsFormRow& row : zema::kCapsForms) {
    const std::int32_t answer = ZEMADrvGetCaps(handle, row.number, row.form == zema::CapsForm::List ||
                                                                           row.form == zema::CapsForm::Names
                                                                       ? nullptr
                                                                       : scratch.data());
    if ((row.form == zema::CapsForm::List || row.form == zema::CapsForm::Names) && answer > 0) {
      scratch.resize(std::max(scratch.size(), static_cast<std::size_t>(answer) * row.width));
      ZEMADrvGetCaps(handle, row.number, scratch.data());
    }
  }
}

void ApiBulkRecord(benchmark::State& state) {
  ApiPrinter printer;
  if (!printer.printer()) return state.SkipWithError("the sample printer is not there");
  ApiHandle handle;
  if (!handle.get()) return state.SkipWithError("ZEMADrvEnable failed");
  std::vector<std::uint8_t> scratch(64);
  const double baseline = bench::NanosPerCall([&] { AskEverySingle(handle.get(), scratch); }, std::chrono::milliseconds(200));
  bench::Ratio ratio(state);
  for (auto _ : state) {
    const std::int32_t record = ZEMADrvGetCaps(handle.get(), zema::kCapsBulkBuild, nullptr);
    if (record == 0) {
      state.SkipWithError("the bulk record failed");
      break;
    }
    if (ZEMADrvGetCaps(handle.get(), zema::kCapsBulkFree,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(record)))) != 1) {
      state.SkipWithError("the bulk record was not freed");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(baseline, 0, "every single capability asked one by one");
}
BENCHMARK(ApiBulkRecord);

}  // namespace
