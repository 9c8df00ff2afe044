// Capability questions as an application asks them through DeviceCapabilitiesW: a burst for one
// printer, whose contexts come back from the capability cache, against a warm context open of the
// same printer; an answer fixed by the driver, which opens nothing, against a stat; and the whole
// `zemahost caps` command, which loads the library as an application does, against the command
// that asks the settings API for its capabilities.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/common/driver_machine.h"
#include "bench_ratio.h"
#include "context/context_open.h"
#include "winsim/modules.h"
#include "winsim/printer_ui.h"

namespace {

namespace bench = zema::bench;

// The sample printer with the user-interface library and the UI resource libraries in place.
class CapsPrinter {
 public:
  CapsPrinter() {
    setenv("ZEMA_BIN_DIR", ZEMA_BIN_DIR_PATH, 0);
    ok_ = machine_.InstallStandIn("zemaui.dll") && machine_.InstallStandIn("ZEMA32us.DLL") &&
          machine_.InstallStandIn("ZEMAC2XX.DLL") && machine_.InstallDriver() && machine_.AddPrinter() != nullptr;
    // The process keeps the library, as an application that prints does: each question times the
    // driver's answer, not a load of the library and a fresh context cache.
    held_ = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll");
    ok_ = ok_ && held_ != nullptr;
    winsim::testing::FreezeClock(1000);
  }
  ~CapsPrinter() {
    if (held_) FreeLibrary(held_);
  }
  bool ok() const { return ok_; }
  const zema::testing::DriverMachine& machine() const { return machine_; }

 private:
  zema::testing::DriverMachine machine_;
  HMODULE held_ = nullptr;
  bool ok_ = false;
};

INT Ask(WORD code, void* out = nullptr) {
  return DeviceCapabilitiesW(zema::testing::kSamplePrinter, nullptr, code, static_cast<LPWSTR>(out), nullptr);
}

// The two calls of the paper-name list, the costliest list an application asks for.
void CapsPaperNames(benchmark::State& state) {
  CapsPrinter printer;
  const INT count = printer.ok() ? Ask(DC_PAPERNAMES) : -1;
  if (count <= 0) {
    state.SkipWithError("the sample printer answers no paper names");
    return;
  }
  std::vector<char16_t> names(static_cast<std::size_t>(count) * 64);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (Ask(DC_PAPERNAMES) != count || Ask(DC_PAPERNAMES, names.data()) != count) {
      state.SkipWithError("the paper names changed count");
      break;
    }
  }
  ratio.Stop();
  // The baseline: what every answer needs anyway, a context of the printer taken from the cache.
  HANDLE handle = nullptr;
  OpenPrinterW(const_cast<LPWSTR>(zema::testing::kSamplePrinter), &handle, nullptr);
  const double open = bench::NanosPerCall([&] {
    zema::DriverContext* context = zema::ContextOpen(handle, handle, zema::kClassCapabilities);
    if (context) zema::ContextClose(context);
  });
  ClosePrinter(handle);
  ratio.Report(2 * open, 0, "two warm context opens of the printer");
}
BENCHMARK(CapsPaperNames);

// DC_COPIES comes from the compiled-in model record: no context, only the driver's library.
void CapsCopies(benchmark::State& state) {
  CapsPrinter printer;
  if (!printer.ok() || Ask(DC_COPIES) != 999) {
    state.SkipWithError("the sample printer does not answer DC_COPIES");
    return;
  }
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (Ask(DC_COPIES) != 999) {
      state.SkipWithError("DC_COPIES changed its answer");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(bench::StatNanos(printer.machine().DriverFolder() / "zemaui.dll"), 0, "a stat of zemaui.dll");
}
BENCHMARK(CapsCopies);

// Runs the zemahost of the built package (ZEMA_BIN_DIR, as the machines' stand-ins are found) with
// `args`, its output to /dev/null, and answers the processor time it took, user and system, in
// nanoseconds; negative when it could not be run or failed.
double HostCommandNanos(const std::vector<std::string>& args) {
  const char* bin = std::getenv("ZEMA_BIN_DIR");
  const std::string host = std::string(bin ? bin : ZEMA_BIN_DIR_PATH) + "/zemahost";
  std::vector<char*> argv{const_cast<char*>(host.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const bool spawned = posix_spawn(&child, host.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  auto nanos = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_usec) * 1e3; };
  return nanos(usage.ru_utime) + nanos(usage.ru_stime);
}

// The whole `zemahost caps` command on a machine made by zemahost itself: every DC_ code asked as
// an application asks it, each call loading the user-interface library through the spooler as
// the command does, against `zemahost api PRINTER caps`, one load of the settings-API library
// asking every capability of its table. Both are whole processes (start-up on both sides),
// timed by their processor time, one after the other in each iteration. The library kept loaded
// for the burst, the command should take at most twice the API's.
void CapsCommand(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zema_caps_command_XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    state.SkipWithError("no temporary folder for the machine");
    return;
  }
  const std::filesystem::path root = pattern;
  const std::string printer = "Zema Sample";  // kSamplePrinter
  bool ok = HostCommandNanos({"--root", root, "machine", "init"}) > 0 &&
            HostCommandNanos({"--root", root, "driver", "install"}) > 0 &&
            HostCommandNanos({"--root", root, "printer", "add", printer}) > 0;
  double command = 0, api = 0;
  for (auto _ : state) {
    if (!ok) break;
    const double caps = HostCommandNanos({"--root", root, "caps", printer});
    const double settings_api = HostCommandNanos({"--root", root, "api", printer, "caps"});
    ok = caps > 0 && settings_api > 0;
    command += caps;
    api += settings_api;
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  if (!ok) {
    state.SkipWithError("a zemahost command failed");
    return;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["command_ms"] = command / runs / 1e6;
  bench::Ratio::ReportRatio(state, command / runs, api / runs, 2, "zemahost api PRINTER caps, processor time");
}
BENCHMARK(CapsCommand)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
