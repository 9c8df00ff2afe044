// Brush realization: hatches scaled from their 8 x 8 rows, 1-bit patterns tiled at the scale
// their size asks for, colour patterns stretched and tiled, patterns whose fields point past
// their bits refused; and the pattern records the state cache sends for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "draw/blit.h"
#include "draw/brush_realize.h"
#include "draw_fixture.h"
#include "entry/gr_entries.h"

namespace zema::gr {
namespace {

bool Bit(const std::uint8_t* pattern, int x, int y) { return pattern[y * 4 + x / 8] & (0x80 >> (x % 8)); }

class Brush : public testing::DrawTest {
 protected:
  // A 1-bit engine bitmap with only the pixels in `set` at 1.
  SURFOBJ* OneBit(LONG width, LONG height, std::vector<POINTL> set) {
    HSURF handle = nullptr;
    SURFOBJ* so = GrCreateWorkBitmap(pdev_, &handle, width, height, BMF_1BPP);
    EXPECT_NE(so, nullptr);
    std::memset(so->pvBits, 0, so->cjBits);
    for (const POINTL& p : set)
      static_cast<std::uint8_t*>(so->pvScan0)[p.y * so->lDelta + p.x / 8] |= static_cast<std::uint8_t>(0x80 >> (p.x % 8));
    bitmaps_.push_back({so, handle});
    return so;
  }
  void TearDown() override {
    for (auto [so, handle] : bitmaps_) GrDeleteWorkBitmap(so, handle);
    DrawTest::TearDown();
  }
  std::vector<std::pair<SURFOBJ*, HSURF>> bitmaps_;
};

TEST_F(Brush, HatchesAreTheirRowsScaledByFour) {
  std::uint8_t pattern[kPattern1Bytes];
  ASSERT_TRUE(GrHatchPattern(HS_CROSS, pattern));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      EXPECT_EQ(Bit(pattern, x, y), (y >= 16 && y <= 19) || (x >= 16 && x <= 19)) << x << "," << y;
  ASSERT_TRUE(GrHatchPattern(HS_FDIAGONAL, pattern));
  EXPECT_TRUE(Bit(pattern, 0, 0) && Bit(pattern, 3, 3) && Bit(pattern, 31, 31) && !Bit(pattern, 4, 0));
  EXPECT_FALSE(GrHatchPattern(6, pattern));
}

// Pixel (x, y) of the 32 x 32 result is the pattern's 1 pixel (clear after the inversion) when
// it maps to one of the pattern's set pixels at the given scale and tile size.
TEST_F(Brush, OneBitPatternsAreTiledAtTheScaleTheirSizeAsksFor) {
  struct Case {
    const char* name;
    LONG size;
    int scale;
  };
  for (const Case& c : {Case{"8 x 8 at scale 2", 8, 2}, Case{"20 x 20 at scale 1", 20, 1}}) {
    SCOPED_TRACE(c.name);
    SURFOBJ* pattern = OneBit(c.size, c.size, {{0, 0}, {c.size - 1, 1}});
    std::uint8_t out[kPattern1Bytes];
    ASSERT_TRUE(GrPatternTo1(pdev_, pattern, out));
    const int tile = c.size * c.scale;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int px = (x % tile) / c.scale, py = (y % tile) / c.scale;
        const bool one = (px == 0 && py == 0) || (px == c.size - 1 && py == 1);
        EXPECT_EQ(Bit(out, x, y), !one) << x << "," << y;
      }
  }
}

TEST_F(Brush, AColourPatternIsStretchedToItsWorkSizeAndTiled) {
  HSURF handle = nullptr;
  SURFOBJ* pattern = GrCreateWorkBitmap(pdev_, &handle, 3, 3, BMF_24BPP);
  ASSERT_NE(pattern, nullptr);
  bitmaps_.push_back({pattern, handle});
  for (LONG y = 0; y < 3; ++y)
    for (LONG x = 0; x < 3; ++x)
      std::memset(static_cast<std::uint8_t*>(pattern->pvScan0) + y * pattern->lDelta + x * 3, 20 * (y * 3 + x), 3);
  std::vector<std::uint8_t> out(kPattern24Bytes);
  ASSERT_TRUE(GrPatternTo24(pdev_, pattern, nullptr, out.data()));
  // A width of 3 stretches to 8 x 8, which repeats four times each way.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_EQ(std::memcmp(&out[y * 96 + x * 3], &out[(y % 8) * 96 + (x % 8) * 3], 3), 0) << x << "," << y;
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[7 * 96 + 7 * 3], 20 * 8);
}

