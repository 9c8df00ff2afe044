// The engine's run-at-a-time pixel work against the same work done one pixel at a time: block
// transfers with every ROP3 (and ROP4 through a mask), with and without a translation, and span
// painting with every ROP3, on random surfaces of every format.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ddi/brush.h"
#include "ddi/engine.h"
#include "ddi/xlate.h"

// Named for this file: the test files of a program are compiled together.
namespace span_test {

using namespace winsim::ddi;

const ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};

struct Bitmap {
  Bitmap(ULONG format, LONG cx, LONG cy) {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, BMF_TOPDOWN, nullptr));
    so = EngLockSurface(handle);
  }
  ~Bitmap() {
    EngUnlockSurface(so);
    EngDeleteSurface(handle);
  }
  void Randomise(std::mt19937& random) {
    auto* bytes = static_cast<BYTE*>(so->pvBits);
    for (ULONG i = 0; i < so->cjBits; ++i) bytes[i] = static_cast<BYTE>(random());
  }
  std::vector<BYTE> Bytes() const {
    const auto* bytes = static_cast<const BYTE*>(so->pvBits);
    return std::vector<BYTE>(bytes, bytes + so->cjBits);
  }
  void Restore(const std::vector<BYTE>& bytes) { std::memcpy(so->pvBits, bytes.data(), bytes.size()); }
  HSURF handle;
  SURFOBJ* so;
};

// The offset of the first differing byte, or -1.
long FirstDifference(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(std::min(a.size(), b.size()));
}

// A patterned brush of odd size in the target's format, so that runs start anywhere in it.
std::unique_ptr<BrushObject> PatternBrush(SURFOBJ* target, std::mt19937& random) {
  LogicalBrush logical;
  logical.style = BS_DIBPATTERNPT;
  logical.width = 5;
  logical.height = 3;
  for (int i = 0; i < logical.width * logical.height; ++i) logical.pixels.push_back(static_cast<COLORREF>(random() & 0xFFFFFF));
  return MakeBrush(logical, target);
}

// What the transfer gives worked out one pixel at a time through the pixel calls.
void BlitPixelByPixel(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, XLATEOBJ* xlate, const RECTL& r, POINTL from,
                      POINTL mask_from, BRUSHOBJ* brush, const POINTL* brush_origin, ROP4 rop4) {
  const BrushSource pattern(brush, target, brush_origin);
  const ULONG bits = PixelMask(target->iBitmapFormat);
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) {
      const ULONG s = Translate(xlate, ReadPixel(source, x - r.left + from.x, y - r.top + from.y));
      const bool fore = !mask || ReadPixel(mask, x - r.left + mask_from.x, y - r.top + mask_from.y);
      const BYTE rop = static_cast<BYTE>(fore ? rop4 & 0xFF : rop4 >> 8);
      WritePixel(target, x, y, ApplyRop3(rop, pattern.At(x, y), s, ReadPixel(target, x, y)) & bits);
    }
}

// A source of another format: a translation from its palette to the target's.
struct Source {
  ULONG format;
  const char* name;
};

