// The blit entry points in vector mode: fills as state and rectangle records, and bitmaps
// brought into a form the display list carries.
#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "draw/blit.h"
#include "draw/state_send.h"
#include "entry/gr_entries.h"
#include "winsim/testing.h"

namespace zema::gr {
namespace {

using testing::Writes;

// Fixture for calls to the Drv entry points on device_, whose output is then read back as
// display-list records. Each work bitmap a test asks for stays in bitmaps_ until TearDown, so
// tests never delete their own sources.
class Blit : public testing::DrawTest {
 protected:
  // A locked engine bitmap with its bits set to `value`.
  SURFOBJ* Bitmap(LONG width, LONG height, ULONG format, BYTE value = 0x40) {
    HSURF handle = nullptr;
    SURFOBJ* so = GrCreateWorkBitmap(pdev_, &handle, width, height, format);
    EXPECT_NE(so, nullptr);
    // EXPECT_NE reports a failed creation but lets the test run on, so the fill needs its own null
    // check.
    if (so) std::memset(so->pvBits, value, so->cjBits);
    bitmaps_.push_back({so, handle});
    return so;
  }
  // Deletes the work bitmaps before the base tear-down runs, because they were made with pdev_.
  void TearDown() override {
    for (auto [so, handle] : bitmaps_) GrDeleteWorkBitmap(so, handle);
    PdevTest::TearDown();
  }
  std::vector<std::pair<SURFOBJ*, HSURF>> bitmaps_;
  // 100 wide and 50 high, so a 100 x 50 source lands on it unscaled.
  RECTL target_{10, 20, 110, 70};
};

// Both fills run on one instance with a flush between them, so the second flush shows which state
// survives: record 40 is not sent again, while 30 and 31 are, because colour and operation
// changed.
TEST_F(Blit, BlacknessAndWhitenessFillWithTheInstancesSolidBrush) {
  ASSERT_TRUE(DrvBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &target_, nullptr, nullptr, nullptr, nullptr, 0x0000));
  auto records = Flushed();
  ASSERT_EQ(Ops(records), "40 30 32 31 10 ");
  EXPECT_EQ(records[1].bytes[4] | records[1].bytes[5] | records[1].bytes[6], 0);  // black
  EXPECT_EQ(records[3].bytes[1], 0xFF);
  // A fill record of 40 bytes is an 8-byte head and two rectangles of 16. Offset 24 is the left
  // edge of the second rectangle and offset 36 its bottom, here 10 and 70 from target_.
  EXPECT_EQ(records[4].I32(24), 10);
  EXPECT_EQ(records[4].I32(36), 70);
  ASSERT_TRUE(DrvBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &target_, nullptr, nullptr, nullptr, nullptr, 0xFFFF));
  records = Flushed();
  ASSERT_EQ(Ops(records), "30 31 10 ");  // the solid brush stays; new colour and operation
  EXPECT_EQ(records[1].bytes[1], 0x00);
}

TEST_F(Blit, ASecondFillWithTheSameStateWritesOnlyItsRectangle) {
  BRUSHOBJ brush{0x00A000, nullptr, 0};
  // Nothing is flushed between the two fills, so the one string checked below holds the state
  // records once and the rectangle record 10 twice.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(DrvBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &target_, nullptr, nullptr, &brush, nullptr, 0xF0F0));
  EXPECT_EQ(Ops(Flushed()), "40 30 32 31 10 10 ");
}

