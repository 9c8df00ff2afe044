// Rendering: the bitmap record encoder alone on a band of a colour page (A4 width at 600 dpi,
// 24 bits, 512 rows), the path encoder alone on a path of 4,000 lines and curves, and a page of
// fills and pictures printed end to end through the printer DC into the spooler-side library, as
// display-list records and as the page's bitmap, each as a one-page job and as a page of a long
// job; each as bytes of job stream per second beside a memcpy of the same bytes in the same run;
// and the glyph-bitmap compressor beside a memcpy of its glyphs. The page also reports the least
// any printing of it costs: its job stream delivered through the same spooler calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/common/driver_machine.h"
#include "bench_ratio.h"
#include "clients/export_as.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "ddi/path.h"
#include "dlist/records.h"
#include "draw/path_record.h"
#include "gdi/font_object.h"
#include "text/glyph_compress.h"
#include "winsim/testing.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "output/channel.h"
#include "pdev/pdev.h"
#include "winsim/gdi.h"

namespace {

namespace bench = zema::bench;

constexpr LONG kBandWidth = 4763, kBandRows = 512;

void EncodeImageRecord(benchmark::State& state) {
  zema::gr::Pdev* pdev = zema::gr::PdevCreate();
  if (!pdev) {
    state.SkipWithError("no device instance");
    return;
  }
  pdev->machine_color = 1;  // a colour image for a colour machine stays 24-bit
  pdev->color = 2;
  const LONG row_bytes = (kBandWidth * 24 + 31) / 32 * 4;
  std::vector<std::uint8_t> band(static_cast<size_t>(row_bytes) * kBandRows, 0x5A);
  const zema::gr::BitmapSource source{0, 0, kBandWidth, kBandRows, 0, 0, kBandWidth, kBandRows, 4,
                                      band.data(), row_bytes, nullptr};
  const double baseline = bench::MemcpyNanos(band.size());
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (!zema::gr::DListPutBitmap(pdev, source)) {
      state.SkipWithError("DListPutBitmap failed");
      break;
    }
    zema::gr::ChannelFlush(&pdev->channel);  // no library: the bytes are dropped, the chunks freed
  }
  ratio.Stop();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * band.size()));
  ratio.Report(baseline, 2.0, "memcpy of the band's bytes");
  zema::gr::PdevDestroy(pdev);
}
BENCHMARK(EncodeImageRecord)->Unit(benchmark::kMillisecond);

// A path of 100 figures, each 20 lines and 20 curves, filled: the record's bytes per second. Lines
// and curves alternate, so every segment is a batch of its own from the engine's enumeration, and
// the bounds are the engine's walk over every point: most of the time is the engine's.
void EncodePathRecord(benchmark::State& state) {
  zema::gr::Pdev* pdev = zema::gr::PdevCreate();
  if (!pdev) {
    state.SkipWithError("no device instance");
    return;
  }
  winsim::ddi::PathBuilder builder;
  for (int figure = 0; figure < 100; ++figure) {
    const FIX x = figure * 640, y = figure * 320;
    builder.MoveTo(POINTFIX{x, y});
    for (int i = 0; i < 20; ++i) {
      builder.LineTo(POINTFIX{x + i * 37, y + i * 11});
      builder.BezierTo(POINTFIX{x + i * 5, y - i * 7}, POINTFIX{x - i * 3, y + i * 13}, POINTFIX{x + i * 17, y + i * 29});
    }
    builder.Close();
  }
  auto path = builder.Finish();
  std::uint8_t* record = zema::gr::DListPutPath(pdev, &path->po, zema::gr::kPathFillWinding);
  const std::uint32_t bytes = record ? record[4] | record[5] << 8 | record[6] << 16 | std::uint32_t{record[7]} << 24 : 0;
  zema::gr::ChannelFlush(&pdev->channel);
  if (!bytes) {
    state.SkipWithError("DListPutPath failed");
    zema::gr::PdevDestroy(pdev);
    return;
  }
  const double baseline = bench::MemcpyNanos(bytes);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (!zema::gr::DListPutPath(pdev, &path->po, zema::gr::kPathFillWinding)) {
      state.SkipWithError("DListPutPath failed");
      break;
    }
    zema::gr::ChannelFlush(&pdev->channel);
  }
  ratio.Stop();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  ratio.Report(baseline, 400.0, "memcpy of the path record's bytes");
  zema::gr::PdevDestroy(pdev);
}
BENCHMARK(EncodePathRecord)->Unit(benchmark::kMicrosecond);

