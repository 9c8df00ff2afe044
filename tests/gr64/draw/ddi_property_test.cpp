// The drawing entry points of the DDI table called with random and extreme rectangles, bitmaps,
// stretch ratios, raster operations, brushes and clips, in vector and in raster mode: every call
// comes back (under the sanitizers, without a report), and every record it wrote is well formed.
// The cases come from a fixed seed, so a failing case is found again by its number.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "../../../src/tools/zemahost/job_stream.h"
#include "../pdev_fixture.h"
#include "ddi/brush.h"
#include "ddi/region.h"
#include "draw/blit.h"
#include "entry/gr_entries.h"
#include "winsim/testing.h"

namespace zema::gr {
namespace {

using testing::Writes;

constexpr LONG kPageWidth = 600, kPageHeight = 800;

class DdiProperty : public testing::PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    device_.sizlBitmap = SIZEL{kPageWidth, kPageHeight};
    device_.iBitmapFormat = BMF_24BPP;
    // The raster band: an engine bitmap of the page's width that belongs to the instance.
    band_ = GrCreateWorkBitmap(pdev_, &band_handle_, kPageWidth, 64, BMF_24BPP);
    ASSERT_NE(band_, nullptr);
    band_->dhpdev = reinterpret_cast<DHPDEV>(pdev_);
  }
  void TearDown() override {
    for (auto [so, handle] : bitmaps_) GrDeleteWorkBitmap(so, handle);
    GrDeleteWorkBitmap(band_, band_handle_);
    PdevTest::TearDown();
  }

  // A coordinate: mostly near the page, often at the ends of the 32-bit range.
  LONG Coordinate() {
    static constexpr LONG kExtremes[] = {INT_MIN, INT_MIN + 1, -(1 << 27), -(1 << 27) - 1, -1000, -1, 0, 1, 7,
                                         kPageWidth, kPageHeight, (1 << 27) - 1, 1 << 27, INT_MAX - 1, INT_MAX};
    if (random_() % 3 == 0) return kExtremes[random_() % std::size(kExtremes)];
    return static_cast<LONG>(random_() % 2400) - 800;
  }
  RECTL Rect() { return RECTL{Coordinate(), Coordinate(), Coordinate(), Coordinate()}; }
  // A rectangle of a size near `width` x `height` (mirrored at times), somewhere near the origin.
  RECTL Near(LONG width, LONG height) {
    const LONG x = static_cast<LONG>(random_() % 80) - 20, y = static_cast<LONG>(random_() % 80) - 20;
    const LONG w = std::max<LONG>(1, width + static_cast<LONG>(random_() % 9) - 4) * (random_() % 4 == 0 ? -1 : 1);
    const LONG h = std::max<LONG>(1, height + static_cast<LONG>(random_() % 9) - 4) * (random_() % 4 == 0 ? -1 : 1);
    return w > 0 ? (h > 0 ? RECTL{x, y, x + w, y + h} : RECTL{x, y - h, x + w, y})
                 : (h > 0 ? RECTL{x - w, y, x, y + h} : RECTL{x - w, y - h, x, y});
  }

  SURFOBJ* Bitmap() {
    static constexpr ULONG kFormats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_24BPP, BMF_32BPP};
    const LONG width = 1 + static_cast<LONG>(random_() % 64), height = 1 + static_cast<LONG>(random_() % 64);
    HSURF handle = nullptr;
    SURFOBJ* so = GrCreateWorkBitmap(pdev_, &handle, width, height, kFormats[random_() % std::size(kFormats)]);
    if (so) {
      for (ULONG i = 0; i < so->cjBits; ++i) static_cast<BYTE*>(so->pvBits)[i] = static_cast<BYTE>(random_());
      bitmaps_.push_back({so, handle});
    }
    return so;
  }

  ROP4 Rop() {
    static constexpr ROP4 kRops[] = {0xCCCC, 0xCCAA, 0xAACC, 0xF0F0, 0x5A5A, 0x0000, 0xFFFF, 0x6666, 0x8888, 0xAAAA, 0xEEEE};
    return random_() % 5 == 0 ? static_cast<ROP4>(random_() & 0xFFFF) : kRops[random_() % std::size(kRops)];
  }

  // The records written since the last look, all well formed.
  void ExpectWellFormed(int number) {
    ASSERT_TRUE(ChannelFlush(channel())) << "case " << number;
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    for (const auto& frame : zema::stream::ReadFrames(Writes().bytes, &ok))
      bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
    ASSERT_TRUE(ok) << "case " << number;
    zema::stream::ReadRecords(bytes, &ok);
    ASSERT_TRUE(ok) << "case " << number;
    Writes().bytes.clear();
    Writes().pieces.clear();
  }

  winsim::testing::TestMachine machine_;
  std::mt19937 random_{20261214};
  SURFOBJ* band_ = nullptr;
  HSURF band_handle_ = nullptr;
  HSURF handle_ = nullptr;
  std::vector<std::pair<SURFOBJ*, HSURF>> bitmaps_;
};