// A fill through a clip region: its outline as a clip path, unless the large-path switch is on
// and the outline has more than 5,000 curves; then the region's spans over the target rectangle.
TEST_F(Blit, AFillThroughAHugeClipRegionGoesOutAsSpansWithTheLargePathSwitchOn) {
  // Builds 2 x 2 squares on a grid of 4, fifty to a row, so no two touch and none merge. With
  // 2,500 squares of four sides the outline has 10,000 sides, well past the limit; with two it has
  // 8. The last square ends at 198, inside the 200 x 200 target.
  auto region_of = [](LONG squares) {
    winsim::ddi::Region region;
    for (LONG i = 0; i < squares; ++i) {
      const LONG x = (i % 50) * 4, y = (i / 50) * 4;
      region = winsim::ddi::Region::Combine(region, winsim::ddi::Region(RECTL{x, y, x + 2, y + 2}), RGN_OR);
    }
    return winsim::ddi::MakeClip(region, RECTL{0, 0, 2000, 2000});
  };
  auto huge = region_of(2500), small = region_of(2);
  RECTL target{0, 0, 200, 200};
  const struct {
    const char* what;
    winsim::ddi::ClipObject* clip;
    std::uint32_t large_switch;
    bool spans;
  } cases[] = {
      {"huge clip, switch on", huge.get(), 1, true},
      {"huge clip, switch off", huge.get(), 0, false},
      {"small clip, switch on", small.get(), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pdev_->hidden2_func11 = c.large_switch;
    // The first two cases share one clip object. Emptying the cache makes each case send its clip
    // afresh, whatever the case before it left there.
    ClipCacheClear(pdev_);
    ASSERT_TRUE(DrvBitBlt(&device_, nullptr, nullptr, &c.clip->co, nullptr, &target, nullptr, nullptr, nullptr, nullptr,
                          0x0000));
    const std::string ops = Ops(Flushed());
    // Spans (13) replace both the clip path (12) and the rectangle (10), so exactly one of the two
    // forms may appear. Only the first 80 characters are printed on failure, as a huge clip can
    // give a very long list.
    EXPECT_EQ(ops.find("13 ") != std::string::npos, c.spans) << ops.substr(0, 80);
    EXPECT_EQ(ops.find("12 ") != std::string::npos, !c.spans) << ops.substr(0, 80);
    EXPECT_EQ(ops.find("10 ") != std::string::npos, !c.spans) << ops.substr(0, 80);
  }
}

// Leaving the destination alone (0xAAAA) and drawing switched off both count as success with no
// output. A pending write error or a missing surface is a failure instead. The empty flush is
// checked before the error flag is set.
TEST_F(Blit, NoOperationAndSwitchedOffDrawingWriteNothing) {
  EXPECT_TRUE(DrvBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &target_, nullptr, nullptr, nullptr, nullptr, 0xAAAA));
  pdev_->hidden_func18 = 1;
  EXPECT_TRUE(DrvBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &target_, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_TRUE(Flushed().empty());
  pdev_->hidden_func18 = 0;
  pdev_->flags |= kPdevWriteError;
  EXPECT_FALSE(DrvBitBlt(&device_, nullptr, nullptr, nullptr, nullptr, &target_, nullptr, nullptr, nullptr, nullptr, 0));
  EXPECT_FALSE(DrvBitBlt(nullptr, nullptr, nullptr, nullptr, nullptr, &target_, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST_F(Blit, AWholeUnscaledColourSourceIsSentAsItIs) {
  // A colour machine in colour mode keeps the 24-bit pixels; a monochrome one would get them as
  // grey.
  pdev_->machine_color = 1;
  pdev_->color = 2;
  SURFOBJ* source = Bitmap(100, 50, BMF_24BPP, 0x33);
  POINTL origin{0, 0};
  ASSERT_TRUE(DrvCopyBits(&device_, source, nullptr, nullptr, &target_, &origin));
  const auto records = Flushed();
  ASSERT_EQ(Ops(records), "31 20 ");
  EXPECT_EQ(records[1].bytes[2], 0x24);  // 24-bit, no palette
  EXPECT_EQ(records[1].I32(32), 100);
  EXPECT_EQ(records[1].bytes[56], 0x33);
}

TEST_F(Blit, PalettesComeFromTheTranslationUnlessItIsAGreyRamp) {
  SURFOBJ* source = Bitmap(8, 8, BMF_8BPP);
  std::vector<ULONG> ramp(256), short_table(16, 0x123456);
  // Entry i has the same value in all three colour bytes, for example 0x404040 for 64, so index
  // and grey level agree and no palette is needed.
  for (ULONG i = 0; i < 256; ++i) ramp[i] = i * 0x010101;
  XLATEOBJ grey{0, XO_TABLE, 0, 0, 256, ramp.data()};
  XLATEOBJ sixteen{0, XO_TABLE, 0, 0, 16, short_table.data()};
  POINTL origin{0, 0};
  RECTL target{0, 0, 8, 8};
  ASSERT_TRUE(DrvCopyBits(&device_, source, nullptr, &grey, &target, &origin));
  auto records = Flushed();
  ASSERT_EQ(records.back().op, 0x20);
  EXPECT_EQ(records.back().bytes[2], 0x22);  // 8-bit without a palette
  ASSERT_TRUE(DrvCopyBits(&device_, source, nullptr, &sixteen, &target, &origin));
  records = Flushed();
  const auto& bitmap = records.back();
  EXPECT_EQ(bitmap.bytes[2], 0x02);
  // The header takes 56 bytes, the palette always 256 entries of 3 bytes, and the pixels 8 rows of
  // 8. Sixteen entries fill the first 48 palette bytes, low byte first: 0x123456 is stored as 56
  // 34 12, so offset 47 holds the last 0x12.
  EXPECT_EQ(bitmap.U32(4), 56u + 768u + 64u);
  EXPECT_EQ(bitmap.bytes[56], 0x56);
  EXPECT_EQ(bitmap.bytes[56 + 47], 0x12);
  EXPECT_EQ(bitmap.bytes[56 + 48], 0);  // entries beyond the table are zero
}

TEST_F(Blit, ALargeSourceDrawnSmallIsReducedOnTheHost) {
  pdev_->machine_color = 1;
  pdev_->color = 2;
  pdev_->split_bitmaps = 1;
  SURFOBJ* source = Bitmap(1000, 1000, BMF_24BPP);
  // The width shrinks by more than three but the height only by two, and both axes are halved. The
  // record still carries the target width of 300, which leaves the remaining scaling to whoever
  // draws it.
  RECTL target{0, 0, 300, 500}, from{0, 0, 1000, 1000};
  ASSERT_TRUE(DrvStretchBlt(&device_, source, nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from, nullptr,
                            COLORONCOLOR));
  const auto records = Flushed();
  const auto& bitmap = records.back();
  ASSERT_EQ(bitmap.op, 0x20);
  EXPECT_EQ(bitmap.bytes[1] & 0x02, 0x02);  // reduced on the host
  EXPECT_EQ(bitmap.I32(32), 500);           // by two
  EXPECT_EQ(bitmap.I32(36), 500);
  EXPECT_EQ(bitmap.I32(48), 300);
}

// A mirrored destination, or a source rectangle given right to left (a caller's mirrored
// source), goes through a work bitmap and arrives mirrored.
TEST_F(Blit, AMirroredDestinationOrSourceIsDrawnMirrored) {
  pdev_->machine_color = 1;
  pdev_->color = 2;
  SURFOBJ* source = Bitmap(2, 1, BMF_24BPP);
  std::uint8_t* row = static_cast<std::uint8_t*>(source->pvScan0);
  row[0] = 1, row[3] = 2;  // blue of the left and the right pixel
  struct Case {
    const char* name;
    RECTL target, from;
  } cases[] = {{"mirrored destination", {20, 0, 18, 1}, {0, 0, 2, 1}}, {"mirrored source", {18, 0, 20, 1}, {2, 0, 0, 1}}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(DrvStretchBlt(&device_, source, nullptr, nullptr, nullptr, nullptr, nullptr, &c.target, &c.from, nullptr,
                              COLORONCOLOR));
    const auto records = Flushed();
    const auto& bitmap = records.back();
    ASSERT_EQ(bitmap.op, 0x20);
    // Both cases must give the same record: the rectangle is put in order, with left edge 18 and
    // width 2, and the pixels are swapped instead. At three bytes a pixel, offsets 56 and 59 are
    // the blue of the first and second pixel sent, now 2 and 1.
    EXPECT_EQ(bitmap.I32(40), 18);
    EXPECT_EQ(bitmap.I32(48), 2);
    EXPECT_EQ(bitmap.bytes[56], 2);
    EXPECT_EQ(bitmap.bytes[59], 1);
  }
}

TEST_F(Blit, AnEmptyDestinationDrawsNothing) {
  SURFOBJ* source = Bitmap(4, 4, BMF_24BPP);
  RECTL target{5, 5, 5, 9}, from{0, 0, 4, 4};
  EXPECT_TRUE(DrvStretchBlt(&device_, source, nullptr, nullptr, nullptr, nullptr, nullptr, &target, &from, nullptr,
                            COLORONCOLOR));
  // Left and right are both 5, so the width is zero. The operation record is still sent, but no
  // bitmap record (20) follows it.
  EXPECT_EQ(Flushed().back().op, 0x31);
}

}  // namespace
}  // namespace zema::gr
