// Opening a driver context of the sample printer: cold (built from the template, the model image
// already in the process list) against the least any open must do, and warm (taken back from the
// cache within its lifetime) against a memcpy of the context's own bytes; and the undo push/pop
// pair of the property sheets. The cold open's target is 5 times its least, measured in the same
// run: one read of the printer's record (GetPrinterW level 2, with its default devmode) and one of
// its section of the settings INI (GetPrivateProfileSectionW), each through the system as the
// driver's own reads go. How large a context is and how it takes the model's defaults is this
// driver's own choice, so no copy of its bytes is in the least. The printer's driver data is not
// in it either: an open after the first answers it from a kept copy while the spooler's change
// identifier has not moved, which any implementation may do. `memcpy_ratio` is the open and
// `least_ratio` the least, each against a memcpy of the context's bytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/common/driver_machine.h"
#include "bench_ratio.h"
#include "context/context_basic.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "modules/undo.h"
#include "storage/paths.h"
#include "texts/strings.h"

namespace {

namespace bench = zema::bench;

// The sample driver with one printer, made once per benchmark. The driver folder holds the package
// as a real machine does: the user-interface library (so the spooler initialises the printer
// through it when it is added), the terminal-server library, and the English and common UI
// resource libraries (the first devmode loads a text for each string item; without them every
// text is empty).
class BenchPrinter {
 public:
  BenchPrinter() {
    setenv("ZEMA_BIN_DIR", ZEMA_BIN_DIR_PATH, 0);
    package_ = machine_.InstallStandIn("zemaui.dll") && machine_.InstallStandIn("orvtse.dll");
    resources_ = machine_.InstallStandIn("ZEMA32us.DLL") && machine_.InstallStandIn("ZEMAC2XX.DLL");
    ok_ = machine_.InstallDriver();
    printer_ = ok_ ? machine_.AddPrinter() : nullptr;
    winsim::testing::FreezeClock(1000);
  }
  HANDLE printer() const { return printer_; }
  // What the machine holds, for the benchmark's label.
  std::string Holds() const {
    return std::string(package_ ? "driver package" : "driver package WITHOUT zemaui.dll and orvtse.dll") +
           (resources_ ? " with the UI resource libraries" : ", WITHOUT the UI resource libraries");
  }

  // A context opened and closed once, so the model image is in the process list and the cache
  // holds a context; null (with the benchmark failed) when the sample printer cannot be opened.
  zema::DriverContext* Prime(benchmark::State& state) {
    zema::DriverContext* context = printer_ ? zema::ContextOpen(printer_, printer_, zema::kClassSheets) : nullptr;
    if (!context || !context->image) {
      state.SkipWithError("the sample printer's context does not open");
      return nullptr;
    }
    if (resources_ && !zema::ResGetLanguageModule(context)) {
      state.SkipWithError("the installed resource library does not load");
      zema::ContextRelease(context, zema::kReleaseDestroy);
      return nullptr;
    }
    return context;
  }

 private:
  zema::testing::DriverMachine machine_;
  bool package_ = false;
  bool resources_ = false;
  bool ok_ = false;
  HANDLE printer_ = nullptr;
};

// The bytes a context holds of its own: the item table, the working devmode and the work record.
size_t ContextBytes(const zema::DriverContext* context) {
  return sizeof(zema::ItemTable) + static_cast<size_t>(context->items->count) * sizeof(zema::ModelItem) +
         zema::DevmodeGetWorkSize() + sizeof(zema::UiWork);
}

// What any open of the printer must do at least, each through the system as the driver reads it:
// read the printer's stored settings (its record with the default devmode and its section of the
// settings INI). Negative when a read fails.
class LeastOpen {
 public:
  LeastOpen(HANDLE printer, zema::DriverContext* context) : printer_(printer) {
    ini_ = zema::PathGetSettingsIni(context);
    section_ = zema::ContextGetPrinterSection(context);
  }

  double Nanos() const {
    std::vector<BYTE> record(1 << 16);
    std::vector<char16_t> lines(1 << 16);
    bool read = true;
    const double record_nanos = bench::NanosPerCall([&] {
      DWORD needed = 0;
      read &= GetPrinterW(printer_, 2, record.data(), static_cast<DWORD>(record.size()), &needed) != FALSE;
    });
    const double ini_nanos = bench::NanosPerCall([&] {
      read &= GetPrivateProfileSectionW(section_.c_str(), lines.data(), static_cast<DWORD>(lines.size()), ini_.c_str()) > 0;
    });
    return read ? record_nanos + ini_nanos : -1;
  }

 private:
  HANDLE printer_;
  std::u16string ini_;
  std::u16string section_;
};

void ContextOpenCold(benchmark::State& state) {
  BenchPrinter bench;
  zema::DriverContext* primed = bench.Prime(state);
  if (!primed) return;
  const size_t bytes = ContextBytes(primed);
  const LeastOpen least(bench.printer(), primed);
  zema::ContextRelease(primed, zema::kReleaseDestroy);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    zema::DriverContext* context = zema::ContextOpen(bench.printer(), bench.printer(), zema::kClassSheets);
    if (!context) {
      state.SkipWithError("ContextOpen failed");
      break;
    }
    zema::ContextRelease(context, zema::kReleaseDestroy);
  }
  ratio.Stop();
  if (state.error_occurred()) return;
  const double memcpy_nanos = bench::MemcpyNanos(bytes);
  const double least_nanos = least.Nanos();
  if (least_nanos > 0 && memcpy_nanos > 0) state.counters["least_ratio"] = least_nanos / memcpy_nanos;
  if (memcpy_nanos > 0 && state.iterations() > 0) state.counters["memcpy_ratio"] = ratio.Nanos() / memcpy_nanos;
  ratio.Report(least_nanos, 5,
               "the least open (the printer's record and its settings INI section read; the context holds " +
                   std::to_string(bytes) + " bytes); machine: " + bench.Holds());
}
BENCHMARK(ContextOpenCold);

void ContextOpenWarm(benchmark::State& state) {
  BenchPrinter bench;
  zema::DriverContext* primed = bench.Prime(state);
  if (!primed) return;
  const size_t bytes = ContextBytes(primed);
  zema::ContextClose(primed);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    zema::DriverContext* context = zema::ContextOpen(bench.printer(), bench.printer(), zema::kClassSheets);
    if (!context) {
      state.SkipWithError("ContextOpen failed");
      break;
    }
    zema::ContextClose(context);
  }
  ratio.Stop();
  ratio.Report(bench::MemcpyNanos(bytes), 3,
               "memcpy of the context's " + std::to_string(bytes) + " bytes; machine: " + bench.Holds());
}
BENCHMARK(ContextOpenWarm);

void DevmodeUndoPushPop(benchmark::State& state) {
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  const size_t bytes = zema::DevmodeGetWorkSize();
  bench::Ratio ratio(state);
  for (auto _ : state) {
    zema::DevmodePushUndo(context);
    zema::DevmodePopUndo(context, true);
  }
  ratio.Stop();
  zema::ContextDestroyFromTemplate(context);
  // A push and a pop each copy the working devmode once.
  ratio.Report(2 * bench::MemcpyNanos(bytes), 3, "two memcpy of the working devmode");
}
BENCHMARK(DevmodeUndoPushPop);

}  // namespace
