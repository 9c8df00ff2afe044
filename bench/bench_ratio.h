// Every benchmark reports its time beside a baseline measured in the same run, as a ratio, so a
// figure means the same on any machine: "ratio" is the timed call over the baseline, "target" the
// largest ratio the call should take. A call that fails is an error, never a figure.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace zema::bench {

// The calling thread's processor time: the machine may be busy with other work, which a wall
// clock would count against whichever side it happened to meet.
struct Clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<Clock, duration>;
  static time_point now() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
  }
};

// Nanoseconds per call of `call`, over enough calls to fill `at_least`. Reading the thread clock
// is a system call of a few hundred nanoseconds, as long as a small call itself, so the clock is
// read once per batch and a batch doubles until it holds at least a microsecond of work: what the
// clock adds stays a small share of what it measures.
template <class Call>
double NanosPerCall(Call&& call, std::chrono::nanoseconds at_least = std::chrono::milliseconds(20)) {
  constexpr auto kLeastBatch = std::chrono::microseconds(1);
  long calls = 0;
  long batch = 1;
  const auto start = Clock::now();
  auto elapsed = Clock::duration::zero();
  auto batch_start = start;
  do {
    for (long i = 0; i < batch; ++i) call();
    calls += batch;
    const auto now = Clock::now();
    elapsed = now - start;
    if (now - batch_start < 64 * kLeastBatch) batch *= 2;
    batch_start = now;
  } while (elapsed < at_least);
  return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(calls);
}

// A memcpy of `bytes` bytes, cache-warm as a benchmark loop makes it.
inline double MemcpyNanos(size_t bytes) {
  std::vector<char> from(bytes, 'x'), to(bytes);
  return NanosPerCall([&] {
    benchmark::DoNotOptimize(from.data());
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}

// A POSIX open, read of the whole file and close; negative when the file cannot be read.
inline double PosixReadNanos(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return -1;
  std::vector<char> buffer(size + 1);
  bool whole = true;
  double nanos = NanosPerCall([&] {
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ssize_t n = fd < 0 ? -1 : read(fd, buffer.data(), buffer.size());
    if (fd >= 0) close(fd);
    whole &= n == static_cast<ssize_t>(size);
  });
  return whole ? nanos : -1;
}

// A POSIX stat; negative when the path does not exist.
inline double StatNanos(const std::filesystem::path& path) {
  struct stat info {};
  bool found = true;
  double nanos = NanosPerCall([&] { found &= stat(path.c_str(), &info) == 0; });
  return found ? nanos : -1;
}

// Times the benchmark loop that follows its construction and reports it against a baseline.
class Ratio {
 public:
  explicit Ratio(benchmark::State& state) : state_(state), start_(Clock::now()) {}

  // Ends the timing: called right after the loop, so that what the benchmark does next (most
  // often measuring its baseline, which a Report argument does before Report runs) is not
  // counted as the loop's. The first call counts; without one the timing ends at Nanos().
  void Stop() {
    if (!stopped_) end_ = Clock::now();
    stopped_ = true;
  }

  // The loop's nanoseconds per iteration.
  double Nanos() const {
    const auto end = stopped_ ? end_ : Clock::now();
    const auto elapsed = std::chrono::duration<double, std::nano>(end - start_).count();
    return state_.iterations() ? elapsed / static_cast<double>(state_.iterations()) : 0;
  }

  // Sets the counters (`target` 0: none); a baseline that could not be measured is an error.
  void Report(double baseline_nanos, double target, const std::string& baseline) {
    ReportRatio(state_, Nanos(), baseline_nanos, target, baseline);
  }

  // The same for `nanos` measured otherwise than by the loop (a part of each iteration).
  static void ReportRatio(benchmark::State& state, double nanos, double baseline_nanos, double target,
                          const std::string& baseline) {
    if (state.error_occurred()) return;
    if (!(baseline_nanos > 0)) {
      state.SkipWithError(("the baseline failed: " + baseline).c_str());
      return;
    }
    const double ratio = nanos / baseline_nanos;
    state.counters["baseline_ns"] = baseline_nanos;
    state.counters["ratio"] = ratio;
    if (target <= 0) {  // a figure to watch, with no bound set
      state.SetLabel("baseline: " + baseline);
      return;
    }
    state.counters["target"] = target;
    state.SetLabel((ratio <= target ? "meets target, baseline: " : "MISSES target, baseline: ") + baseline);
  }

 private:
  benchmark::State& state_;
  Clock::time_point start_;
  Clock::time_point end_{};
  bool stopped_ = false;
};

// The data folder of the source tree this benchmark was built from.
inline std::filesystem::path ModelsFolder() { return std::filesystem::path(ZEMA_SOURCE_DIR_PATH) / "data/models"; }

}  // namespace zema::bench
