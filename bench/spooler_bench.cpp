// The spooler's store: a small printer-data write to one printer of a store that holds many,
// against the same write to a store of one printer, since a write should cost what it changes
// and not what the store holds; and the reads a driver makes on every settings open (a
// printer-data value, the driver's record, an open by name), which serve the store as it is
// loaded: on a store of one printer against a POSIX stat of the store file, the one file-system
// call a read needs, and on a store of many against the same read on a store of one.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_ratio.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

namespace bench = zema::bench;

// The value of "Probe" on the last printer of a new store.
constexpr DWORD kProbe = 7;

// A machine with a driver and `count` printers, each with a few printer-data values; the last
// one has "Probe" too.
class BenchStore {
 public:
  explicit BenchStore(int count) {
    const auto folder = machine_.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "bench.dll").put('\n');
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(u"Bench Driver");
    driver.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
    driver.pDriverPath = const_cast<LPWSTR>(u"bench.dll");
    driver.pConfigFile = const_cast<LPWSTR>(u"bench.dll");
    driver.pDataFile = const_cast<LPWSTR>(u"bench.dll");
    ok_ = AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)) != FALSE;
    for (int i = 0; ok_ && i < count; ++i) {
      name_ = u"Bench ";
      for (char c : std::to_string(i)) name_.push_back(static_cast<char16_t>(c));
      PRINTER_INFO_2W info{};
      info.pPrinterName = name_.data();
      info.pDriverName = driver.pName;
      info.pPortName = const_cast<LPWSTR>(u"LPT1:");
      info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
      info.pDatatype = const_cast<LPWSTR>(u"RAW");
      HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
      ok_ = printer != nullptr;
      BYTE data[64] = {};
      for (char16_t v = u'A'; ok_ && v < u'E'; ++v) {
        const char16_t value[] = {u'V', v, 0};
        ok_ = SetPrinterDataExW(printer, u"PrinterDriverData", value, REG_BINARY, data, sizeof data) == ERROR_SUCCESS;
      }
      if (printer_) ClosePrinter(printer_);
      printer_ = printer;
    }
    ok_ = ok_ && Set(kProbe) == ERROR_SUCCESS;
  }
  ~BenchStore() {
    if (printer_) ClosePrinter(printer_);
  }
  bool ok() const { return ok_; }

  // A small write to the last printer added.
  DWORD Set(DWORD value) const {
    return SetPrinterDataExW(printer_, u"PrinterDriverData", u"Probe", REG_DWORD, reinterpret_cast<BYTE*>(&value),
                             sizeof value);
  }
  DWORD Get(DWORD& value) const {
    DWORD type = 0, needed = 0;
    return GetPrinterDataExW(printer_, u"PrinterDriverData", u"Probe", &type, reinterpret_cast<BYTE*>(&value),
                             sizeof value, &needed);
  }
  // The driver's record at level 2, as a driver asks for its files; true when it answers whole.
  bool Driver() const {
    alignas(8) BYTE block[1024];
    DWORD needed = 0;
    return GetPrinterDriverW(printer_, nullptr, 2, block, sizeof block, &needed) &&
           reinterpret_cast<const DRIVER_INFO_2W*>(block)->pName != nullptr;
  }
  // An open of the last printer added by its name, and its close.
  bool OpenClose() const {
    HANDLE printer = nullptr;
    return OpenPrinterW(const_cast<LPWSTR>(name_.c_str()), &printer, nullptr) && ClosePrinter(printer);
  }

 private:
  winsim::testing::TestMachine machine_;
  std::u16string name_;
  HANDLE printer_ = nullptr;
  bool ok_ = false;
};

// Nanoseconds of `call` (true when it succeeds) on a store of one printer, or negative when it fails.
template <class Call>
double OnePrinterNanos(Call&& call) {
  BenchStore one(1);
  bool done = one.ok();
  double nanos = bench::NanosPerCall([&] { done &= call(one); });
  return done ? nanos : -1;
}

// Times `call` on a store of state.range(0) printers: one printer against a POSIX stat of the
// store file (target `stat_target`), more against the same call on a store of one (target 2).
template <class Call>
void TimeRead(benchmark::State& state, const char* what, double stat_target, Call&& call) {
  const int count = static_cast<int>(state.range(0));
  const double one = count > 1 ? OnePrinterNanos(call) : 0;
  BenchStore store(count);
  if (!store.ok()) return state.SkipWithError("the store cannot be filled");
  const auto file = winsim::MachineRoot() / "spooler/spooler.db";
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (!call(store)) {
      state.SkipWithError(what);
      break;
    }
  }
  ratio.Stop();
  if (count > 1)
    ratio.Report(one, 2, "the same call on a store of one printer");
  else
    ratio.Report(bench::StatNanos(file), stat_target, "POSIX stat of the store file");
}

void SetPrinterData(benchmark::State& state) {
  DWORD probe = 0;
  const double baseline = OnePrinterNanos([&](const BenchStore& one) { return one.Set(++probe) == ERROR_SUCCESS; });
  BenchStore store(static_cast<int>(state.range(0)));
  if (!store.ok()) return state.SkipWithError("the store cannot be filled");
  DWORD value = 0;
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (store.Set(++value) != ERROR_SUCCESS) {
      state.SkipWithError("SetPrinterDataExW fails");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(baseline, 2, "the same write to a store of one printer");
}
BENCHMARK(SetPrinterData)->Arg(200);

// The value the store was filled with, read back.
void GetPrinterData(benchmark::State& state) {
  TimeRead(state, "GetPrinterDataExW does not read the value", 3, [](const BenchStore& store) {
    DWORD value = 0;
    return store.Get(value) == ERROR_SUCCESS && value == kProbe;
  });
}
BENCHMARK(GetPrinterData)->Arg(1)->Arg(200);

void GetPrinterDriver(benchmark::State& state) {
  TimeRead(state, "GetPrinterDriverW does not answer the driver", 3,
           [](const BenchStore& store) { return store.Driver(); });
}
BENCHMARK(GetPrinterDriver)->Arg(1)->Arg(200);

// An open by name finds the printer among the others; the close is part of every open.
void OpenPrinter(benchmark::State& state) {
  TimeRead(state, "OpenPrinterW does not open the printer", 0, [](const BenchStore& store) { return store.OpenClose(); });
}
BENCHMARK(OpenPrinter)->Arg(200);

}  // namespace