// A run of a compressed glyph as the printer reads it: where its bytes start in the bitmap, its
// control byte and the data bytes that follow the control byte's extensions.
struct GlyphRun {
  std::uint32_t start;
  std::uint8_t control;
  std::uint32_t data;  // 1 for a repeat, a literal's length
};

// The runs of a compressed glyph: each a control byte, the extensions of its fields that reached
// their inline maximum, and its data (one byte for a repeat, the field plus one for a literal).
void AddRuns(const std::uint8_t* bytes, std::int32_t length, std::vector<GlyphRun>* runs) {
  std::int32_t at = 0;
  std::uint32_t position = 0;
  auto extension = [&] {
    std::uint32_t value = 0;
    while (at < length) {
      const std::uint8_t b = bytes[at++];
      value += b;
      if (b < 255) break;
    }
    return value;
  };
  while (at < length) {
    const std::uint8_t control = bytes[at++];
    std::uint32_t zeros = control >> 3 & 15;
    if (zeros == 15) zeros += extension();
    std::uint32_t field = control & 7;
    if (field == 7) field += extension();
    const bool repeat = (control & 0x80) != 0;
    const std::uint32_t data = repeat ? 1 : field + 1;
    position += zeros;
    runs->push_back({position, control, data});
    position += repeat ? field + 2 : field + 1;
    at += static_cast<std::int32_t>(data);
  }
}

