// The model image: compiling a sample model into its image (also as the first compile of a fresh
// process beside one after an earlier compile), loading it back from the cache
// file, checking stored images of growing size, and evaluating every condition of every rule
// against a context's settings.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bench_ratio.h"
#include "context/context_basic.h"
#include "context/driver_context.h"
#include "model/model_cache.h"
#include "model/model_cache_file.h"
#include "model/model_image.h"
#include "model/model_parse.h"
#include "sample_model.h"
#include "timed_work.h"

namespace {

namespace bench = zema::bench;

namespace fs = std::filesystem;
using zema::bench::EvaluateEveryRule;
using zema::bench::SampleMachine;
using zema::bench::SampleModelFile;

void BM_CompileSampleModel(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  bench::Ratio ratio(state);
  bench::CompileInLoop(state, machine);
  ratio.Stop();
  ratio.Report(bench::MemcpyNanos(fs::file_size(machine.Host(machine.source()))), 1000,
               "memcpy of the model description");
}
BENCHMARK(BM_CompileSampleModel);

// The same compile of the sample grown to the size of a large model (the argument, in KB). The
// sizes run smallest first in one process, as a process meets models of several sizes: a compile
// whose cost depends on what the one before it left in the heap shows here. `ns_per_byte` tells
// whether the compile grows with its size: a memcpy's own cost per byte rises once the bytes
// leave the cache, so the ratio alone would hide a compile that grows faster than its text.
void BM_CompileGrownModel(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  const size_t bytes = machine.GrowSource(static_cast<size_t>(state.range(0)) * 1024);
  bench::Ratio ratio(state);
  bench::CompileInLoop(state, machine);
  ratio.Stop();
  state.counters["ns_per_byte"] = ratio.Nanos() / static_cast<double>(bytes);
  ratio.Report(bench::MemcpyNanos(bytes), 1000, "memcpy of the model description");
}
BENCHMARK(BM_CompileGrownModel)->Arg(160)->Arg(320)->Arg(600)->Arg(1200)->Arg(2400)->Unit(benchmark::kMicrosecond);

// One compile of the machine's model: its thread time and the page faults it met (negative
// nanoseconds when it failed).
struct CompileCost {
  double nanos = -1;
  double faults = 0;
};

CompileCost TimedCompile(const SampleMachine& machine) {
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  const auto start = bench::Clock::now();
  const bool compiled = zema::ModelCompileImage(machine.source(), false, u"9.01") != nullptr;
  const double nanos = std::chrono::duration<double, std::nano>(bench::Clock::now() - start).count();
  getrusage(RUSAGE_THREAD, &after);
  return {compiled ? nanos : -1, static_cast<double>(after.ru_minflt - before.ru_minflt)};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

// The environment variable that makes this program a child that compiles once and tells the
// pipe it names what the compile cost.
constexpr char kFreshChildPipe[] = "ZEMA_BENCH_FRESH_COMPILE_PIPE";
constexpr int kFreshProcesses = 7;

// The first compile of a fresh process, in a child that is this program run for this benchmark
// alone; negative nanoseconds when the child could not be run or failed.
CompileCost CompileInFreshProcess(const char* benchmark_name) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const std::string filter = std::string("--benchmark_filter=^") + benchmark_name + "/";
  const std::string pipe_env = std::string(kFreshChildPipe) + "=" + std::to_string(pipe_fds[1]);
  char self[] = "/proc/self/exe";
  std::vector<char*> argv{self, const_cast<char*>(filter.c_str()), nullptr};
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry)
    if (std::strncmp(*entry, kFreshChildPipe, sizeof(kFreshChildPipe) - 1) != 0) envp.push_back(*entry);
  envp.push_back(const_cast<char*>(pipe_env.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const bool spawned = posix_spawn(&child, self, &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  CompileCost cost;
  if (spawned) {
    char answer[128] = {};
    ssize_t got = 0, n = 0;
    while (got < static_cast<ssize_t>(sizeof(answer)) - 1 && (n = read(pipe_fds[0], answer + got, sizeof(answer) - 1 - got)) > 0)
      got += n;
    int status = 0;
    waitpid(child, &status, 0);
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::sscanf(answer, "%lf %lf", &cost.nanos, &cost.faults) == 2))
      cost = {};
  }
  close(pipe_fds[0]);
  return cost;
}

// The 320 KB grown sample compiled as the first compile of a fresh process (each in a process of
// its own) and right after an earlier compile in this one. The compile does the same work either
// way: the ratio is 1 when no cost depends on what the process ran before.
void BM_CompileAfterEarlierVsFresh(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  machine.GrowSource(320 * 1024);
  if (const char* pipe_text = std::getenv(kFreshChildPipe)) {
    const CompileCost cost = TimedCompile(machine);
    dprintf(std::atoi(pipe_text), "%.0f %.0f\n", cost.nanos, cost.faults);
    for (auto _ : state) {
    }
    return;
  }
  std::vector<double> fresh_nanos, fresh_faults, after_nanos, after_faults;
  for (auto _ : state) {
    for (int i = 0; i < kFreshProcesses; ++i) {
      const CompileCost fresh = CompileInFreshProcess("BM_CompileAfterEarlierVsFresh");
      if (fresh.nanos < 0) return state.SkipWithError("the compile in a fresh process failed");
      fresh_nanos.push_back(fresh.nanos);
      fresh_faults.push_back(fresh.faults);
    }
    for (int i = 0; i < kFreshProcesses; ++i) {
      if (TimedCompile(machine).nanos < 0) return state.SkipWithError("the sample model does not compile");
      const CompileCost after = TimedCompile(machine);
      after_nanos.push_back(after.nanos);
      after_faults.push_back(after.faults);
    }
  }
  state.counters["fresh_us"] = Median(fresh_nanos) / 1000;
  state.counters["after_earlier_us"] = Median(after_nanos) / 1000;
  state.counters["fresh_faults"] = Median(fresh_faults);
  state.counters["after_earlier_faults"] = Median(after_faults);
  bench::Ratio::ReportRatio(state, Median(after_nanos), Median(fresh_nanos), 1.5,
                            "the same compile as the first of a fresh process");
}
BENCHMARK(BM_CompileAfterEarlierVsFresh)->Iterations(1)->Unit(benchmark::kMillisecond);

// The size of the stored image a model description compiles to.
size_t StoredImageSize(const std::string& text) { return zema::ModelBuildStoredImage(zema::ModelParseText(text), nullptr).size(); }

// Grows the machine's sample source until its stored image is at least `factor` times the
// sample's own.
void GrowSourceToImageFactor(const SampleMachine& machine, int factor) {
  if (factor <= 1) return;
  const std::string sample = zema::testing::ReadWholeText(machine.Host(machine.source()).string());
  const size_t least = StoredImageSize(sample) * static_cast<size_t>(factor);
  size_t bytes = sample.size() * static_cast<size_t>(factor);
  while (StoredImageSize(zema::testing::GrownModelText(sample, bytes)) < least) bytes += bytes / 4;
  machine.GrowSource(bytes);
}

// The whole load of a model whose cache file is current, into a process image list emptied first:
// the sample model's, and one whose image is 16 times as large.
void BM_LoadSampleModelCache(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  GrowSourceToImageFactor(machine, static_cast<int>(state.range(0)));
  zema::ModelFreeCache();
  const fs::path cache = machine.Host(zema::ModelMakeCachePath(machine.source()));
  if (!zema::ModelLoadImageForDataFile(nullptr, machine.data_file()) || !fs::exists(cache)) {
    state.SkipWithError("the first load writes no cache file");
    return;
  }
  bench::Ratio ratio(state);
  for (auto _ : state) {
    zema::ModelFreeCache();
    if (!zema::ModelLoadImageForDataFile(nullptr, machine.data_file())) {
      state.SkipWithError("the cached model does not load");
      break;
    }
  }
  ratio.Stop();
  const double read_ns = bench::PosixReadNanos(cache);
  ratio.Report(read_ns, 4, "POSIX open, read and close of the cache file");
  // The least any load of this file costs: the stat of the source that tells whether the cache
  // is current and the read itself. How a load then trusts the bytes it read (here a hash of the
  // whole image and a check of every record) is this implementation's choice, not part of it.
  if (read_ns > 0) state.counters["least_ratio"] = (bench::StatNanos(machine.Host(machine.source())) + read_ns) / read_ns;
  zema::ModelFreeCache();
}
BENCHMARK(BM_LoadSampleModelCache)->Arg(1)->Arg(16);

// The stored image of a sample model grown to about `factor` times its size: rules appended to
// its description, each with its own condition and transaction, so that the check meets every
// added record.
std::vector<uint8_t> GrownSampleImage(int factor, zema::ImageRuleTables& tables) {
  std::ifstream in(SampleModelFile("ZEMH4810"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string base = text.str();
  auto build = [&](int copies) {
    std::string grown = base + "*Action 60000: { { ZPD_OptionDuplex 1 } }\n";
    for (int i = 0; i < copies; ++i) {
      std::string n = std::to_string(10000 + i);
      grown += "*Judge " + n + ": ZPD_OptionDuplex == " + std::to_string(i % 2) + "\n*Transact " + n + ": { { Judge" + n +
               " Action60000 } }\n*Exclusive: { { ZPD_OptionDuplex Judge" + n + " Judge" + n + " NULL NULL Transact" +
               n + " Transact" + n + " Judge" + n + " } }\n";
    }
    return zema::ModelBuildStoredImage(zema::ModelParseText(grown), &tables);
  };
  const size_t one = build(0).size(), per_copy = build(100).size() - one;
  return build(static_cast<int>((factor - 1) * one * 100 / per_copy));
}

// The check of a stored image against the copy of its bytes: the ratio stays bounded as the
// image grows when the check is linear in the image size. The bytes added are rule records,
// which the check takes table by table, in one pass each: per byte they cost about what the
// sample's own records do, and the ratio falls at the largest size because the copy itself slows
// once the image leaves the processor's nearer caches.
void BM_CheckStoredImageBySize(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  zema::ImageRuleTables tables;
  const std::vector<uint8_t> image = GrownSampleImage(static_cast<int>(state.range(0)), tables);
  std::vector<uint8_t> copy(image.size());
  using Clock = std::chrono::steady_clock;
  const auto copy_start = Clock::now();
  constexpr int kCopies = 200;
  for (int i = 0; i < kCopies; ++i) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::ClobberMemory();
  }
  const double copy_ns = std::chrono::duration<double, std::nano>(Clock::now() - copy_start).count() / kCopies;
  double check_ns = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool accepted = zema::ModelCheckStoredImage(image, tables);
    check_ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    // A refused image stops at its first fault: its time is no check of the whole.
    if (!accepted) {
      state.SkipWithError("the check refuses the grown image");
      return;
    }
  }
  state.counters["image_kb"] = static_cast<double>(image.size()) / 1024;
  state.counters["check_vs_memcpy"] = check_ns / static_cast<double>(state.iterations()) / copy_ns;
}
BENCHMARK(BM_CheckStoredImageBySize)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_EvaluateEveryRuleOfSampleModel(benchmark::State& state) {
  SampleMachine machine("ZEMH4810");
  auto image = zema::ModelCompileImage(machine.source(), false, u"9.01");
  if (!image) {
    state.SkipWithError("the sample model does not compile");
    return;
  }
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  context->image = image.get();
  const size_t bytes = image->bytes().size();
  // The context does not change, so every pass holds as many programs as the first.
  const int held = EvaluateEveryRule(context);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (EvaluateEveryRule(context) != held) {
      state.SkipWithError("the rules' programs answered differently on the same context");
      break;
    }
  }
  ratio.Stop();
  zema::ContextDestroyFromTemplate(context);
  ratio.Report(bench::MemcpyNanos(bytes), 0, "memcpy of the model image");
}
BENCHMARK(BM_EvaluateEveryRuleOfSampleModel);

}  // namespace
