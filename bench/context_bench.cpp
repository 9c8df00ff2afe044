// Opening a driver context: cold (built from the template each time) and warm (taken back from
// the cache within its lifetime), and the undo push/pop pair of the property sheets.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "context/context_basic.h"
#include "context/context_open.h"
#include "context/library_attach.h"
#include "modules/undo.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

// A machine with the driver and one printer, made once per benchmark.
class BenchPrinter {
 public:
  BenchPrinter() {
    zema::CoreProcessAttach(zema::CoreVariant::Ui);
    const auto folder = machine_.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
    for (const char* file : {"zemagr.dll", "zemaui.dll", "ZEMH3210.ZCD"}) std::ofstream(folder / file).put('\n');
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(u"ORVEN pelora TK H3210 ZEMA");
    driver.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
    driver.pDriverPath = const_cast<LPWSTR>(u"zemagr.dll");
    driver.pConfigFile = const_cast<LPWSTR>(u"zemaui.dll");
    driver.pDataFile = const_cast<LPWSTR>(u"ZEMH3210.ZCD");
    AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(u"Bench");
    info.pDriverName = driver.pName;
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    winsim::testing::FreezeClock(1000);
  }
  ~BenchPrinter() {
    winsim::testing::ThawClock();
    ClosePrinter(printer_);
    zema::CoreProcessDetach();
  }
  HANDLE printer() const { return printer_; }

 private:
  winsim::testing::TestMachine machine_;
  HANDLE printer_ = nullptr;
};

void ContextOpenCold(benchmark::State& state) {
  BenchPrinter bench;
  for (auto _ : state) {
    zema::DriverContext* context = zema::ContextOpen(bench.printer(), bench.printer(), zema::kClassSheets);
    zema::ContextRelease(context, zema::kReleaseDestroy);
  }
}
BENCHMARK(ContextOpenCold);

void ContextOpenWarm(benchmark::State& state) {
  BenchPrinter bench;
  zema::ContextClose(zema::ContextOpen(bench.printer(), bench.printer(), zema::kClassSheets));
  for (auto _ : state) {
    zema::DriverContext* context = zema::ContextOpen(bench.printer(), bench.printer(), zema::kClassSheets);
    zema::ContextClose(context);
  }
}
BENCHMARK(ContextOpenWarm);

void DevmodeUndoPushPop(benchmark::State& state) {
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  for (auto _ : state) {
    zema::DevmodePushUndo(context);
    zema::DevmodePopUndo(context, true);
  }
  zema::ContextDestroyFromTemplate(context);
}
BENCHMARK(DevmodeUndoPushPop);

}  // namespace