// The glyph-bitmap compressor on the bitmaps of a line of text at 10 and 24 points on a
// 600-dpi page, glyph by glyph as the text methods call it, beside a memcpy of the same bytes.
// Glyph rows are a few bytes wide, so most runs are a few bytes long and the time goes to each
// run's decisions, which no compressor of the printer's run format escapes: the ratio to the
// memcpy is a figure to watch, and the target is on `ns_per_run`, the time per run written
// (4 ns). `least_ns_per_run` is the time per run of writing the same runs with their decisions
// made.
void CompressGlyphBitmaps(benchmark::State& state) {
  winsim::testing::TestMachine machine;
  std::vector<std::vector<std::uint8_t>> glyphs;
  size_t total = 0;
  for (LONG em : {83, 200}) {
    LOGFONTW lf{};
    lf.lfHeight = -em;
    auto font = winsim::gdi::RealizeFont(lf, 600);
    if (!font) {
      state.SkipWithError("the machine has no fonts");
      return;
    }
    for (char16_t c : std::u16string(u"The quick brown fox jumps over the lazy dog 0123456789")) {
      HGLYPH hg = winsim::gdi::GlyphOf(*font, c);
      void* data = nullptr;
      if (FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 1, &hg, &data) != 1) continue;
      const GLYPHBITS* gb = static_cast<GLYPHDATA*>(data)->gdf.pgb;
      const size_t bytes = static_cast<size_t>((gb->sizlBitmap.cx + 7) / 8 * gb->sizlBitmap.cy);
      glyphs.emplace_back(gb->aj, gb->aj + bytes);
      total += bytes;
    }
  }
  std::vector<std::uint8_t> out(total + 4096);
  // The bytes written for every glyph, each into the room the text methods give it; a glyph whose
  // form does not fit there adds nothing (it travels raw).
  auto compress_all = [&] {
    std::int64_t written = 0;
    for (const auto& glyph : glyphs) {
      const auto room = static_cast<std::uint32_t>((glyph.size() + 3) & ~size_t{3});
      const std::int32_t n =
          zema::gr::GlyphBitsCompress(glyph.data(), static_cast<std::uint32_t>(glyph.size()), out.data(), room);
      if (n > 0) written += n;
    }
    return written;
  };
  const std::int64_t expected = compress_all();
  if (expected <= 0) return state.SkipWithError("no glyph compresses");
  std::vector<std::vector<GlyphRun>> runs_of(glyphs.size());
  long runs = 0;
  for (size_t g = 0; g < glyphs.size(); ++g) {
    const auto& glyph = glyphs[g];
    const auto room = static_cast<std::uint32_t>((glyph.size() + 3) & ~size_t{3});
    const std::int32_t n = zema::gr::GlyphBitsCompress(glyph.data(), static_cast<std::uint32_t>(glyph.size()), out.data(), room);
    if (n > 0) AddRuns(out.data(), n, &runs_of[g]);
    runs += static_cast<long>(runs_of[g].size());
  }
  const double baseline = bench::MemcpyNanos(total);
  // The least any compressor does a run, whatever way it decides: write the run's control byte
  // and its data. Here every run is already decided (a list of them), so this is the writing
  // alone, eight data bytes at a time (the glyphs copied with room to read past their end).
  std::vector<std::vector<std::uint8_t>> padded;
  for (const auto& glyph : glyphs) {
    padded.push_back(glyph);
    padded.back().resize(glyph.size() + 8);
  }
  std::vector<std::uint8_t> written(total + 4096 + 8);
  std::int64_t least_written = 0;
  const double least_nanos = bench::NanosPerCall([&] {
    for (size_t g = 0; g < padded.size(); ++g) {
      std::uint8_t* put = written.data();
      const std::uint8_t* in = padded[g].data();
      for (const GlyphRun& run : runs_of[g]) {
        *put = run.control;
        std::memcpy(put + 1, in + run.start, 8);
        if (run.data > 8) std::memcpy(put + 1, in + run.start, run.data);
        put += 1 + run.data;
      }
      least_written += put - written.data();
    }
    benchmark::DoNotOptimize(written.data());
  });
  benchmark::DoNotOptimize(least_written);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (compress_all() != expected) {
      state.SkipWithError("the same glyphs compressed to other lengths");
      break;
    }
    benchmark::ClobberMemory();
  }
  ratio.Stop();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
  ratio.Report(baseline, 0, "memcpy of the glyphs' bytes");
  if (runs > 0 && !state.error_occurred()) {
    constexpr double kTargetNanosPerRun = 4.0;
    const double per_run = ratio.Nanos() / static_cast<double>(runs);
    state.counters["ns_per_run"] = per_run;
    state.counters["least_ns_per_run"] = least_nanos / static_cast<double>(runs);
    state.counters["target_ns_per_run"] = kTargetNanosPerRun;
    state.SetLabel(std::string(per_run <= kTargetNanosPerRun ? "meets" : "MISSES") +
                   " its target of 4 ns a run; ratio: memcpy of the glyphs' bytes, no target");
  }
}
BENCHMARK(CompressGlyphBitmaps)->Unit(benchmark::kMicrosecond);

// Deletes the spool file of job `job` of the machine under `root`.
void DeleteJobFile(const std::filesystem::path& root, DWORD job) {
  std::error_code error;
  std::filesystem::remove(root / "spooler/jobs" / (std::to_string(job) + ".zjs"), error);
}

