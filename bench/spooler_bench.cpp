// Printer data in the spooler's store: a small write to one printer of a store that holds many,
// against the same write to a store of one printer, since a write should cost what it changes
// and not what the store holds; and the read of the value back.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench_ratio.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

namespace bench = zema::bench;

// A machine with a driver and `count` printers, each with a few printer-data values.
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
      std::u16string name = u"Bench ";
      for (char c : std::to_string(i)) name.push_back(static_cast<char16_t>(c));
      PRINTER_INFO_2W info{};
      info.pPrinterName = name.data();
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

 private:
  winsim::testing::TestMachine machine_;
  HANDLE printer_ = nullptr;
  bool ok_ = false;
};

// Nanoseconds of one small write to a store of one printer, or negative when it fails.
double OnePrinterWriteNanos() {
  BenchStore one(1);
  DWORD value = 0;
  bool written = one.ok();
  double nanos = bench::NanosPerCall([&] { written &= one.Set(++value) == ERROR_SUCCESS; });
  return written ? nanos : -1;
}

void SetPrinterData(benchmark::State& state) {
  const double baseline = OnePrinterWriteNanos();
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
  ratio.Report(baseline, 2, "the same write to a store of one printer");
}
BENCHMARK(SetPrinterData)->Arg(200);

void GetPrinterData(benchmark::State& state) {
  BenchStore store(static_cast<int>(state.range(0)));
  if (!store.ok() || store.Set(7) != ERROR_SUCCESS) return state.SkipWithError("the store cannot be filled");
  const auto file = winsim::MachineRoot() / "spooler/spooler.db";
  bench::Ratio ratio(state);
  for (auto _ : state) {
    DWORD value = 0;
    if (store.Get(value) != ERROR_SUCCESS || value != 7) {
      state.SkipWithError("GetPrinterDataExW does not read the value");
      break;
    }
  }
  ratio.Report(bench::StatNanos(file), 0, "POSIX stat of the store file");
}
BENCHMARK(GetPrinterData)->Arg(1)->Arg(200);

}  // namespace
