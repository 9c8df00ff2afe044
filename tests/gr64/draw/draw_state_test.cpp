// Line attributes as line state (width, dash mask and cell, cap, join) and the state cache
// that writes each group only when it changed; clip rectangles, regions and resets.
#include <gtest/gtest.h>

#include "draw/line_state.h"
#include "draw/path_record.h"
#include "ddi/xform.h"
#include "draw_fixture.h"

namespace zema::gr {
namespace {

// Converts hand-built pens into line state and sends line state and clips to the channel, checking
// return codes, state fields and the op codes of the records written. Conversion and sending are
// tested apart: the conversion tests look only at the returned state, while the others read
// records through Flushed(), which empties the log so that the next look sees newer records only.
// What a send writes depends on what pdev_->state_cache remembers from earlier sends, so the order
// of calls within a test is part of its expectation.
class LineAttrs : public testing::DrawTest {};

TEST_F(LineAttrs, StyleArraysBecomeDashMasksAndCells) {
  struct Case {
    const char* name;
    FLONG flags;
    std::vector<float> geometric_style;  // floats for a geometric pen
    std::vector<LONG> cosmetic_style;    // whole numbers for a cosmetic one
    float width;
    int result;
    std::uint32_t mask;
    std::uint16_t unit;
    std::uint16_t phase;
  };
  // The start gap case expects the same mask as {1, 1}: the leading 2 moves only the phase, to 2 *
  // 32 / 24 = 2 in whole numbers. A style of zeros or of a single entry comes out as a solid line,
  // mask all ones, not as a failure.
  const Case cases[] = {
      {"geometric 1 and 1", LA_GEOMETRIC | LA_STYLED, {1, 1}, {}, 1, 1, 0xAAAAAAAA, 1, 0},
      {"cosmetic 3 and 3 at 600 dpi", LA_STYLED, {}, {3, 3}, 0, 1, 0xFFFF0000, 2, 0},
      {"cosmetic 1 and 1 at 600 dpi", LA_STYLED, {}, {1, 1}, 0, 1, 0xFFF80000, 1, 0},
      {"all entries 0", LA_STYLED, {}, {0, 0, 0}, 0, 1, 0xFFFFFFFF, 1, 0},
      {"one entry only", LA_STYLED, {}, {4}, 0, 1, 0xFFFFFFFF, 1, 0},
      {"a start gap sets the phase", LA_STYLED | LA_STARTGAP, {}, {2, 1, 1}, 0, 1, 0xFFF80000, 1, 2 * 32 / 24},
      {"a dashed geometric pen wider than 1", LA_GEOMETRIC | LA_STYLED, {4, 4}, {}, 3, 0, 0, 0, 0},
      {"a geometric pen of width 0.5", LA_GEOMETRIC, {}, {}, 0.5f, 1, 0xFFFFFFFF, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FLOAT_LONG> style;
    for (float v : c.geometric_style) style.push_back(FLOAT_LONG{.e = v});
    for (LONG v : c.cosmetic_style) {
      FLOAT_LONG entry;
      entry.l = v;
      style.push_back(entry);
    }
    // The attributes point into `style` and do not own it, so the vector has to live until the
    // conversion returns. Width and style entries are float/long unions, and LA_GEOMETRIC decides
    // which member counts.
    LINEATTRS line{c.flags, JOIN_MITER, ENDCAP_BUTT, {}, 4.0f, static_cast<ULONG>(style.size()),
                   style.empty() ? nullptr : style.data(), {}};
    if (c.flags & LA_GEOMETRIC)
      line.elWidth.e = c.width;
    else
      line.elWidth.l = 1;
    LineState state;
    bool geometric = false;
    ASSERT_EQ(GrLineAttrsToState(pdev_, &line, 0x123456, nullptr, &state, &geometric), c.result);
    // On a result of 0 the state is not looked at; the caller has no line state to send.
    if (!c.result) continue;
    EXPECT_EQ(state.dash_mask, c.mask);
    EXPECT_EQ(state.dash_unit, c.unit);
    EXPECT_EQ(state.phase, c.phase);
    EXPECT_EQ(state.width, 1);
    // The miter limit is kept in 256ths: 4.0 becomes 1024.
    EXPECT_EQ(state.miter, 4u * 256u);
    EXPECT_EQ(state.join, (c.flags & LA_GEOMETRIC) ? 2 : 0);
    EXPECT_EQ(state.cap, (c.flags & LA_GEOMETRIC) ? 1 : 0);
  }
}

// The uniform matrix doubles both axes, so a width of 5 becomes 10. With 2 across and 1 down no
// single width fits the line, and the answer is 0.
TEST_F(LineAttrs, AGeometricWidthFollowsAUniformScaleAndANonUniformOneFails) {
  winsim::ddi::XformObject uniform, stretched;
  uniform.m = XFORML{2, 0, 0, 2, 0, 0};
  stretched.m = XFORML{2, 0, 0, 1, 0, 0};
  LINEATTRS line{LA_GEOMETRIC, JOIN_ROUND, ENDCAP_SQUARE, {}, 10.0f, 0, nullptr, {}};
  line.elWidth.e = 5.0f;
  LineState state;
  bool geometric = false;
  ASSERT_EQ(GrLineAttrsToState(pdev_, &line, 0, &uniform.xo, &state, &geometric), 1);
  EXPECT_TRUE(geometric);
  EXPECT_EQ(state.width, 10);
  EXPECT_EQ(state.cap, 2);
  EXPECT_EQ(GrLineAttrsToState(pdev_, &line, 0, &stretched.xo, &state, &geometric), 0);
  // Widths past the record's 16 bits stay at the widest, never wrap to a thin line.
  line.elWidth.e = 1e9f;
  ASSERT_EQ(GrLineAttrsToState(pdev_, &line, 0, nullptr, &state, &geometric), 1);
  EXPECT_EQ(state.width, 0xFFFF);
}

// The first send writes all four groups and the identical second one nothing. The new width adds
// 33, the new cap and miter limit together add 35 and 36, and 34 is never repeated.
TEST_F(LineAttrs, OnlyThePartsThatChangedAreWrittenAgain) {
  LineState state{0, 1, 0, 0, 1, 0, 2560, 0xFFFFFFFF, 0};
  ASSERT_EQ(GrSendLineAttrs(pdev_, state), 1);
  ASSERT_EQ(GrSendLineAttrs(pdev_, state), 1);
  state.width = 4;
  ASSERT_EQ(GrSendLineAttrs(pdev_, state), 1);
  state.cap = 2;
  state.miter = 512;
  ASSERT_EQ(GrSendLineAttrs(pdev_, state), 1);
  EXPECT_EQ(Ops(Flushed()), "33 34 35 36 33 35 36 ");
  // A new page sends every group again.
  pdev_->state_cache = StateCache{};
  ASSERT_EQ(GrSendLineAttrs(pdev_, state), 1);
  EXPECT_EQ(Ops(Flushed()), "33 34 35 36 ");
}

class ClipState : public testing::DrawTest {
 protected:
  // Joins the rectangles into one region, starting from an empty one, so the order given does not
  // matter. The second rectangle passed to MakeClip is the 2000 x 2000 area the clip lies in.
  std::unique_ptr<winsim::ddi::ClipObject> Clip(std::vector<RECTL> rects) {
    winsim::ddi::Region region;
    for (const RECTL& r : rects) region = winsim::ddi::Region::Combine(region, winsim::ddi::Region(r), RGN_OR);
    return winsim::ddi::MakeClip(region, RECTL{0, 0, 2000, 2000});
  }
};

// Seven calls leave three records. The opening null clip writes nothing because no clip was set
// yet, an equal rectangle in another object counts as unchanged, and only the first null after the
// region writes the reset, 37. The return value tells the kind of clip, not whether a record was
// written: 0 for none, 1 for a clip in force.
TEST_F(ClipState, RectanglesRegionsAndResetsAreWrittenOnlyWhenTheClipChanges) {
  auto rect = Clip({{10, 10, 100, 100}});
  auto same_rect = Clip({{10, 10, 100, 100}});
  auto region = Clip({{10, 10, 100, 100}, {200, 50, 300, 400}});
  EXPECT_EQ(GrSendClip(pdev_, nullptr), 0);
  EXPECT_EQ(GrSendClip(pdev_, &rect->co), 1);
  EXPECT_EQ(GrSendClip(pdev_, &same_rect->co), 1);
  EXPECT_EQ(GrSendClip(pdev_, &region->co), 1);
  EXPECT_EQ(GrSendClip(pdev_, &region->co), 1);
  EXPECT_EQ(GrSendClip(pdev_, nullptr), 0);
  EXPECT_EQ(GrSendClip(pdev_, nullptr), 0);
  const auto records = Flushed();
  ASSERT_EQ(Ops(records), "10 12 37 ");
  EXPECT_EQ(records[0].bytes[2], 5);
  EXPECT_EQ(records[0].I32(16), 100);
  // The region's outline: one closed figure per band rectangle, as a clip.
  EXPECT_EQ(records[1].bytes[2], kPathClip | kPathClosed | kPathFigures);
  EXPECT_EQ(records[1].I32(8), 10);
  // Offsets 8 and 20 hold the left and bottom of the bounds around both rectangles, hence 10 from
  // the first and 400 from the second.
  EXPECT_EQ(records[1].I32(20), 400);
}

TEST_F(ClipState, AClipPathThatCannotBeHadFailsAndTheNextCallTriesAgain) {
  std::vector<RECTL> checker;
  // 25 rows of 20 squares, each 2 pixels wide with gaps of 2, so that no neighbours touch and
  // merge into fewer rectangles.
  for (LONG y = 0; y < 100; y += 4)
    for (LONG x = 0; x < 80; x += 4) checker.push_back(RECTL{x, y, x + 2, y + 2});
  auto region = Clip(checker);  // 500 rectangles: a path record larger than a chunk
  auto rect = Clip({{10, 10, 100, 100}});
  ASSERT_EQ(GrSendClip(pdev_, &rect->co), 1);
  Flushed();
  winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1);
  // A failed send must not be remembered as the current clip. If it were, the retry below would
  // find the region unchanged and return 1 without a record, and later drawing would run under the
  // old rectangle.
  EXPECT_EQ(GrSendClip(pdev_, &region->co), -1);
  winsim::testing::ClearFaults();
  EXPECT_EQ(Ops(Flushed()), "");
  EXPECT_EQ(GrSendClip(pdev_, &region->co), 1);
  const auto records = Flushed();
  ASSERT_EQ(Ops(records), "12 ");
  // 4500 for the lines, 1497 for the 499 figures after the first, and 4 more: 6001.
  EXPECT_EQ(records[0].U32(24), 500u * 3u * 3u + 3u * 499u + 3u + 1u);  // three lines a rectangle
}

}  // namespace
}  // namespace zema::gr
