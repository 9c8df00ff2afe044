// One key read from an INI file of 64 KB and of 16 MB whose section is the same 4 KB, each against
// a POSIX read of that section's bytes; and one key written into such a file, against a POSIX
// write of the file's bytes, which a write must do since it puts a whole new file in place. The
// file is put in place anew before every read (another file with the same bytes renamed over it,
// as a writer does), so no read is answered from what an earlier one learnt: each finds the
// section's header in the whole file and parses that section. `least_ratio` is a POSIX read of the
// file up to the section's end, against the same baseline.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_ratio.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

namespace bench = zema::bench;

constexpr size_t kSectionBytes = 4096;

// Sections of about 1 KB each around the read one, up to `file_bytes`; the read one sits in the
// middle, so its header is found only after half the file.
std::string SectionText(const std::string& name) {
  std::string text = "[" + name + "]\r\n";
  for (int key = 0; text.size() < kSectionBytes - 40; ++key)
    text += "Key" + std::to_string(key) + "=" + std::string(24, 'v') + "\r\n";
  return text;
}

std::string FileText(size_t file_bytes, const std::string& read_section) {
  std::string filler;
  for (int key = 0; filler.size() < 1000; ++key) filler += "Item" + std::to_string(key) + "=" + std::string(40, 'f') + "\r\n";
  std::string text;
  int section = 0;
  while (text.size() < file_bytes / 2) text += "[Printer " + std::to_string(section++) + "]\r\n" + filler;
  text += SectionText(read_section);
  while (text.size() < file_bytes) text += "[Printer " + std::to_string(section++) + "]\r\n" + filler;
  return text;
}

void ProfileKeyRead(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  const auto folder = machine.root() / "drive/c/Windows";
  std::filesystem::create_directories(folder);
  const std::string text = FileText(static_cast<size_t>(state.range(0)), "Target");
  // Two copies with the same bytes: linking one or the other over the INI gives the path a new
  // file at each read.
  const std::filesystem::path copies[] = {folder / "copy-a.bin", folder / "copy-b.bin"};
  for (const auto& copy : copies) std::ofstream(copy, std::ios::binary) << text;
  const auto host = folder / "large.ini";
  const auto staged = folder / "staged.bin";
  const auto section_file = folder / "section.bin";
  std::ofstream(section_file, std::ios::binary) << SectionText("Target");
  WCHAR value[64];
  int turn = 0;
  bench::Ratio ratio(state);
  for (auto _ : state) {
    const auto& copy = copies[turn++ % 2];
    if (link(copy.c_str(), staged.c_str()) != 0 || rename(staged.c_str(), host.c_str()) != 0) {
      state.SkipWithError("the INI cannot be put in place");
      break;
    }
    DWORD length = GetPrivateProfileStringW(u"Target", u"Key77", u"", value, 64, u"C:\\Windows\\large.ini");
    if (length != 24) {
      state.SkipWithError("GetPrivateProfileStringW does not read the value");
      break;
    }
  }
  ratio.Stop();
  state.counters["file_bytes"] = static_cast<double>(text.size());
  const double section_nanos = bench::PosixReadNanos(section_file);
  ratio.Report(section_nanos, 0, "POSIX read of the section's bytes");
  // The least any reader must do with a file it has never seen: read it as far as the section's
  // end, as nothing tells where the section's header lies but the bytes before it.
  const auto prefix_file = folder / "prefix.bin";
  std::ofstream(prefix_file, std::ios::binary) << text.substr(0, text.find("[Target]") + kSectionBytes);
  if (const double least_nanos = bench::PosixReadNanos(prefix_file); least_nanos > 0 && section_nanos > 0)
    state.counters["least_ratio"] = least_nanos / section_nanos;
}
BENCHMARK(ProfileKeyRead)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

// A POSIX open, write of `bytes` and close; negative when the file cannot be written.
double PosixWriteNanos(const std::filesystem::path& file, const std::string& bytes) {
  bool whole = true;
  const double nanos = bench::NanosPerCall([&] {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const ssize_t n = fd < 0 ? -1 : write(fd, bytes.data(), bytes.size());
    if (fd >= 0) close(fd);
    whole &= n == static_cast<ssize_t>(bytes.size());
  });
  return whole ? nanos : -1;
}

// Each write changes the value, so each one is a real edit that puts a new file in place.
void ProfileKeyWrite(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  const auto folder = machine.root() / "drive/c/Windows";
  std::filesystem::create_directories(folder);
  const std::string text = FileText(static_cast<size_t>(state.range(0)), "Target");
  std::ofstream(folder / "large.ini", std::ios::binary) << text;
  int turn = 0;
  bench::Ratio ratio(state);
  for (auto _ : state) {
    const WCHAR* value = turn++ % 2 ? u"one" : u"two";
    if (!WritePrivateProfileStringW(u"Target", u"Key77", value, u"C:\\Windows\\large.ini")) {
      state.SkipWithError("WritePrivateProfileStringW does not write the value");
      break;
    }
  }
  ratio.Stop();
  state.counters["file_bytes"] = static_cast<double>(text.size());
  ratio.Report(PosixWriteNanos(folder / "baseline.bin", text), 0, "POSIX write of the file's bytes");
}
BENCHMARK(ProfileKeyWrite)->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