// The sample printer with the built driver, and a document devmode of A4 at 600 dpi in colour,
// printed as display-list records (vector) or as the page's bitmap (raster, the "image print"
// setting).
class BenchPrinter {
 public:
  explicit BenchPrinter(bool raster) {
    setenv("ZEMA_BIN_DIR", ZEMA_BIN_DIR_PATH, 0);
    ok_ = machine_.InstallStandIn("zemagr.dll") && machine_.InstallStandIn("zemaspl.dll") && machine_.InstallDriver();
    HANDLE printer = ok_ ? machine_.AddPrinter() : nullptr;
    zema::DriverContext* context = printer ? zema::ContextOpen(printer, printer, zema::kClassRenderingAsPassed) : nullptr;
    if (!context) {
      ok_ = false;
      return;
    }
    for (auto [id, value] : {std::pair{7, 1}, {8, 9}, {14, 600}, {38, 600}, {39, 600}, {15, 2}, {236, 1}, {175, 2}})
      zema::ItemSetValue(context, id, value);
    if (raster) {
      zema::ItemSetValue(context, zema::item::zdmImagePrint, 1);
      ok_ = zema::ItemGetValue(context, zema::item::zdmImagePrint, nullptr) == 1;
    }
    const auto* working = zema::ContextGetDevmode(context);
    devmode_.assign(working, working + zema::DevmodeGetSize());
    zema::ContextRelease(context, zema::kReleaseDestroy);
    auto* head = reinterpret_cast<DEVMODEW*>(devmode_.data());
    head->dmSize = static_cast<WORD>(zema::DevmodeGetPublicSize());
    head->dmDriverExtra = static_cast<WORD>(zema::DevmodeGetPrivateSize());
    info_.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 512, 512, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    picture_.resize(512 * 512 * 3);
    for (size_t i = 0; i < picture_.size(); ++i) picture_[i] = static_cast<BYTE>(i * 13);
  }
  ~BenchPrinter() { EndJob(); }
  BenchPrinter(const BenchPrinter&) = delete;
  BenchPrinter& operator=(const BenchPrinter&) = delete;

  bool ok() const { return ok_; }

  // The job stream of job `job` as the spool library wrote it; empty when it cannot be read.
  std::vector<char> JobStream(int job) const {
    std::ifstream in(machine_.root() / "spooler/jobs" / (std::to_string(job) + ".zjs"), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Prints one page: the job is started before the page when none is open and ended after it
  // when it holds `job_pages` pages. False when a call failed (the job is then ended).
  bool PrintPage(int job_pages) {
    return PrintDrawn(job_pages, [this](HDC dc) {
      bool ok = true;
      HBRUSH brush = CreateSolidBrush(RGB(0, 120, 200));
      HGDIOBJ old = SelectObject(dc, brush);
      for (int i = 0; ok && i < 20; ++i) ok = PatBlt(dc, 100 + 200 * (i % 10), 100 + 300 * (i / 10), 150, 250, PATCOPY);
      SelectObject(dc, old);
      DeleteObject(brush);
      return ok &&
             StretchDIBits(dc, 100, 1000, 512, 512, 0, 0, 512, 512, picture_.data(), &info_, DIB_RGB_COLORS, SRCCOPY);
    });
  }

  // Prints one page that `draw` draws, as PrintPage prints the test page.
  bool PrintDrawn(int job_pages, const std::function<bool(HDC)>& draw) {
    if (!dc_ && !StartJob()) return false;
    bool ok = StartPage(dc_) > 0 && draw(dc_);
    ok = ok && EndPage(dc_) > 0;
    if (ok && ++pages_ < job_pages) return true;
    return EndJob() && ok;
  }

  // Ends the open job, if any; false when ending it failed. The spool file of the job before is
  // deleted, as a spooler deletes a printed job's: the machine keeps one job's file, and a long
  // run does not fill the host's file cache with the hundreds of jobs before the one timed.
  bool EndJob() {
    if (!dc_) return true;
    const bool ok = EndDoc(dc_) > 0;
    DeleteDC(dc_);
    dc_ = nullptr;
    if (ended_job_ > 0 && ended_job_ != job_) DeleteJobFile(machine_.root(), ended_job_);
    ended_job_ = job_;
    return ok;
  }

  // The job of the last page printed.
  int last_job() const { return job_; }
  const std::filesystem::path& root() const { return machine_.root(); }

 private:
  bool StartJob() {
    dc_ = CreateDCW(nullptr, zema::testing::kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode_.data()));
    if (!dc_) return false;
    DOCINFOW doc{sizeof(DOCINFOW), u"Bench", nullptr, nullptr, 0};
    job_ = StartDocW(dc_, &doc);
    pages_ = 0;
    if (job_ > 0) return true;
    DeleteDC(dc_);
    dc_ = nullptr;
    return false;
  }

  zema::testing::DriverMachine machine_;
  bool ok_ = false;
  std::vector<BYTE> devmode_;
  BITMAPINFO info_{};
  std::vector<BYTE> picture_;
  HDC dc_ = nullptr;
  int job_ = 0;
  int ended_job_ = 0;
  int pages_ = 0;
};

// What printing the job costs at least, however it is rendered: its job stream made (at least
// copied into place) and handed to the spool library in pieces of at most a page's share and at
// most 64 KB, as printing hands it over, which writes it to the job's spool file, inside the spooler's job (the
// printer opened, the document started and ended).
class LeastDelivery {
 public:
  explicit LeastDelivery(std::filesystem::path root) : root_(std::move(root)) {
    library_ = LoadLibraryW((std::u16string(zema::testing::kDriverFolder) + u"zemaspl.dll").c_str());
    if (!library_) return;
    start_ = zema::ExportAs<StartFn>(GetProcAddress(library_, "DrvSplStartDocEx"));
    write_ = zema::ExportAs<WriteFn>(GetProcAddress(library_, "DrvSplWritePrinter"));
    end_ = zema::ExportAs<HandleFn>(GetProcAddress(library_, "DrvSplEndDoc"));
    close_ = zema::ExportAs<HandleFn>(GetProcAddress(library_, "DrvSplClose"));
  }
  ~LeastDelivery() {
    if (library_) FreeLibrary(library_);
  }
  LeastDelivery(const LeastDelivery&) = delete;
  LeastDelivery& operator=(const LeastDelivery&) = delete;