TEST_F(DdiProperty, EveryDrawingEntryComesBackFromAnyRectangleBitmapAndRatio) {
  constexpr int kCases = 1500;
  for (int number = 0; number < kCases; ++number) {
    pdev_->raster_mode = random_() % 4 == 0 ? 1 : 0;
    SURFOBJ* target = pdev_->raster_mode ? band_ : &device_;
    SURFOBJ* source = Bitmap();
    SURFOBJ* mask = random_() % 5 == 0 ? Bitmap() : nullptr;
    if (mask && mask->iBitmapFormat != BMF_1BPP) mask = nullptr;
    // Source and target rectangles: near the bitmap's size for real stretch ratios, or anywhere.
    const bool extreme = random_() % 2 == 0;
    RECTL dst = extreme ? Rect() : Near(source ? source->sizlBitmap.cx * (1 + random_() % 4) : 10,
                                        source ? source->sizlBitmap.cy * (1 + random_() % 3) : 10);
    RECTL src = extreme && random_() % 2 ? Rect() : Near(source ? source->sizlBitmap.cx : 10, source ? source->sizlBitmap.cy : 10);
    POINTL from{Coordinate(), Coordinate()}, mask_at{Coordinate(), Coordinate()}, brush_at{Coordinate(), Coordinate()};
    if (!extreme) from = POINTL{static_cast<LONG>(random_() % 20), static_cast<LONG>(random_() % 20)};
    // A clip: none, or a rectangle on the page.
    std::unique_ptr<winsim::ddi::ClipObject> clip;
    if (random_() % 3 == 0) {
      const LONG l = static_cast<LONG>(random_() % kPageWidth), t = static_cast<LONG>(random_() % kPageHeight);
      clip = winsim::ddi::MakeClip(winsim::ddi::Region(RECTL{l, t, l + 1 + static_cast<LONG>(random_() % 300),
                                                             t + 1 + static_cast<LONG>(random_() % 300)}),
                                   RECTL{0, 0, kPageWidth, kPageHeight});
    }
    // A brush: none, a solid colour or a hatch.
    winsim::ddi::LogicalBrush logical;
    logical.color = static_cast<COLORREF>(random_() & 0xFFFFFF);
    const int brush_kind = static_cast<int>(random_() % 3);
    if (brush_kind == 2) {
      logical.style = BS_HATCHED;
      logical.hatch = random_() % 6;
    }
    auto brush = winsim::ddi::MakeBrush(logical, target);
    BRUSHOBJ* bo = brush_kind == 0 ? nullptr : &brush->bo;
    CLIPOBJ* co = clip ? &clip->co : nullptr;
    const ROP4 rop = Rop();
    switch (random_() % 5) {
      case 0: DrvBitBlt(target, nullptr, nullptr, co, nullptr, &dst, nullptr, nullptr, bo, &brush_at, rop); break;
      case 1: DrvBitBlt(target, source, mask, co, nullptr, &dst, &from, &mask_at, bo, &brush_at, rop); break;
      case 2:
        DrvStretchBlt(target, source, mask, co, nullptr, nullptr, &brush_at, &dst, &src, &mask_at,
                      random_() % 2 ? HALFTONE : COLORONCOLOR);
        break;
      case 3:
        DrvStretchBltROP(target, source, mask, co, nullptr, nullptr, &brush_at, &dst, &src, &mask_at, HALFTONE, bo, rop);
        break;
      case 4:
        if (!pdev_->raster_mode) DrvCopyBits(target, source, co, nullptr, &dst, &from);
        break;
    }
    if (number % 50 == 49) ExpectWellFormed(number);
    for (auto [so, handle] : bitmaps_) GrDeleteWorkBitmap(so, handle);
    bitmaps_.clear();
  }
  ExpectWellFormed(kCases);
}

// The copies of the issue that overflowed: a target spanning the whole 32-bit range, and
// sources reaching past their bitmap or beyond it.
TEST_F(DdiProperty, CopiesAreCutToTheirSource) {
  SURFOBJ* source = GrCreateWorkBitmap(pdev_, &handle_, 50, 50, BMF_24BPP);
  ASSERT_NE(source, nullptr);
  std::memset(source->pvBits, 0, source->cjBits);
  struct Case {
    const char* name;
    RECTL target;
    POINTL from;
    RECTL drawn;  // the bitmap record's destination; all 0 when nothing is drawn
    bool exact;   // else only bounded by the device space
  } cases[] = {
      {"30 x 30 from (40,40) of 50 x 50", {100, 100, 130, 130}, {40, 40}, {100, 100, 110, 110}, true},
      {"from (500,500)", {100, 100, 130, 130}, {500, 500}, {0, 0, 0, 0}, true},
      {"from (-20,0)", {100, 100, 130, 130}, {-20, 0}, {120, 100, 130, 130}, true},
      {"the whole 32-bit range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0}, {0, 0, 0, 0}, false},
      {"the whole range from its far corner", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN},
       {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECTL target = c.target;
    POINTL from = c.from;
    EXPECT_TRUE(DrvCopyBits(&device_, source, nullptr, nullptr, &target, &from));
    ASSERT_TRUE(ChannelFlush(channel()));
    bool ok = false;
    std::vector<std::uint8_t> bytes;
    for (const auto& frame : zema::stream::ReadFrames(Writes().bytes, &ok))
      bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
    Writes().bytes.clear();
    const auto records = zema::stream::ReadRecords(bytes, &ok);
    ASSERT_TRUE(ok);
    const zema::stream::StreamRecord* bitmap = nullptr;
    for (const auto& record : records)
      if (record.op == 0x20) bitmap = &record;
    if (!c.exact) {
      // The source's 50 x 50 lands at the range's corner, cut to the device space.
      if (bitmap) {
        EXPECT_LE(std::abs(std::int64_t{bitmap->I32(40)}), std::int64_t{1} << 27);
      }
      continue;
    }
    if (c.drawn.right == 0) {
      EXPECT_EQ(bitmap, nullptr);
      continue;
    }
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->I32(40), c.drawn.left);
    EXPECT_EQ(bitmap->I32(44), c.drawn.top);
    EXPECT_EQ(bitmap->I32(48), c.drawn.right - c.drawn.left);
    EXPECT_EQ(bitmap->I32(52), c.drawn.bottom - c.drawn.top);
  }
  GrDeleteWorkBitmap(source, handle_);
}

}  // namespace
}  // namespace zema::gr
