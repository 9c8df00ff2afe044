// Registry calls on a hive of a realistic size: every call reads the hive file under its lock,
// so these show what that costs and whether an in-process cache of the hive would pay.
#include <benchmark/benchmark.h>

#include <string>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

// A hive with `keys` subkeys of ten values each below HKEY_CURRENT_USER\Software\Bench.
class BenchHive {
 public:
  explicit BenchHive(int keys) {
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Bench", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    for (int k = 0; k < keys; ++k) {
      std::string name = "Key" + std::to_string(k);
      HKEY sub = nullptr;
      RegCreateKeyExA(key_, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
      for (DWORD v = 0; v < 10; ++v) {
        std::string value = "Value" + std::to_string(v);
        RegSetValueExA(sub, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
      }
      RegCloseKey(sub);
    }
    DWORD v = 1;
    RegSetValueExW(key_, u"Probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  }
  ~BenchHive() { RegCloseKey(key_); }
  HKEY key() const { return key_; }

 private:
  winsim::testing::TestMachine machine_;
  HKEY key_ = nullptr;
};

void QueryValue(benchmark::State& state) {
  BenchHive hive(static_cast<int>(state.range(0)));
  DWORD value = 0, size = sizeof value;
  for (auto _ : state) {
    size = sizeof value;
    benchmark::DoNotOptimize(RegQueryValueExW(hive.key(), u"Probe", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(&value), &size));
  }
}
BENCHMARK(QueryValue)->Arg(10)->Arg(200);

void OpenQueryClose(benchmark::State& state) {
  BenchHive hive(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Bench\\Key5", 0, KEY_READ, &key);
    DWORD value = 0, size = sizeof value;
    benchmark::DoNotOptimize(RegQueryValueExW(key, u"Value3", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size));
    RegCloseKey(key);
  }
}
BENCHMARK(OpenQueryClose)->Arg(10)->Arg(200);

void SetValue(benchmark::State& state) {
  BenchHive hive(static_cast<int>(state.range(0)));
  DWORD value = 0;
  for (auto _ : state) {
    ++value;
    benchmark::DoNotOptimize(
        RegSetValueExW(hive.key(), u"Probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value));
  }
}
BENCHMARK(SetValue)->Arg(10)->Arg(200);

}  // namespace
