// Opening an existing file by its Windows path, written as stored and in another letter case,
// against a POSIX stat of the host path it resolves to.
#include <benchmark/benchmark.h>

#include <fstream>

#include "bench_ratio.h"
#include "internal/paths.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

namespace bench = zema::bench;

constexpr char16_t kStored[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMH3210.ZCD";

std::u16string FlipCase(std::u16string path) {
  for (char16_t& c : path) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    else if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  }
  return path;
}

void OpenExistingFile(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  const auto host = machine.root() / "drive/c/Windows/System32/spool/drivers/x64/3/ZEMH3210.ZCD";
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host) << "data\n";
  const std::u16string path = state.range(0) ? FlipCase(kStored) : std::u16string(kStored);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      state.SkipWithError("CreateFileW does not open the file");
      break;
    }
    CloseHandle(file);
  }
  ratio.Report(bench::StatNanos(host), 3, "POSIX stat of the host path");
}
// 0: as stored; 1: every letter in the other case.
BENCHMARK(OpenExistingFile)->Arg(0)->Arg(1);

void FileAttributes(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  const auto host = machine.root() / "drive/c/Windows/System32/spool/drivers/x64/3/ZEMH3210.ZCD";
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host) << "data\n";
  const std::u16string path = FlipCase(kStored);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      state.SkipWithError("GetFileAttributesW does not find the file");
      break;
    }
  }
  ratio.Report(bench::StatNanos(host), 0, "POSIX stat of the host path");
}
BENCHMARK(FileAttributes);

}  // namespace
