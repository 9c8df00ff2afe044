// Path records: figures, flags, work counts and bounds of the encoder; the per-figure form of
// strokes; the hand-back of large paths; and paths that cannot be encoded, which leave nothing.
#include <gtest/gtest.h>

#include <climits>

#include "draw/path_record.h"
#include "draw_fixture.h"
#include "entry/gr_entries.h"

namespace zema::gr {
namespace {

using testing::FigureSpec;
using testing::Fix;
using testing::MakePath;

// Builds engine paths, encodes them directly or through the Drv path entries, and compares the
// resulting records byte by byte. The direct tests call DListPutPath, DListPutFigurePaths and
// GrPathToBlock and fix the record layout, the work count and the refusal of malformed input. The
// PathEntry tests go through DrvStrokePath, DrvFillPath and DrvStrokeAndFillPath, where line,
// colour and mode records precede the path and are left out when the instance's state already
// matches. Flushed() empties the log, but that state lives on, so a later call in the same test is
// expected to write less.
class PathRecord : public testing::DrawTest {};

TEST_F(PathRecord, FiguresFlagsAndWorkCountsFollowThePath) {
  struct Case {
    const char* name;
    std::vector<FigureSpec> figures;
    std::uint8_t kind;
    std::string ops;
    std::uint8_t first_flags;
    std::uint32_t first_work;
  };
  const FigureSpec square{{{10, 10}, {50, 10}, {50, 50}, {10, 50}}, true};
  const FigureSpec open_line{{{100, 100}, {200, 150}}, false};
  // The work count is 3 for each line plus 3, and with several figures 3 more for each figure
  // after the first and 1 on top. The square has three drawn lines, its closing edge not counted:
  // 9 + 3 = 12. With the open line added it is 12 + 3 + 3 + 1 = 19. A stroke mixing closed and
  // open figures is split into one record a figure, since the closed flag, 0x08, holds for a whole
  // record; a fill keeps them together.
  const Case cases[] = {
      {"one closed figure filled", {square}, kPathFillAlternate, "12 ", 0x09, 12},
      {"two figures filled", {square, open_line}, kPathFillWinding, "12 ", 0x02 | 0x08 | 0x10, 3 * 4 + 3 + 3 + 1},
      {"two open figures stroked", {open_line, {{{0, 0}, {5, 5}}, false}}, kPathStroke, "12 ", 0x10, 3 * 2 + 3 + 3 + 1},
      {"a closed figure among two stroked", {square, open_line}, kPathStroke, "12 12 ", 0x08, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = MakePath(c.figures);
    ASSERT_NE(DListPutPath(pdev_, &path->po, c.kind), nullptr);
    const auto records = Flushed();
    ASSERT_EQ(Ops(records), c.ops);
    EXPECT_EQ(records[0].bytes[2], c.first_flags);
    EXPECT_EQ(records[0].U32(24), c.first_work);
    for (const auto& record : records) {
      EXPECT_EQ(record.U32(4), record.bytes.size());
      // Every record carries the bounds of the whole path, in pixels.
      RECTFX bounds;
      PATHOBJ_vGetBounds(&path->po, &bounds);
      EXPECT_EQ(record.I32(8), bounds.xLeft >> 4);
      EXPECT_EQ(record.I32(20), bounds.yBottom >> 4);
    }
  }
}

// The record is a 28-byte header, then the figure's segment count and start point (12 bytes), then
// the segments, each a type word followed by its points: 4 + 3 * 8 = 28 bytes for the Bezier, 4 +
// 8 = 12 for the line, 80 in all. The curve makes it op 11 instead of 12. The control point (-80,
// 81) is not on a whole pixel and shows that the sixteenths survive.
TEST_F(PathRecord, TheFigureCarriesItsSegmentsIn28Point4) {
  winsim::ddi::PathBuilder builder;
  builder.MoveTo(Fix(1, 2));
  builder.BezierTo(Fix(3, 4), POINTFIX{-80, 81}, Fix(7, 8));
  builder.LineTo(Fix(9, 10));
  auto path = builder.Finish();
  ASSERT_NE(DListPutPath(pdev_, &path->po, kPathStroke), nullptr);
  const auto records = Flushed();
  ASSERT_EQ(Ops(records), "11 ");
  const auto& r = records[0];
  EXPECT_EQ(r.bytes[2], 0);
  // 7 for the Bezier, 3 for the line and 3 for the record.
  EXPECT_EQ(r.U32(24), 7u + 3u + 3u);
  EXPECT_EQ(r.U32(28), 2u);  // one Bezier and one line segment
  EXPECT_EQ(r.I32(32), 16);
  EXPECT_EQ(r.I32(36), 32);
  EXPECT_EQ(r.U32(40), 1u);
  EXPECT_EQ(r.I32(52), -80);
  EXPECT_EQ(r.I32(56), 81);
  EXPECT_EQ(r.I32(64), 128);
  EXPECT_EQ(r.U32(68), 0u);
  EXPECT_EQ(r.I32(72), 144);
  EXPECT_EQ(r.bytes.size(), 28u + 12u + 28u + 12u);
  // The left bound comes from the control point, although the curve itself does not reach that
  // far, and the shift rounds toward minus infinity.
  EXPECT_EQ(r.I32(8), -5);  // -80 >> 4
}

// A path object whose batches or counts break the rules: nothing of the record stays.
TEST_F(PathRecord, APathThatCannotBeEncodedLeavesNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(winsim::ddi::PathObject&)> spoil;
  };
  // Each case damages the finished object, past the builder, which would not produce such a path
  // itself. The curve count matters because GrPathBlockSize takes its room from it, so more points
  // than it announces must be refused.
  const Case cases[] = {
      {"Bezier points not whole curves", [](winsim::ddi::PathObject& p) { p.records[0].points.pop_back(); }},
      {"no batches at all", [](winsim::ddi::PathObject& p) { p.records.clear(); }},
      {"a curve count below the points", [](winsim::ddi::PathObject& p) { p.po.cCurves = 0; }},
      {"points before any figure", [](winsim::ddi::PathObject& p) { p.records[0].flags &= ~PD_BEGINSUBPATH; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    winsim::ddi::PathBuilder builder;
    builder.MoveTo(Fix(0, 0));
    for (int i = 0; i < 40; ++i) builder.BezierTo(Fix(i, 1), Fix(i, 2), Fix(i + 1, 0));
    auto path = builder.Finish();
    c.spoil(*path);
    const std::size_t before = Used();
    EXPECT_EQ(DListPutPath(pdev_, &path->po, kPathFillAlternate), nullptr);
    EXPECT_EQ(DListPutFigurePaths(pdev_, &path->po, kPathStroke), nullptr);
    // Compares the bytes reserved in the channel, not the records sent: a half-written record left
    // there would go out with the next flush and spoil the stream.
    EXPECT_EQ(Used(), before);
  }
}

TEST_F(PathRecord, ABlockAddsItsOffsetsAndRefusesOnesThatWouldWrap) {
  auto path = MakePath({{{{1, 1}, {2, 2}}, true}});
  std::vector<std::uint8_t> block(GrPathBlockSize(pdev_, path->po.cCurves));
  bool closed = false;
  // 4 bytes for the figure count, 12 for the figure's head and 12 for its one line. The start
  // point therefore lies at byte 8, and the offsets are added in sixteenths of a pixel: 16 + 5 =
  // 21 and 16 - 7 = 9.
  ASSERT_EQ(GrPathToBlock(pdev_, &path->po, &closed, block.data(), static_cast<std::uint32_t>(block.size()), 5, -7),
            4u + 12u + 12u);
  EXPECT_TRUE(closed);
  std::int32_t start_x, start_y;
  std::memcpy(&start_x, &block[8], 4);
  std::memcpy(&start_y, &block[12], 4);
  EXPECT_EQ(start_x, 16 + 5);
  EXPECT_EQ(start_y, 16 - 7);
  // 16 + INT_MAX does not fit 32 bits. The return value 0 is the only sign of refusal, so callers
  // have to check it before using the block.
  EXPECT_EQ(GrPathToBlock(pdev_, &path->po, &closed, block.data(), static_cast<std::uint32_t>(block.size()), INT_MAX, 0),
            0u);
  // A block too small for the figures is refused, not overrun.
  EXPECT_EQ(GrPathToBlock(pdev_, &path->po, &closed, block.data(), 20, 0, 0), 0u);
}

// Holds a solid pen and a cosmetic line for the entry tests. The line's width starts at 0; a test
// that needs one pixel sets elWidth.l itself.
class PathEntry : public testing::DrawTest {
 protected:
  BRUSHOBJ pen_{0x0000FF, nullptr, 0};
  LINEATTRS cosmetic_{0, 0, 0, {}, 10.0f, 0, nullptr, {}};
  MIX mix_ = 0x0D0D;  // R2_COPYPEN over R2_COPYPEN
};

TEST_F(PathEntry, AStrokeSendsLineBrushModeOperationAndColoursOnceThenOnlyItsPath) {
  cosmetic_.elWidth.l = 1;
  auto path = MakePath({{{{0, 0}, {100, 100}}, false}});
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(DrvStrokePath(&device_, &path->po, nullptr, nullptr, &pen_, nullptr, &cosmetic_, mix_), TRUE);
  const auto records = Flushed();
  // The first stroke writes everything up to the first 12; the second adds only its path.
  EXPECT_EQ(Ops(records), "33 34 35 36 40 32 31 30 12 12 ");
  EXPECT_EQ(records[0].bytes[1], 1);  // one pixel per dash cell
  EXPECT_EQ(records[0].U32(4), 0xFFFFFFFFu);
  // The miter limit 10.0 in 256ths.
  EXPECT_EQ(records[3].U32(4), 2560u);
  EXPECT_EQ(records[6].bytes[1], 0xCC);
  EXPECT_EQ(records[7].bytes[6], 0xFF);  // the pen's low byte moves to the third place
}

TEST_F(PathEntry, FillKindsFollowTheFillModeAndAPatternBrushIsOpaque) {
  auto path = MakePath({{{{0, 0}, {100, 0}, {50, 80}}, true}});
  BRUSHOBJ solid{0x00FF00, nullptr, 0};
  // The mix holds the background operation in its high byte and the foreground one in its low
  // byte: 0x0B is R2_NOP, 0x0D R2_COPYPEN.
  ASSERT_EQ(DrvFillPath(&device_, &path->po, nullptr, &solid, nullptr, 0x0B0D, FP_WINDINGMODE), TRUE);
  auto records = Flushed();
  ASSERT_EQ(Ops(records), "40 30 32 31 12 ");
  EXPECT_EQ(records[2].bytes[1], 1);  // R2_NOP background: transparent
  EXPECT_EQ(records[4].bytes[2], 0x08 | kPathFillWinding);
  ASSERT_EQ(DrvStrokeAndFillPath(&device_, &path->po, nullptr, nullptr, &pen_, &cosmetic_, &solid, nullptr, mix_,
                                 FP_ALTERNATEMODE),
            TRUE);
  records = Flushed();
  // 40 and 31 are missing because the fill before already set them. 32 comes again since the
  // background operation is now R2_COPYPEN, and 30 because the pen's colour joins the fill's.
  ASSERT_EQ(Ops(records), "33 34 35 36 32 30 12 ");
  EXPECT_EQ(records[6].bytes[2], 0x08 | kPathStrokeFillAlternate);
  EXPECT_EQ(records[5].bytes[2], 0x01 | 0x08 | 0x10);  // fill colours and the pen's as the third
}

TEST_F(PathEntry, APatternPenIsRefusedBeforeAnythingIsWritten) {
  // A solid colour of 0xFFFFFFFF marks a brush that has no single colour.
  BRUSHOBJ pattern{0xFFFFFFFF, nullptr, 0};
  auto path = MakePath({{{{0, 0}, {10, 10}}, false}});
  EXPECT_EQ(DrvStrokePath(&device_, &path->po, nullptr, nullptr, &pattern, nullptr, &cosmetic_, mix_), FALSE);
  EXPECT_TRUE(Flushed().empty());
}

TEST_F(PathEntry, ALargePathWithAGeometricPenGoesToTheEngineOnlyWithTheSwitchOn) {
  winsim::ddi::PathBuilder builder;
  builder.MoveTo(Fix(0, 0));
  for (int i = 1; i <= 5001; ++i) builder.LineTo(Fix(i % 200, i / 200));
  auto path = builder.Finish();
  ASSERT_EQ(path->po.cCurves, 5001u);
  LINEATTRS geometric{LA_GEOMETRIC, JOIN_ROUND, ENDCAP_ROUND, {}, 10.0f, 0, nullptr, {}};
  geometric.elWidth.e = 3.0f;
  struct Case {
    std::uint32_t large_switch;
    LINEATTRS* line;
    bool path_record;
  };
  // Only the switch together with a geometric line keeps the path record away. State records may
  // or may not appear, depending on what the previous round left set, so just the presence of op
  // 12 is compared.
  for (const Case& c : {Case{1, &geometric, false}, Case{0, &geometric, true}, Case{1, &cosmetic_, true}}) {
    pdev_->hidden2_func11 = c.large_switch;
    DrvStrokePath(&device_, &path->po, nullptr, nullptr, &pen_, nullptr, c.line, mix_);
    const std::string ops = Ops(Flushed());
    EXPECT_EQ(ops.find("12 ") != std::string::npos, c.path_record) << ops;
  }
}

// Three early ways out with three answers: no surface gives DDI_ERROR, which is -1 as a BOOL and
// thus not FALSE; hidden_func18 gives TRUE without drawing; a write error on the instance gives
// FALSE. The single flush at the end covers all three calls, so none of them may write even a line
// or colour record before leaving.
TEST_F(PathEntry, TheCommonStartComesFirst) {
  auto path = MakePath({{{{0, 0}, {10, 10}}, false}});
  EXPECT_EQ(DrvFillPath(nullptr, &path->po, nullptr, &pen_, nullptr, mix_, 0), static_cast<BOOL>(DDI_ERROR));
  pdev_->hidden_func18 = 1;
  EXPECT_EQ(DrvStrokePath(&device_, &path->po, nullptr, nullptr, &pen_, nullptr, &cosmetic_, mix_), TRUE);
  pdev_->hidden_func18 = 0;
  pdev_->flags |= kPdevWriteError;
  EXPECT_EQ(DrvStrokeAndFillPath(&device_, &path->po, nullptr, nullptr, &pen_, &cosmetic_, &pen_, nullptr, mix_, 0),
            FALSE);
  pdev_->flags &= ~kPdevWriteError;
  EXPECT_TRUE(Flushed().empty());
}

}  // namespace
}  // namespace zema::gr
