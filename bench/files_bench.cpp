// Opening an existing file by its Windows path, written as stored and in another letter case, and
// a file that is missing, its attributes, and a string read from a small INI file, each against a
// POSIX stat of the host path the call resolves to; an existing file's open also beside the least
// an open with a sharing mode must do.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <thread>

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
  ratio.Stop();
  const double stat_nanos = bench::StatNanos(host);
  ratio.Report(stat_nanos, 3, "POSIX stat of the host path");
  // Least: an open whose sharing mode other processes must see takes a lock the host shows them,
  // so any implementation opens the file, takes one lock on it and closes it.
  bool locked = true;
  const double least_nanos = bench::NanosPerCall([&] {
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    locked &= fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0;
    if (fd >= 0) close(fd);
  });
  if (locked && stat_nanos > 0) state.counters["least_ratio"] = least_nanos / stat_nanos;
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
  ratio.Stop();
  ratio.Report(bench::StatNanos(host), 0, "POSIX stat of the host path");
}
BENCHMARK(FileAttributes);

// A POSIX stat of a path that does not exist; negative when it does.
double MissingStatNanos(const std::filesystem::path& path) {
  struct stat info {};
  bool missing = true;
  double nanos = bench::NanosPerCall([&] { missing &= stat(path.c_str(), &info) != 0 && errno == ENOENT; });
  return missing ? nanos : -1;
}

// A file missing from a folder that holds others, as a library looked for where it was never
// installed: the answer must come without a listing of the folder on every call.
void OpenMissingFile(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  const auto folder = machine.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
  std::filesystem::create_directories(folder);
  for (int i = 0; i < 64; ++i) std::ofstream(folder / ("ZEMF" + std::to_string(i) + ".DAT")) << "data\n";
  const std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMRES.DLL";
  // Installed a while before, as on a machine in use: a folder changed within the file system's
  // clock tick is listed again on each miss until it settles.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  bench::Ratio ratio(state);
  for (auto _ : state) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_NOT_FOUND) {
      if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
      state.SkipWithError("CreateFileW does not answer ERROR_FILE_NOT_FOUND");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(MissingStatNanos(folder / "ZEMRES.DLL"), 3, "POSIX stat of the missing host path");
}
BENCHMARK(OpenMissingFile);

// A value read from a small INI file that does not change between reads.
void ProfileString(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  const auto host = machine.root() / "drive/c/Windows/System32/spool/drivers/x64/3/ZEMH3210.INI";
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host) << "[General]\nVersion=3\nModel=ZEMA 3210\n\n[Paths]\nData=ZEMH3210.ZCD\nHelp=ZEMH3210.HLP\n";
  const std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMH3210.INI";
  bench::Ratio ratio(state);
  for (auto _ : state) {
    WCHAR value[64];
    DWORD length = GetPrivateProfileStringW(u"paths", u"DATA", u"", value, 64, path.c_str());
    if (std::u16string_view(value, length) != u"ZEMH3210.ZCD") {
      state.SkipWithError("GetPrivateProfileStringW does not read the value");
      break;
    }
  }
  ratio.Stop();
  ratio.Report(bench::StatNanos(host), 3, "POSIX stat of the host path");
}
BENCHMARK(ProfileString);

}  // namespace