TEST(SpanBlt, EveryRopAndTranslationGivesThePixelsOfThePixelByPixelPath) {
  std::mt19937 random(20261215);
  const Source sources[] = {{0, "same format"}, {BMF_8BPP, "8 bpp table"}, {BMF_4BPP, "4 bpp table"}, {BMF_16BPP, "16 bpp palette"}};
  constexpr LONG kWidth = 37, kHeight = 6;
  const RECTL r{3, 1, 3 + 29, 1 + 4};
  const POINTL from{5, 2}, mask_from{1, 1}, brush_origin{2, 1};
  for (ULONG format : kFormats)
    for (const Source& kind : sources) {
      const ULONG source_format = kind.format ? kind.format : format;
      if (kind.format == format) continue;
      Bitmap target(format, kWidth, kHeight), expected(format, kWidth, kHeight), source(source_format, kWidth, kHeight),
          mask(BMF_1BPP, kWidth, kHeight);
      std::unique_ptr<XlateObject> xlate;
      if (kind.format) xlate = MakeXlate(Palette::DefaultFor(source_format), Palette::DefaultFor(format));
      XLATEOBJ* xo = xlate ? &xlate->xo : nullptr;
      auto pattern = PatternBrush(target.so, random);
      for (ULONG rop = 0; rop < 256; ++rop)
        for (int variant = 0; variant < 3; ++variant) {
          // Solid brush without a mask; patterned brush without; patterned brush with a mask
          // choosing between the ROP and its inverse.
          target.Randomise(random);
          source.Randomise(random);
          mask.Randomise(random);
          expected.Restore(target.Bytes());
          BRUSHOBJ solid{static_cast<ULONG>(random()) & PixelMask(format), nullptr, 0};
          BRUSHOBJ* brush = variant == 0 ? &solid : &pattern->bo;
          SURFOBJ* with_mask = variant == 2 ? mask.so : nullptr;
          const ROP4 rop4 = variant == 2 ? rop | (rop ^ 0xFF) << 8 : rop * 0x101;
          RECTL rect = r;
          POINTL source_point = from, mask_point = mask_from, origin = brush_origin;
          ASSERT_TRUE(EngBitBlt(target.so, source.so, with_mask, nullptr, xo, &rect, &source_point, &mask_point, brush, &origin, rop4));
          BlitPixelByPixel(expected.so, source.so, with_mask, xo, r, from, mask_from, brush, &brush_origin, rop4);
          ASSERT_EQ(FirstDifference(target.Bytes(), expected.Bytes()), -1)
              << "format " << format << ", source " << kind.name << ", rop " << std::hex << rop4;
        }
    }
}

// A source that is the target itself: every row is read before any is written, so an
// overlapping transfer in either direction gives what the pixel path gives from a copy.
TEST(SpanBlt, OverlappingTransfersWithinOneSurfaceOnEveryFormat) {
  std::mt19937 random(7);
  const POINTL moves[] = {{2, 1}, {-3, -1}, {4, 0}, {-1, 0}, {0, 2}};
  for (ULONG format : kFormats)
    for (const POINTL move : moves)
      for (ULONG rop : {0xCCu, 0x66u, 0xB8u}) {
        Bitmap surface(format, 23, 7), before(format, 23, 7), expected(format, 23, 7);
        surface.Randomise(random);
        before.Restore(surface.Bytes());
        expected.Restore(surface.Bytes());
        BRUSHOBJ brush{static_cast<ULONG>(random()) & PixelMask(format), nullptr, 0};
        RECTL r{5, 2, 17, 5};
        POINTL from{5 + move.x, 2 + move.y};
        ASSERT_TRUE(EngBitBlt(surface.so, surface.so, nullptr, nullptr, nullptr, &r, &from, nullptr, &brush, nullptr, rop * 0x101));
        BlitPixelByPixel(expected.so, before.so, nullptr, nullptr, r, from, POINTL{0, 0}, &brush, nullptr, rop * 0x101);
        ASSERT_EQ(FirstDifference(surface.Bytes(), expected.Bytes()), -1)
            << "format " << format << ", move " << move.x << "," << move.y << ", rop " << std::hex << rop;
      }
}

