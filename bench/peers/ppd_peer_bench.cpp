// The driver beside the tools a Linux user has for the same work, in one process (scripts/peers
// builds and runs it; CI does not): the model compile against libcups reading a PPD of the same
// size, the devmode merge against marking two options and checking the conflicts of a PPD with a
// comparable number of options and constraints, and the option-constraint resolve of a command
// base against libcups resolving a conflicting choice among as many options. The PPDs are written here, so the figures
// depend on no printer's files. Each benchmark's `ratio` is the driver's time over the peer's
// (below 1: the driver is faster); `target` is the largest ratio it should take.
#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <cups/ppd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../bench_ratio.h"
#include "../command_base.h"
#include "../timed_work.h"

namespace {

namespace bench = zema::bench;
namespace fs = std::filesystem;

// The `k`th pair of constraints between choices of a PPD's `options` options of `choices` choices.
std::string ConstraintPair(int k, int options, int choices) {
  const std::string a = "*Opt" + std::to_string(k % options) + " C" + std::to_string(1 + k % (choices - 1));
  const std::string b = "*Opt" + std::to_string((k * 7 + 3) % options) + " C" + std::to_string(1 + (k / 3) % (choices - 1));
  return "*UIConstraints: " + a + " " + b + "\n*UIConstraints: " + b + " " + a + "\n";
}

// A PPD of `options` pick-one options of `choices` choices each and `constraints` pairs of
// constraints between them, padded with comment lines to at least `least_bytes`.
std::string MadePpd(int options, int choices, int constraints, size_t least_bytes) {
  std::string text =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PEER.PPD\"\n*Manufacturer: \"Peer\"\n*Product: \"(Peer)\"\n"
      "*ModelName: \"Peer\"\n*ShortNickName: \"Peer\"\n*NickName: \"Peer\"\n*PSVersion: \"(3010.000) 0\"\n"
      "*LanguageLevel: \"3\"\n*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n"
      "*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n";
  for (int o = 0; o < options; ++o) {
    const std::string name = "Opt" + std::to_string(o);
    text += "*OpenUI *" + name + "/Option " + std::to_string(o) + ": PickOne\n*OrderDependency: " +
            std::to_string(10 + o) + " AnySetup *" + name + "\n*Default" + name + ": C0\n";
    for (int c = 0; c < choices; ++c) {
      text += "*" + name + " C" + std::to_string(c) + "/Choice " + std::to_string(c) + ": \"<</Opt" + std::to_string(o) +
              " " + std::to_string(c) + ">>setpagedevice\"\n";
    }
    text += "*CloseUI: *" + name + "\n";
  }
  for (int k = 0; k < constraints; ++k) text += ConstraintPair(k, options, choices);
  while (text.size() < least_bytes) text += "*% A comment line that pads the file to the size of the model it stands beside.\n";
  return text;
}

// Writes `text` to a file of the machine's temporary folder and answers its path.
fs::path WrittenPpd(const std::string& text, const char* name) {
  const fs::path path = fs::temp_directory_path() / name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// ppdOpenFile of the PPD and its close, in nanoseconds; negative when it does not open.
double PeerOpenNanos(const fs::path& ppd) {
  bool opened = true;
  const double nanos = bench::NanosPerCall([&] {
    ppd_file_t* file = ppdOpenFile(ppd.c_str());
    opened &= file != nullptr;
    if (file) ppdClose(file);
  });
  return opened ? nanos : -1;
}

// The PPD that stands beside a grown model: the options of MadePpd's base, then, for each
// section the model grew by, what the peer keeps of the same kind: a pair of constraints and a
// code string held as an attribute, until the file is at least `least_bytes` long.
std::string GrownPpd(size_t least_bytes) {
  constexpr int kOptions = 60, kChoices = 4;
  std::string text = MadePpd(kOptions, kChoices, 0, 0);
  for (int k = 0; text.size() < least_bytes; ++k) {
    text += ConstraintPair(k, kOptions, kChoices);
    text += "*GrownCode Section" + std::to_string(k) + ": \"@PJL COMMENT GROWN SECTION " + std::to_string(k) + "<0D><0A>\"\n";
  }
  return text;
}

// The model compile against ppdOpenFile, both per byte, on files of the size a large model
// takes (the argument, in KB): the sample model grown with rules and command strings, and a PPD
// grown with constraints and code strings to the same size.
void CompileAgainstPpdOpen(benchmark::State& state) {
  bench::SampleMachine machine("ZEMH4810");
  const size_t model_bytes = machine.GrowSource(static_cast<size_t>(state.range(0)) * 1024);
  const fs::path ppd = WrittenPpd(GrownPpd(model_bytes), "zema-peer-compile.ppd");
  const double ppd_bytes = static_cast<double>(fs::file_size(ppd));
  bench::Ratio ratio(state);
  bench::CompileInLoop(state, machine);
  ratio.Stop();
  // The peer's time scaled to the model's size, so the ratio compares time per byte.
  const double peer = PeerOpenNanos(ppd);
  ratio.Report(peer > 0 ? peer * static_cast<double>(model_bytes) / ppd_bytes : -1, 1.0 / 3,
               "ppdOpenFile per byte of a " + std::to_string(static_cast<long>(ppd_bytes)) + "-byte PPD");
  fs::remove(ppd);
}
BENCHMARK(CompileAgainstPpdOpen)->Arg(320)->Arg(600)->Unit(benchmark::kMicrosecond);

// The devmode merge of the sample printer (an application's devmode, landscape and two copies)
// against the peer marking its defaults and two options and checking the conflicts.
void MergeAgainstPpdMark(benchmark::State& state) {
  bench::SampleMerge merge;
  bench::Ratio ratio(state);
  merge.InLoop(state);
  ratio.Stop();
  const fs::path path = WrittenPpd(MadePpd(60, 4, 37, 30 * 1024), "zema-peer-mark.ppd");
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  double peer = -1;
  if (ppd) {
    int conflicts = 0;
    peer = bench::NanosPerCall([&] {
      ppdMarkDefaults(ppd);
      ppdMarkOption(ppd, "Opt3", "C2");
      ppdMarkOption(ppd, "Opt7", "C1");
      conflicts += ppdConflicts(ppd);
    });
    benchmark::DoNotOptimize(conflicts);
    ppdClose(ppd);
  }
  fs::remove(path);
  ratio.Report(peer, 1, "ppdMarkDefaults, two ppdMarkOption and ppdConflicts on a 30 KB PPD with 37 constraint pairs");
}
BENCHMARK(MergeAgainstPpdMark);

// The option-constraint resolve of the 34-command base with a conflict on the sample printer against libcups
// taking the same number of options, one of them a choice that conflicts with another, and
// resolving the conflict on a PPD of as many options with 37 constraint pairs.
void ResolveAgainstCupsResolve(benchmark::State& state) {
  bench::SampleResolve resolve;
  // A base the model's rules must resolve, as the peer resolves a conflicting choice.
  const std::string base = bench::FullCommandBase(true);
  bench::Ratio ratio(state);
  if (!resolve.InLoop(state, base, true)) return;
  ratio.Stop();
  constexpr int kOptions = 34, kChoices = 4;
  const fs::path path = WrittenPpd(MadePpd(kOptions, kChoices, 37, 0), "zema-peer-resolve.ppd");
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  double peer = -1;
  if (ppd) {
    std::vector<std::string> names;
    for (int o = 0; o < kOptions; ++o) names.push_back("Opt" + std::to_string(o));
    // The first constraint pair forbids Opt0 C1 beside Opt3 C1: the options hold the second,
    // the new choice is the first.
    int resolved = 0, calls = 0;
    peer = bench::NanosPerCall([&] {
      cups_option_t* options = nullptr;
      int count = 0;
      for (int o = 0; o < kOptions; ++o) count = cupsAddOption(names[o].c_str(), o == 3 ? "C1" : "C0", count, &options);
      ppdMarkDefaults(ppd);
      resolved += cupsResolveConflicts(ppd, "Opt0", "C1", &count, &options);
      ++calls;
      cupsFreeOptions(count, options);
    });
    ppdClose(ppd);
    if (resolved != calls) peer = -1;
  }
  fs::remove(path);
  ratio.Report(peer, 1, "34 cupsAddOption, ppdMarkDefaults and cupsResolveConflicts of a conflicting choice on a PPD of 34 "
                        "options with 37 constraint pairs");
}
BENCHMARK(ResolveAgainstCupsResolve);

}  // namespace
