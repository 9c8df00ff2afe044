// The engine's pixel work on a printer band (A4 width at 600 dpi, 24 bits, 512 rows): a copy
// and a path fill, each against a memcpy of the band's bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "ddi/path.h"
#include "winsim/ddi.h"

namespace {

constexpr LONG kWidth = 4960, kRows = 512;

struct Band {
  Band() {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{kWidth, kRows}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr));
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

}  // namespace