  // True when every call took the whole stream, handed over in pieces of `piece` bytes.
  bool Deliver(const std::vector<char>& stream, std::vector<char>& made, size_t piece) {
    if (!start_ || !write_ || !end_ || !close_ || made.size() < stream.size()) return false;
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(zema::testing::kSamplePrinter), &printer, nullptr)) return false;
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Bench"), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    std::memcpy(made.data(), stream.data(), stream.size());
    benchmark::ClobberMemory();
    const ULONG_PTR channel = job != 0 ? start_(printer, job) : 0;
    bool ok = channel != 0 && piece > 0;
    for (size_t at = 0; ok && at < stream.size(); at += piece) {
      const auto size = static_cast<DWORD>(std::min(piece, stream.size() - at));
      DWORD written = 0;
      ok = write_(channel, made.data() + at, size, &written) && written == size;
    }
    if (channel) ok = end_(channel) && close_(channel) && ok;
    ok = job != 0 && EndDocPrinter(printer) && ok;
    ClosePrinter(printer);
    if (job != 0) DeleteJobFile(root_, job);  // as the printed jobs are (BenchPrinter::EndJob)
    return ok;
  }

 private:
  using StartFn = ULONG_PTR(WINAPI*)(HANDLE printer, DWORD job_id);
  using WriteFn = BOOL(WINAPI*)(ULONG_PTR handle, const void* bytes, DWORD count, DWORD* written);
  using HandleFn = BOOL(WINAPI*)(ULONG_PTR handle);
  std::filesystem::path root_;
  HMODULE library_ = nullptr;
  StartFn start_ = nullptr;
  WriteFn write_ = nullptr;
  HandleFn end_ = nullptr, close_ = nullptr;
};