TEST(SpanPaint, EveryRopOverSpansGivesThePixelsOfThePixelByPixelPath) {
  std::mt19937 random(42);
  // Runs of one pixel, runs across the pattern's width, runs cut by the surface's edges, an
  // empty run and two runs on one row.
  const std::vector<Span> spans = {{0, 0, 1}, {1, 2, 9}, {2, -4, 40}, {3, 7, 7}, {4, 1, 3}, {4, 10, 31}, {9, 0, 5}};
  constexpr LONG kWidth = 33, kHeight = 6;
  for (ULONG format : kFormats) {
    Bitmap target(format, kWidth, kHeight), expected(format, kWidth, kHeight);
    auto pattern = PatternBrush(target.so, random);
    for (ULONG rop = 0; rop < 256; ++rop)
      for (bool patterned : {false, true}) {
        target.Randomise(random);
        expected.Restore(target.Bytes());
        BRUSHOBJ solid{static_cast<ULONG>(random()) & PixelMask(format), nullptr, 0};
        BRUSHOBJ* brush = patterned ? &pattern->bo : &solid;
        const POINTL origin{3, 2};
        PaintSpans(target.so, spans, nullptr, brush, &origin, static_cast<BYTE>(rop));
        const BrushSource source(brush, expected.so, &origin);
        for (const Span& span : spans)
          for (LONG x = std::max(span.x0, LONG{0}); x < std::min(span.x1, kWidth); ++x)
            if (span.y < kHeight)
              WritePixel(expected.so, x, span.y,
                         ApplyRop3(static_cast<BYTE>(rop), source.At(x, span.y), 0, ReadPixel(expected.so, x, span.y)) &
                             PixelMask(format));
        ASSERT_EQ(FirstDifference(target.Bytes(), expected.Bytes()), -1)
            << "format " << format << ", rop " << std::hex << rop << (patterned ? ", patterned" : ", solid");
      }
  }
}

// Reading and writing a run touches the run's pixels as the pixel calls do, and nothing beside.
TEST(SpanPixels, RunsReadAndWriteWhatThePixelCallsDo) {
  std::mt19937 random(3);
  struct Run {
    LONG x0;
    size_t count;
  } runs[] = {{0, 0}, {0, 1}, {1, 2}, {3, 8}, {7, 17}, {0, 40}};
  for (ULONG format : kFormats)
    for (const Run& run : runs) {
      Bitmap written(format, 40, 3), expected(format, 40, 3);
      written.Randomise(random);
      expected.Restore(written.Bytes());
      std::vector<ULONG> read(run.count), values(run.count);
      ReadPixels(written.so, run.x0, 1, read.data(), run.count);
      for (size_t i = 0; i < run.count; ++i) {
        ASSERT_EQ(read[i], ReadPixel(written.so, run.x0 + static_cast<LONG>(i), 1)) << format << " x " << run.x0 + i;
        values[i] = static_cast<ULONG>(random());
      }
      WritePixels(written.so, run.x0, 1, values.data(), run.count);
      for (size_t i = 0; i < run.count; ++i) WritePixel(expected.so, run.x0 + static_cast<LONG>(i), 1, values[i]);
      ASSERT_EQ(FirstDifference(written.Bytes(), expected.Bytes()), -1) << format << " run " << run.x0 << "+" << run.count;
    }
}


// A nearest-pixel stretch by whole factors: up (a source row read once for several target rows),
// far down (source pixels read one by one, the row being much wider than the target) and
// mirrored, on every format. Target pixel x takes the source pixel under its centre.
TEST(SpanStretch, NearestPixelByWholeFactorsOnEveryFormat) {
  std::mt19937 random(11);
  struct Case {
    const char* name;
    LONG source_width, target_width;
    bool mirror;
    LONG (*column)(LONG x, LONG source_width);
  } cases[] = {
      {"up 3", 7, 21, false, [](LONG x, LONG) { return x / 3; }},
      {"down 40", 200, 5, false, [](LONG x, LONG) { return 40 * x + 20; }},
      {"mirrored up 2", 9, 18, true, [](LONG x, LONG w) { return w - 1 - x / 2; }},
  };
  for (ULONG format : kFormats)
    for (const Case& c : cases) {
      Bitmap source(format, c.source_width, 2), target(format, c.target_width, 4);
      source.Randomise(random);
      RECTL to{0, 0, c.target_width, 4};
      if (c.mirror) std::swap(to.left, to.right);
      RECTL from{0, 0, c.source_width, 2};
      ASSERT_TRUE(EngStretchBlt(target.so, source.so, nullptr, nullptr, nullptr, nullptr, nullptr, &to, &from, nullptr, COLORONCOLOR));
      for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < c.target_width; ++x)
          ASSERT_EQ(ReadPixel(target.so, x, y), ReadPixel(source.so, c.column(x, c.source_width), y / 2))
              << "format " << format << ", " << c.name << ", x " << x << " y " << y;
    }
}

}  // namespace span_test
