// The engine's pixel work on a printer band (A4 width at 600 dpi, 24 bits, 512 rows): a copy, a
// path fill, a transfer through a ROP of source, pattern and target, and a copy from an 8-bit
// indexed bitmap through a translation table, each against a memcpy of the band's bytes
// measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "ddi/engine.h"
#include "ddi/path.h"
#include "ddi/xlate.h"
#include "winsim/ddi.h"

namespace {

constexpr LONG kWidth = 4960, kRows = 512;

struct Band {
  explicit Band(ULONG format = BMF_24BPP) {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{kWidth, kRows}, 0, format, BMF_TOPDOWN, nullptr));
    so = EngLockSurface(handle);
  }
  ~Band() { EngDeleteSurface(handle); }
  HSURF handle;
  SURFOBJ* so;
};

// Seconds one memcpy of the band takes, the best of a few.
double MemcpySeconds(const Band& a, Band& b) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(b.so->pvBits, a.so->pvBits, a.so->cjBits);
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void Report(benchmark::State& state, double baseline) {
  // Time per iteration as a multiple of the memcpy.
  state.counters["x_memcpy"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * baseline, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void CopyBand(benchmark::State& state) {
  Band a, b;
  const double baseline = MemcpySeconds(a, b);
  RECTL all{0, 0, kWidth, kRows};
  POINTL origin{0, 0};
  for (auto _ : state) {
    if (!EngCopyBits(b.so, a.so, nullptr, nullptr, &all, &origin)) {
      state.SkipWithError("EngCopyBits failed");
      return;
    }
  }
  Report(state, baseline);
}
BENCHMARK(CopyBand)->Unit(benchmark::kMillisecond);

void FillBand(benchmark::State& state) {
  Band a, b;
  const double baseline = MemcpySeconds(a, b);
  winsim::ddi::PathBuilder builder;
  builder.MoveTo(POINTFIX{0, 0});
  builder.LineTo(POINTFIX{kWidth * 16, 100 * 16});
  builder.LineTo(POINTFIX{kWidth * 8, kRows * 16});
  builder.Close();
  auto path = builder.Finish();
  BRUSHOBJ brush{0x336699, nullptr, 0};
  for (auto _ : state) {
    if (!EngFillPath(b.so, &path->po, nullptr, &brush, nullptr, R2_COPYPEN, FP_ALTERNATEMODE)) {
      state.SkipWithError("EngFillPath failed");
      return;
    }
  }
  Report(state, baseline);
}
BENCHMARK(FillBand)->Unit(benchmark::kMillisecond);

// Source, pattern and target through one ROP: the target keeps the source where the pattern is
// set and its own pixels elsewhere (the ROP a transparent copy uses).
void RopBand(benchmark::State& state) {
  Band a, b;
  const double baseline = MemcpySeconds(a, b);
  auto* bytes = static_cast<BYTE*>(a.so->pvBits);
  for (ULONG i = 0; i < a.so->cjBits; ++i) bytes[i] = static_cast<BYTE>(i * 7);
  RECTL all{0, 0, kWidth, kRows};
  POINTL origin{0, 0};
  BRUSHOBJ brush{0x00FF00, nullptr, 0};
  for (auto _ : state) {
    if (!EngBitBlt(b.so, a.so, nullptr, nullptr, nullptr, &all, &origin, nullptr, &brush, nullptr, 0xE2E2)) {
      state.SkipWithError("EngBitBlt failed");
      return;
    }
  }
  Report(state, baseline);
}
BENCHMARK(RopBand)->Unit(benchmark::kMillisecond);

// An 8-bit grey bitmap copied onto the 24-bit band through its translation table.
void TranslateBand(benchmark::State& state) {
  Band a(BMF_8BPP), b, c;
  const double baseline = MemcpySeconds(b, c);
  auto* bytes = static_cast<BYTE*>(a.so->pvBits);
  for (ULONG i = 0; i < a.so->cjBits; ++i) bytes[i] = static_cast<BYTE>(i / 64);
  auto xlate = winsim::ddi::MakeXlate(winsim::ddi::Palette::DefaultFor(BMF_8BPP), winsim::ddi::Palette::DefaultFor(BMF_24BPP));
  RECTL all{0, 0, kWidth, kRows};
  POINTL origin{0, 0};
  for (auto _ : state) {
    if (!EngCopyBits(b.so, a.so, nullptr, &xlate->xo, &all, &origin)) {
      state.SkipWithError("EngCopyBits failed");
      return;
    }
  }
  Report(state, baseline);
}
BENCHMARK(TranslateBand)->Unit(benchmark::kMillisecond);

}  // namespace