// The test page (twenty filled rectangles and a 512 by 512 colour picture on A4 at 600 dpi)
// printed as a page of a job of `job_pages` pages: with 1, every iteration is a whole one-page
// job, the cost a user waits for when printing one page; with more, a job is started and ended
// every `job_pages` pages, so an iteration is a page of a long job with its share of the job's
// own cost. The baseline is a memcpy of a page's share of the job stream; `least_ratio` is that
// share of the job's stream handed to the spool library inside a spooler job (see LeastDelivery),
// against the same memcpy. A one-page job also reports `long_page_ratio`, its time over that of a
// page of a 100-page job printed by the same printer right after it.
void PrintTestPage(benchmark::State& state) {
  const bool raster = state.range(0) != 0;
  const int job_pages = static_cast<int>(state.range(1));
  BenchPrinter printer(raster);
  bool printed = printer.ok();
  for (int page = 0; printed && page < job_pages; ++page) printed = printer.PrintPage(job_pages);
  const std::vector<char> job_stream = printed ? printer.JobStream(printer.last_job()) : std::vector<char>();
  if (job_stream.empty()) {
    state.SkipWithError(printer.ok() ? "printing the page failed" : "the sample printer with the built driver cannot be set up");
    return;
  }
  const size_t page_bytes = job_stream.size() / static_cast<size_t>(job_pages);
  const double baseline = bench::MemcpyNanos(page_bytes);
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (!printer.PrintPage(job_pages)) {
      state.SkipWithError("printing the page failed");
      break;
    }
  }
  if (!printer.EndJob()) state.SkipWithError("ending the job failed");
  ratio.Stop();
  if (state.error_occurred()) return;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page_bytes));
  std::vector<char> made(job_stream.size());
  LeastDelivery least(printer.root());
  bool delivered = true;
  // Over many deliveries: the store's records are now and then folded into a new whole store.
  const double least_nanos =
      bench::NanosPerCall([&] { delivered &= least.Deliver(job_stream, made, std::min<size_t>(page_bytes, 64 * 1024)); }, std::chrono::milliseconds(250));
  if (delivered) state.counters["least_ratio"] = least_nanos / job_pages / baseline;
  // The page's own speed is judged against Ghostscript's (scripts/peers); here the memcpy ratio is
  // a figure to watch. What a one-page job is judged on is its cost beside a page of a long job,
  // measured here in the same run: within 3 times.
  ratio.Report(baseline, 0, "memcpy of a page's share of the job stream");
  if (job_pages != 1) return;
  constexpr int kLongJob = 100;
  bool long_printed = true;
  const double long_page_nanos = bench::NanosPerCall([&] { long_printed &= printer.PrintPage(kLongJob); },
                                                     std::chrono::milliseconds(250));
  long_printed &= printer.EndJob();
  if (!long_printed || !(long_page_nanos > 0)) return state.SkipWithError("printing a long job failed");
  constexpr double kTargetAgainstLongPage = 3;
  const double against_long_page = ratio.Nanos() / long_page_nanos;
  state.counters["long_page_ratio"] = against_long_page;
  state.counters["long_page_target"] = kTargetAgainstLongPage;
  state.SetLabel(std::string(against_long_page <= kTargetAgainstLongPage ? "meets" : "MISSES") +
                 " its target of 3 times a page of a long job; ratio: memcpy of a page's share of the job stream, no target");
}
// One long curve (a PolyBezier of 6,001 points zigzagging down and up the page, drawn with a
// one-pixel pen) on a page of its own, printed in raster mode, where the page is drawn in bands
// and each band strokes the curve, against the same page in vector mode, where the curve is
// written once: the baseline. A band's stroke costs its share of the curve, so the ratio stays
// that of the two ways of printing, whatever the curve's length.
void PrintLongCurve(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  std::vector<POINT> curve(static_cast<size_t>(points));
  for (int i = 0; i < points; ++i)
    curve[static_cast<size_t>(i)] =
        POINT{200 + (i * 37) % 4500, i % 6 < 3 ? 150 + (i % 3) * 2000 : 6650 - (i % 3) * 2000};
  auto draw = [&](HDC dc) { return PolyBezier(dc, curve.data(), static_cast<DWORD>(curve.size())) != FALSE; };
  double vector_nanos = 0;
  {
    BenchPrinter vector(false);
    bool printed = vector.ok() && vector.PrintDrawn(1, draw);
    vector_nanos = bench::NanosPerCall([&] { printed &= vector.PrintDrawn(1, draw); }, std::chrono::milliseconds(250));
    if (!printed) return state.SkipWithError("printing the curve in vector mode failed");
  }
  BenchPrinter raster(true);
  if (!raster.ok()) return state.SkipWithError("the sample printer with the built driver cannot be set up");
  bench::Ratio ratio(state);
  for (auto _ : state) {
    if (!raster.PrintDrawn(1, draw)) {
      state.SkipWithError("printing the curve in raster mode failed");
      break;
    }
  }
  ratio.Stop();
  if (state.error_occurred()) return;
  ratio.Report(vector_nanos, 0, "the same page printed in vector mode");
}
BENCHMARK(PrintLongCurve)->ArgNames({"points"})->Arg(601)->Arg(6001)->Unit(benchmark::kMillisecond);

