// Code-page conversion of a few kilobytes of text, both ways, in the Western and the Japanese page.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_ratio.h"
#include "winsim/win32.h"

namespace {

namespace bench = zema::bench;

// Repeats whole lines until the text holds at least 4096 UTF-16 units, so it overshoots by less
// than one line and never cuts one. Any page but 932 gets the Western line.
std::u16string SampleText(UINT code_page) {
  const std::u16string line = code_page == 932
                                  ? u"用紙サイズ A4 (210 x 297 mm) 両面印刷: 長辺とじ ｶﾀｶﾅ 部数 1\r\n"
                                  : u"Paper size A4 (210 x 297 mm) \u2014 R\u00e9sum\u00e9 \u20ac duplex, 1 copy\r\n";
  std::u16string text;
  while (text.size() < 4096) text += line;
  return text;
}

std::string Encoded(const std::u16string& text, UINT code_page) {
  // With no buffer and size 0 the call only answers the bytes needed. The explicit length means no
  // terminating NUL is counted or written.
  int n = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
  return bytes;
}

void ToWide(benchmark::State& state) {
  auto code_page = static_cast<UINT>(state.range(0));
  std::string bytes = Encoded(SampleText(code_page), code_page);
  // Neither page yields more than one UTF-16 unit per byte, so one unit for each byte is always
  // room enough.
  std::vector<WCHAR> out(bytes.size());
  const size_t expected = SampleText(code_page).size();
  bench::Ratio ratio(state);
  for (auto _ : state) {
    int n = MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(),
                                static_cast<int>(out.size()));
    // Compares lengths only, not characters. A failed call answers 0, which cannot match the 4096
    // or more units expected.
    if (static_cast<size_t>(n) != expected) {
      state.SkipWithError("MultiByteToWideChar does not convert the whole text");
      break;
    }
  }
  ratio.Stop();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
  ratio.Report(bench::MemcpyNanos(bytes.size()), 0, "memcpy of the encoded text");
}
BENCHMARK(ToWide)->Arg(1252)->Arg(932);

void ToBytes(benchmark::State& state) {
  auto code_page = static_cast<UINT>(state.range(0));
  std::u16string text = SampleText(code_page);
  // Page 932 needs at most two bytes per unit and 1252 one.
  std::vector<char> out(text.size() * 2);
  const size_t expected = Encoded(text, code_page).size();
  bench::Ratio ratio(state);
  for (auto _ : state) {
    int n = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                static_cast<int>(out.size()), nullptr, nullptr);
    // The test for n <= 0 also catches a failed sizing call, where expected would be 0 and a
    // failing conversion would match it.
    if (n <= 0 || static_cast<size_t>(n) != expected) {
      state.SkipWithError("WideCharToMultiByte does not convert the whole text");
      break;
    }
  }
  ratio.Stop();
  // Counts the UTF-16 input at two bytes per unit, whereas ToWide counts encoded bytes, so the two
  // throughputs have different bases.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
  ratio.Report(bench::MemcpyNanos(text.size() * 2), 0, "memcpy of the UTF-16 text");
}
BENCHMARK(ToBytes)->Arg(1252)->Arg(932);

}  // namespace
