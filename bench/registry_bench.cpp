// Registry calls on hives of two sizes: a read on an open key against a POSIX stat of the hive
// file, and a small write against the same write to a hive of one key, since a write should cost
// what it changes and not what the hive holds.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_ratio.h"
#include "registry/hive.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

namespace bench = zema::bench;

// A hive with `keys` subkeys of ten values each below HKEY_CURRENT_USER\Software\Bench.
class BenchHive {
 public:
  explicit BenchHive(int keys) {
    ok_ = RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                          nullptr) == ERROR_SUCCESS;
    for (int k = 0; ok_ && k < keys; ++k) {
      std::string name = "Key" + std::to_string(k);
      HKEY sub = nullptr;
      ok_ = RegCreateKeyExA(key_, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) == ERROR_SUCCESS;
      for (DWORD v = 0; ok_ && v < 10; ++v) {
        std::string value = "Value" + std::to_string(v);
        ok_ = RegSetValueExA(sub, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) ==
              ERROR_SUCCESS;
      }
      RegCloseKey(sub);
    }
    ok_ = ok_ && Set(1) == ERROR_SUCCESS;
  }
  ~BenchHive() { RegCloseKey(key_); }
  bool ok() const { return ok_; }
  HKEY key() const { return key_; }
  std::filesystem::path file() const { return winsim::internal::UserHivePath(); }

  LONG Set(DWORD value) const {
    return RegSetValueExW(key_, u"Probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }

 private:
  winsim::testing::TestMachine machine_;
  HKEY key_ = nullptr;
  bool ok_ = false;
};

void QueryValue(benchmark::State& state) {
  BenchHive hive(static_cast<int>(state.range(0)));
  if (!hive.ok()) return state.SkipWithError("the hive cannot be filled");
  bench::Ratio ratio(state);
  for (auto _ : state) {
    DWORD value = 0, size = sizeof value;
    if (RegQueryValueExW(hive.key(), u"Probe", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        value != 1) {
      state.SkipWithError("RegQueryValueExW does not read the value");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(bench::StatNanos(hive.file()), 3, "POSIX stat of the hive file");
}
BENCHMARK(QueryValue)->Arg(10)->Arg(200);

void OpenQueryClose(benchmark::State& state) {
  BenchHive hive(static_cast<int>(state.range(0)));
  if (!hive.ok()) return state.SkipWithError("the hive cannot be filled");
  bench::Ratio ratio(state);
  for (auto _ : state) {
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof value;
    LONG error = RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Bench\\Key5", 0, KEY_READ, &key);
    if (error == ERROR_SUCCESS) {
      error = RegQueryValueExW(key, u"Value3", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
      RegCloseKey(key);
    }
    if (error != ERROR_SUCCESS || value != 3) {
      state.SkipWithError("the value of Key5 cannot be read");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(bench::StatNanos(hive.file()), 0, "POSIX stat of the hive file");
}
BENCHMARK(OpenQueryClose)->Arg(10)->Arg(200);

// Nanoseconds of one small write to a hive of one key, or negative when it fails.
double SmallHiveWriteNanos() {
  BenchHive small(1);
  DWORD value = 0;
  bool written = small.ok();
  double nanos = bench::NanosPerCall([&] { written &= small.Set(++value) == ERROR_SUCCESS; });
  return written ? nanos : -1;
}

void SetValue(benchmark::State& state) {
  const double baseline = SmallHiveWriteNanos();
  BenchHive hive(static_cast<int>(state.range(0)));
  if (!hive.ok()) return state.SkipWithError("the hive cannot be filled");
  DWORD value = 0;
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (hive.Set(++value) != ERROR_SUCCESS) {
      state.SkipWithError("RegSetValueExW fails");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(baseline, 2, "the same write to a hive of one key");
}
BENCHMARK(SetValue)->Arg(10)->Arg(200);

}  // namespace