// A pattern surface whose stride, row count or first row lie outside its bits is refused with
// an empty pattern: nothing reads past the bits.
TEST_F(Brush, APatternWhoseFieldsPointPastItsBitsIsRefused) {
  std::vector<std::uint8_t> bits(8 * 4, 0x55);
  struct Case {
    const char* name;
    LONG width, height, delta;
    std::ptrdiff_t first_row;  // bytes from the bits, an address that may lie outside them
    ULONG format;
    ULONG bytes;
  };
  const Case cases[] = {
      {"rows beyond the bits", 8, 9, 4, 0, BMF_1BPP, 32},
      {"a stride shorter than the pixels read", 32, 4, 2, 0, BMF_1BPP, 32},
      {"a bottom-up first row past the end", 8, 8, -4, 32, BMF_1BPP, 32},
      {"a bottom-up first row far past the bits", 8, 300, -33, 9731, BMF_1BPP, 32},
      {"a first row before the bits", 8, 2, 4, -64, BMF_1BPP, 32},
      {"a 24-bit row wider than the stride", 3, 2, 4, 0, BMF_24BPP, 32},
      {"a format without rows", 4, 4, 4, 0, BMF_8RLE, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SURFOBJ pattern{};
    pattern.sizlBitmap = SIZEL{c.width, c.height};
    pattern.pvBits = bits.data();
    pattern.pvScan0 = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(bits.data()) + c.first_row);
    pattern.lDelta = c.delta;
    pattern.cjBits = c.bytes;
    pattern.iBitmapFormat = c.format;
    std::uint8_t one[kPattern1Bytes];
    std::vector<std::uint8_t> deep(kPattern24Bytes, 0xEE);
    EXPECT_FALSE(GrPatternTo1(pdev_, &pattern, one));
    EXPECT_FALSE(GrPatternTo24(pdev_, &pattern, nullptr, deep.data()));
    EXPECT_EQ(std::count(one, one + kPattern1Bytes, 0), kPattern1Bytes);
    EXPECT_EQ(std::count(deep.begin(), deep.end(), 0), kPattern24Bytes);
  }
}

// Realized through the engine as GDI does it: the brush object asks the device's DrvRealizeBrush.
class RealizedBrush : public Brush {
 protected:
  void SetUp() override {
    Brush::SetUp();
    auto device = std::make_shared<winsim::ddi::Device>();
    device->dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    device->realize_brush = DrvRealizeBrush;
    hdev_ = winsim::ddi::RegisterDevice(device);
    device_.hdev = hdev_;
  }
  void TearDown() override {
    winsim::ddi::UnregisterDevice(hdev_);
    Brush::TearDown();
  }
  HDEV hdev_ = nullptr;
};

TEST_F(RealizedBrush, PatternsAreSentAtEveryUseAndASolidBrushOnceAfterThem) {
  winsim::ddi::LogicalBrush hatch;
  hatch.style = BS_HATCHED;
  hatch.hatch = HS_CROSS;
  hatch.color = RGB(255, 0, 0);
  auto hatch_brush = winsim::ddi::MakeBrush(hatch, &device_);
  winsim::ddi::LogicalBrush solid;
  solid.color = RGB(0, 0, 255);
  auto solid_brush = winsim::ddi::MakeBrush(solid, &device_);
  auto path = testing::MakePath({{{{0, 0}, {40, 0}, {40, 40}}, true}});
  for (BRUSHOBJ* bo : {&hatch_brush->bo, &hatch_brush->bo, &solid_brush->bo, &solid_brush->bo})
    ASSERT_EQ(DrvFillPath(&device_, &path->po, nullptr, bo, nullptr, 0x0D0D, FP_ALTERNATEMODE), TRUE);
  const auto records = Flushed();
  ASSERT_EQ(Ops(records), "40 30 32 31 12 40 12 40 30 12 12 ");
  const auto& pattern = records[0];
  EXPECT_EQ(pattern.bytes[1], 0x80);  // a 1-bit pattern
  EXPECT_EQ(pattern.bytes[2], 32);
  EXPECT_EQ(pattern.bytes[4] | pattern.bytes[5] << 8, 128);
  std::uint8_t cross[kPattern1Bytes];
  GrHatchPattern(HS_CROSS, cross);
  EXPECT_EQ(std::memcmp(pattern.bytes.data() + 6, cross, sizeof cross), 0);
  EXPECT_EQ(records[7].bytes[1], 0x00);  // the solid brush: no pattern bits
  EXPECT_EQ(records[7].bytes.size(), 8u);
}

TEST_F(RealizedBrush, AHatchStyleBeyondTheTableWithoutAPatternIsNotRealized) {
  winsim::ddi::LogicalBrush solid;
  auto brush = winsim::ddi::MakeBrush(solid, &device_);
  EXPECT_FALSE(DrvRealizeBrush(&brush->bo, &device_, nullptr, nullptr, nullptr, 6));
  EXPECT_FALSE(DrvRealizeBrush(&brush->bo, nullptr, nullptr, nullptr, nullptr, HS_CROSS));
}

}  // namespace
}  // namespace zema::gr