// The engine's stroke of one long curve (a PolyBezier zigzagging down and up an A4 page at 600
// dpi, one-pixel pen) into the bands a raster page is drawn in (24 bits a pixel, 512 rows), as
// the page's playback calls it, against a memcpy of the page's bitmap: the baseline. A band walks
// only its share of the curve and paints its runs as it steps them, so the time follows the
// curve's pixels, not its points times the bands.
void StrokeLongCurveInBands(benchmark::State& state) {
  constexpr LONG kPageWidth = 4960, kPageHeight = 7016, kBand = 512;
  const int points = static_cast<int>(state.range(0));
  HBITMAP band = EngCreateBitmap(SIZEL{kPageWidth, kBand}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* surface = band ? EngLockSurface(reinterpret_cast<HSURF>(band)) : nullptr;
  if (!surface) return state.SkipWithError("no band surface");
  LINEATTRS pen{};
  pen.elWidth.e = 1;
  BRUSHOBJ black{};
  // The curve as a band sees it: shifted up by the band's top.
  auto stroke_band = [&](LONG top) {
    auto at = [&](int i) {
      return POINTFIX{(200 + (i * 37) % 4500) * 16,
                      ((i % 6 < 3 ? 150 + (i % 3) * 2000 : 6650 - (i % 3) * 2000) - top) * 16};
    };
    winsim::ddi::PathBuilder builder;
    builder.MoveTo(at(0));
    for (int i = 1; i + 2 < points; i += 3) builder.BezierTo(at(i), at(i + 1), at(i + 2));
    auto path = builder.Finish();
    return EngStrokePath(surface, &path->po, nullptr, nullptr, &black, nullptr, &pen, 0x0D0D) != FALSE;
  };
  bench::Ratio ratio(state);
  for (auto _ : state) {
    bool drawn = true;
    for (LONG top = 0; top < kPageHeight; top += kBand) drawn &= stroke_band(top);
    if (!drawn) {
      state.SkipWithError("a band's stroke failed");
      break;
    }
  }
  ratio.Stop();
  EngUnlockSurface(surface);
  EngDeleteSurface(reinterpret_cast<HSURF>(band));
  ratio.Report(bench::MemcpyNanos(static_cast<size_t>(kPageWidth) * 3 * kPageHeight), 0,
               "memcpy of the page's bitmap");
}
BENCHMARK(StrokeLongCurveInBands)->ArgNames({"points"})->Arg(601)->Arg(6001)->Arg(60001)->Unit(benchmark::kMillisecond);

BENCHMARK(PrintTestPage)
    ->ArgNames({"raster", "job_pages"})
    ->Args({0, 1})
    ->Args({0, 100})
    ->Args({1, 1})
    ->Args({1, 20})
    ->Unit(benchmark::kMillisecond);

}  // namespace
