// A page drawn in bands strokes and fills each path once a band: a band gives the pixels the
// whole page gives on its rows, and the lines a band flattens its curves into are about those on
// its rows, not every line of every curve that crosses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ddi/path.h"
#include "winsim/ddi.h"

namespace {

using namespace winsim::ddi;

constexpr LONG kWidth = 300, kHeight = 2000, kBand = 32;

POINTFIX Fix(double x, double y) {
  return POINTFIX{static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

// Curves from the top of the page to its bottom and back, each bulging sideways, with a corner
// between every two, then a line back to the start.
std::unique_ptr<PathObject> Scribble(int curves) {
  PathBuilder builder;
  builder.MoveTo(Fix(10, 5));
  for (int i = 0; i < curves; ++i) {
    const double x = 10 + (i * 37) % (kWidth - 20), end = 10 + (i * 53 + 29) % (kWidth - 20);
    const double from = i % 2 ? kHeight - 5 : 5, to = i % 2 ? 5 : kHeight - 5;
    builder.BezierTo(Fix(x + 60, from + (to - from) / 3), Fix(x - 50, from + 2 * (to - from) / 3), Fix(end, to));
  }
  builder.LineTo(Fix(10, 5));
  builder.Close();
  return builder.Finish();
}

std::set<std::tuple<LONG, LONG>> Pixels(const std::vector<Span>& spans) {
  std::set<std::tuple<LONG, LONG>> pixels;
  for (const Span& s : spans)
    for (LONG x = s.x0; x < s.x1; ++x) pixels.emplace(s.y, x);
  return pixels;
}

size_t PointCount(const std::vector<Figure>& figures) {
  size_t count = 0;
  for (const Figure& f : figures) count += f.points.size();
  return count;
}

LINEATTRS Pen(FLONG flags, float width, ULONG join) {
  LINEATTRS la{};
  la.fl = flags;
  la.iJoin = join;
  la.iEndCap = ENDCAP_ROUND;
  la.elWidth.e = width;
  la.eMiterLimit = 10;
  return la;
}

TEST(BandPaths, EachBandGivesThePixelsOfTheWholePageOnItsRows) {
  auto path = Scribble(40);
  const RECTL page{0, 0, kWidth, kHeight};
  const struct {
    const char* name;
    LINEATTRS pen;
  } pens[] = {{"cosmetic", Pen(0, 1, JOIN_ROUND)},
              {"wide, mitred", Pen(LA_GEOMETRIC, 9, JOIN_MITER)},
              {"wide, round", Pen(LA_GEOMETRIC, 6, JOIN_ROUND)}};
  for (const auto& pen : pens) {
    SCOPED_TRACE(pen.name);
    const auto whole = Pixels(StrokeSpans(&path->po, pen.pen, page));
    ASSERT_FALSE(whole.empty());
    std::set<std::tuple<LONG, LONG>> banded;
    for (LONG top = 0; top < kHeight; top += kBand) {
      const auto band = Pixels(StrokeSpans(&path->po, pen.pen, RECTL{0, top, kWidth, std::min(top + kBand, kHeight)}));
      banded.insert(band.begin(), band.end());
    }
    EXPECT_EQ(banded, whole);
  }
  for (FLONG mode : {FP_ALTERNATEMODE, FP_WINDINGMODE}) {
    SCOPED_TRACE(mode == FP_WINDINGMODE ? "winding fill" : "alternate fill");
    const auto whole = Pixels(FillSpans(&path->po, mode, page));
    std::set<std::tuple<LONG, LONG>> banded;
    for (LONG top = 0; top < kHeight; top += kBand) {
      const auto band = Pixels(FillSpans(&path->po, mode, RECTL{0, top, kWidth, std::min(top + kBand, kHeight)}));
      banded.insert(band.begin(), band.end());
    }
    EXPECT_EQ(banded, whole);
  }
}

// A one-pixel line comes as runs of pixels on its rows: a line along the rows is one span per
// row, not one per pixel, so a band keeps no more than its runs on the way to the surface. The
// runs cover the pixels the line steps through, with its style's gaps left out.
TEST(BandPaths, ACosmeticLineComesAsRunsOnItsRows) {
  struct Case {
    const char* name;
    POINT from, to;
    FLONG style;
    std::vector<std::tuple<LONG, LONG, LONG>> spans;  // row, first column, column past the last
  } cases[] = {
      {"along a row", {2, 5}, {12, 5}, 0, {{5, 2, 12}}},
      {"along a row, leftwards", {12, 5}, {2, 5}, 0, {{5, 3, 13}}},
      {"shallow", {0, 0}, {8, 2}, 0, {{0, 0, 2}, {1, 2, 6}, {2, 6, 8}}},
      {"down a column", {4, 0}, {4, 3}, 0, {{0, 4, 5}, {1, 4, 5}, {2, 4, 5}}},
      {"from beyond the window", {-5, 2}, {5, 2}, 0, {{2, 0, 5}}},
      {"alternate pixels", {0, 3}, {6, 3}, LA_ALTERNATE, {{3, 0, 1}, {3, 2, 3}, {3, 4, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathBuilder builder;
    builder.MoveTo(Fix(c.from.x, c.from.y));
    builder.LineTo(Fix(c.to.x, c.to.y));
    auto path = builder.Finish();
    std::vector<std::tuple<LONG, LONG, LONG>> spans;
    for (const Span& s : StrokeSpans(&path->po, Pen(c.style, 1, JOIN_ROUND), RECTL{0, 0, 20, 10}))
      spans.emplace_back(s.y, s.x0, s.x1);
    EXPECT_EQ(spans, c.spans);
  }
}

// A stroke of more runs than the engine hands over at once paints each pixel as often as the
// stroke covers it: with an exclusive-or pen a pixel ends set when it was painted an odd number
// of times, whatever run it came in.
TEST(BandPaths, AStrokeOfManyRunsPaintsEachPixelAsOftenAsItsSpans) {
  auto path = Scribble(200);
  const LINEATTRS pen = Pen(0, 1, JOIN_ROUND);
  std::map<std::tuple<LONG, LONG>, int> covered;
  size_t spans = 0;
  for (const Span& s : StrokeSpans(&path->po, pen, RECTL{0, 0, kWidth, kHeight})) {
    ++spans;
    for (LONG x = s.x0; x < s.x1; ++x) ++covered[{s.y, x}];
  }
  ASSERT_GT(spans, 100000u);
  HBITMAP bitmap = EngCreateBitmap(SIZEL{kWidth, kHeight}, 0, BMF_32BPP, BMF_TOPDOWN, nullptr);
  SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  ASSERT_NE(surface, nullptr);
  BRUSHOBJ white{};
  white.iSolidColor = 0xFFFFFF;
  ASSERT_TRUE(EngStrokePath(surface, &path->po, nullptr, nullptr, &white, nullptr, const_cast<LINEATTRS*>(&pen),
                            0x0707));
  size_t wrong = 0;
  for (LONG y = 0; y < kHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const BYTE*>(surface->pvScan0) + y * surface->lDelta);
    for (LONG x = 0; x < kWidth; ++x) {
      const auto found = covered.find({y, x});
      const bool odd = found != covered.end() && found->second % 2 == 1;
      wrong += ((row[x] & 0xFFFFFF) != 0) != odd;
    }
  }
  EXPECT_EQ(wrong, 0u);
  EngUnlockSurface(surface);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

// Every curve crosses every band; a band still flattens only a small part of their lines.
TEST(BandPaths, ABandFlattensLittleMoreThanTheLinesOnItsRows) {
  auto path = Scribble(200);
  const size_t whole = PointCount(Flatten(&path->po, RECTL{0, 0, kWidth, kHeight}));
  ASSERT_GT(whole, 200u * 50);
  for (LONG top : {LONG{0}, kHeight / 2, kHeight - kBand}) {
    SCOPED_TRACE("band at " + std::to_string(top));
    const size_t band = PointCount(Flatten(&path->po, RECTL{0, top, kWidth, top + kBand}));
    EXPECT_LT(band, whole / 4);
  }
}

}  // namespace
