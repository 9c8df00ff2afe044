// Palettes and translation, clip objects, stretching and paths of the engine.
#include <gtest/gtest.h>

#include <vector>

#include "ddi/brush.h"
#include "ddi/path.h"
#include "ddi/region.h"
#include "ddi/xlate.h"

namespace {

using namespace winsim::ddi;

// Exercises the engine's drawing objects: palettes and the translations between them, regions and
// clips, stretching, paths and brushes. Many tests draw on a small surface through an Eng call and
// read the pixels back, comparing them with values worked out by hand; others inspect the object
// itself or enumerate its parts. The surfaces come from a holder that creates and locks one and
// deletes it at the end of its scope, so a test can use its surface pointer only while the holder
// lives.
struct Bitmap {
  Bitmap(ULONG format, LONG cx, LONG cy) {
    handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, BMF_TOPDOWN, nullptr));
    so = EngLockSurface(handle);
  }
  ~Bitmap() { EngDeleteSurface(handle); }
  HSURF handle;
  SURFOBJ* so;
};

TEST(Palette, ConversionsBetweenPaletteKinds) {
  ULONG colors[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 4, colors, 0, 0, 0);
  HPALETTE five65 = EngCreatePalette(PAL_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
  ASSERT_NE(indexed, nullptr);
  ASSERT_NE(five65, nullptr);
  auto xlate = MakeXlate(PaletteFromHandle(indexed), PaletteFromHandle(five65));
  EXPECT_TRUE(xlate->xo.flXlate & XO_TABLE);
  // Full red fills the top five bits of the 5-6-5 pixel and full blue the low five.
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate->xo, 1), 0xF800u);
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate->xo, 2), 0x001Fu);
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate->xo, 3), 0xFFFFu);
  // The palette has entries 0 to 3, so index 4 has no translation.
  EXPECT_EQ(XLATEOBJ_iXlate(&xlate->xo, 4), DDI_ERROR);
  ULONG out[4] = {};
  EXPECT_EQ(XLATEOBJ_cGetPalette(&xlate->xo, XO_SRCPALETTE, 4, out), 4u);
  EXPECT_EQ(out[1], RGB(255, 0, 0));

  // Back the other way: the nearest entry; full intensity of a short field is full intensity.
  auto back = MakeXlate(PaletteFromHandle(five65), PaletteFromHandle(indexed));
  // Red field 30 of 31 is about 247, closest to the pure red entry 1. Blue field 24 of 31 is about
  // 197, nearer to 255 than to 0, so it goes to entry 2.
  EXPECT_EQ(XLATEOBJ_iXlate(&back->xo, 0xF000), 1u);
  EXPECT_EQ(XLATEOBJ_iXlate(&back->xo, 0x0018), 2u);
  // A field's maximum has to scale to 255; merely shifting five bits up would stop at 248.
  EXPECT_EQ(PaletteFromHandle(five65)->ToRgb(0xFFFF), RGB(255, 255, 255));
  auto same = MakeXlate(PaletteFromHandle(indexed), PaletteFromHandle(indexed));
  EXPECT_TRUE(same->xo.flXlate & XO_TRIVIAL);

  // An indexed palette without entries is refused, and so is a mode the engine does not accept.
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, colors, 0, 0, 0), nullptr);
  EXPECT_EQ(EngCreatePalette(0x400, 0, nullptr, 0, 0, 0), nullptr);
  EXPECT_TRUE(EngDeletePalette(indexed));
  // The first deletion ends the handle's life, so a second one reports failure.
  EXPECT_FALSE(EngDeletePalette(indexed));
  EXPECT_TRUE(EngDeletePalette(five65));
}

// Between two palettes of one colour order (distinct objects, so no trivial translation) a pixel
// keeps its colour bytes: the translation a run at a time and a pixel at a time both give what
// the way through RGB gives, and a 32-bit pixel's top byte, no colour, is dropped as it would be.
TEST(Palette, APixelBetweenTwoPalettesOfOneOrderKeepsItsColourBytes) {
  for (ULONG mode : {PAL_RGB, PAL_BGR}) {
    SCOPED_TRACE(mode);
    HPALETTE from = EngCreatePalette(mode, 0, nullptr, 0, 0, 0), to = EngCreatePalette(mode, 0, nullptr, 0, 0, 0);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    auto xlate = MakeXlate(PaletteFromHandle(from), PaletteFromHandle(to));
    ASSERT_FALSE(xlate->xo.flXlate & XO_TRIVIAL);
    const Translator translate(&xlate->xo);
    ULONG run[] = {0x123456, 0xFF000000 | 0xABCDEF, 0, 0xFFFFFF};
    for (ULONG pixel : run) {
      // The long way through RGB is the reference for the direct translation.
      const ULONG through_rgb = PaletteFromHandle(to)->FromRgb(PaletteFromHandle(from)->ToRgb(pixel));
      EXPECT_EQ(translate(pixel), through_rgb);
      EXPECT_EQ(through_rgb, pixel & 0xFFFFFF);
    }
    // Span rewrites the array in place, so it must come after the loop that reads the original
    // pixels.
    translate.Span(run, 4);
    EXPECT_EQ(run[1], 0xABCDEFu);
    EXPECT_EQ(run[0], 0x123456u);
    EXPECT_TRUE(EngDeletePalette(from));
    EXPECT_TRUE(EngDeletePalette(to));
  }
}

TEST(Palette, CopyFromColourToMonochromeGoesToTheNearestOfBlackAndWhite) {
  Bitmap src(BMF_24BPP, 3, 1), dst(BMF_1BPP, 3, 1);
  // Dark grey 0x20 lies nearer to black and 0xE0 nearer to white, so the one-bit pixels become 0
  // and 1.
  WritePixel(src.so, 0, 0, 0x202020);
  WritePixel(src.so, 1, 0, 0xE0E0E0);
  WritePixel(src.so, 2, 0, 0x000000);
  auto xlate = MakeXlate(Palette::DefaultFor(BMF_24BPP), Palette::DefaultFor(BMF_1BPP));
  RECTL r{0, 0, 3, 1};
  POINTL from{0, 0};
  ASSERT_TRUE(EngCopyBits(dst.so, src.so, nullptr, &xlate->xo, &r, &from));
  EXPECT_EQ(ReadPixel(dst.so, 0, 0), 0u);
  EXPECT_EQ(ReadPixel(dst.so, 1, 0), 1u);
  EXPECT_EQ(ReadPixel(dst.so, 2, 0), 0u);
}

TEST(Region, CombinesByBands) {
  // The squares share columns and rows 5 to 10, which cuts their union into bands at rows 0, 5, 10
  // and 15.
  const Region a(RECTL{0, 0, 10, 10}), b(RECTL{5, 5, 15, 15});
  EXPECT_EQ(Region::Combine(a, b, RGN_AND).rects().size(), 1u);
  const Region both = Region::Combine(a, b, RGN_OR);
  ASSERT_EQ(both.rects().size(), 3u);  // the top band, the middle band, the bottom band
  EXPECT_EQ(both.rects()[1].left, 0);
  EXPECT_EQ(both.rects()[1].right, 15);
  // Taking b away leaves a full top band and the left half of the middle one: two rectangles. The
  // exclusive or has one on top, two in the middle around the overlap and one below: four.
  EXPECT_EQ(Region::Combine(a, b, RGN_DIFF).rects().size(), 2u);
  EXPECT_EQ(Region::Combine(a, b, RGN_XOR).rects().size(), 4u);
  EXPECT_TRUE(Region::Combine(a, Region(RECTL{20, 20, 30, 30}), RGN_AND).empty());
  // Bands with equal intervals merge into one rectangle.
  EXPECT_EQ(Region::Combine(Region(RECTL{0, 0, 4, 2}), Region(RECTL{0, 2, 4, 5}), RGN_OR).rects().size(), 1u);
}

TEST(ClipObject, ComplexityAndEnumerationInEveryDirection) {
  const RECTL page{0, 0, 100, 100};
  // A clip that covers the whole page restricts nothing, so it is trivial and not a rectangle.
  EXPECT_EQ(MakeClip(Region(page), page)->co.iDComplexity, DC_TRIVIAL);
  EXPECT_EQ(MakeClip(Region(RECTL{10, 10, 20, 20}), page)->co.iDComplexity, DC_RECT);
  Region two = Region::Combine(Region(RECTL{0, 0, 10, 10}), Region(RECTL{20, 0, 30, 10}), RGN_OR);
  // Two rectangles now share the band at rows 0 to 10 and a third stands alone at rows 50 to 60.
  two = Region::Combine(two, Region(RECTL{0, 50, 5, 60}), RGN_OR);
  auto clip = MakeClip(two, page);
  EXPECT_EQ(clip->co.iDComplexity, DC_COMPLEX);
  EXPECT_EQ(clip->co.iFComplexity, FC_RECT4);
  EXPECT_EQ(clip->co.rclBounds.right, 30);
  EXPECT_EQ(clip->co.rclBounds.bottom, 60);

  struct Case {
    ULONG direction;
    // The corner of the rectangle that must come first. Leftwards and down starts with the right
    // one of the top band; both upward directions start at the bottom band, whose only rectangle
    // is at (0, 50).
    LONG first_left, first_top;
  } cases[] = {{CD_RIGHTDOWN, 0, 0}, {CD_LEFTDOWN, 20, 0}, {CD_RIGHTUP, 0, 50}, {CD_LEFTUP, 0, 50}};
  for (const Case& c : cases) {
    EXPECT_EQ(CLIPOBJ_cEnumStart(&clip->co, TRUE, CT_RECTANGLES, c.direction, 10), 3u);
    // A count followed by rectangles, the layout CLIPOBJ_bEnum fills. Room for two makes the three
    // rectangles arrive as a batch of two and a batch of one.
    struct {
      ULONG c;
      RECTL arcl[2];
    } batch;
    EXPECT_TRUE(CLIPOBJ_bEnum(&clip->co, sizeof batch, reinterpret_cast<ULONG*>(&batch)));  // one more after these two
    EXPECT_EQ(batch.c, 2u);
    EXPECT_EQ(batch.arcl[0].left, c.first_left) << c.direction;
    EXPECT_EQ(batch.arcl[0].top, c.first_top) << c.direction;
    // FALSE means that nothing follows, but this call still delivers the last rectangle; a caller
    // must use the batch before it stops.
    EXPECT_FALSE(CLIPOBJ_bEnum(&clip->co, sizeof batch, reinterpret_cast<ULONG*>(&batch)));
    EXPECT_EQ(batch.c, 1u);
  }
  EXPECT_EQ(CLIPOBJ_cEnumStart(&clip->co, TRUE, CT_RECTANGLES, CD_ANY, 2), DDI_ERROR);  // more than the limit
}

TEST(ClipObject, BlitsStayInsideTheClip) {
  Bitmap dst(BMF_8BPP, 10, 1);
  auto clip = MakeClip(Region::Combine(Region(RECTL{1, 0, 3, 1}), Region(RECTL{6, 0, 8, 1}), RGN_OR), RECTL{0, 0, 10, 1});
  RECTL r{0, 0, 10, 1};
  BRUSHOBJ brush{9, nullptr, 0};
  // 0xF0F0 copies the brush and needs no source, so colour 9 lands in columns 1, 2, 6 and 7, which
  // the clip leaves open.
  ASSERT_TRUE(EngBitBlt(dst.so, nullptr, nullptr, &clip->co, nullptr, &r, nullptr, nullptr, &brush, nullptr, 0xF0F0));
  const ULONG expected[] = {0, 9, 9, 0, 0, 0, 9, 9, 0, 0};
  for (LONG x = 0; x < 10; ++x) EXPECT_EQ(ReadPixel(dst.so, x, 0), expected[x]) << x;
}

TEST(Stretch, NearestPixelMirroringAndHalftoneAverage) {
  Bitmap src(BMF_8BPP, 2, 1), dst(BMF_8BPP, 4, 1);
  WritePixel(src.so, 0, 0, 0);
  WritePixel(src.so, 1, 0, 200);
  RECTL from{0, 0, 2, 1};
  struct Case {
    RECTL to;
    ULONG mode;
    ULONG expected[4];
  } cases[] = {
      {{0, 0, 4, 1}, COLORONCOLOR, {0, 0, 200, 200}},
      {{4, 0, 0, 1}, COLORONCOLOR, {200, 200, 0, 0}},  // an inverted target mirrors
      {{0, 0, 1, 1}, HALFTONE, {100, 0, 0, 0}},        // two pixels into one: their average
  };
  for (Case& c : cases) {
    // Clears what the previous case drew: the one-pixel target writes column 0 only, and the other
    // three are expected to be 0.
    RECTL clear{0, 0, 4, 1};
    EngEraseSurface(dst.so, &clear, 0);
    ASSERT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &c.to, &from, nullptr, c.mode));
    for (LONG x = 0; x < 4; ++x) EXPECT_EQ(ReadPixel(dst.so, x, 0), c.expected[x]) << c.mode << " x " << x;
  }
  // StretchBltROP applies its ROP to the stretched source.
  WritePixel(dst.so, 0, 0, 0xFF);
  RECTL one{0, 0, 1, 1};
  // Two source pixels fall on one target pixel, and COLORONCOLOR keeps the second, 200, where
  // averaging would give 100. 0x6666 is exclusive or, so 0xFF becomes 55.
  ASSERT_TRUE(EngStretchBltROP(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &one, &from, nullptr,
                               COLORONCOLOR, nullptr, 0x6666));
  EXPECT_EQ(ReadPixel(dst.so, 0, 0), 0xFFu ^ 200u);
  RECTL empty{0, 0, 0, 1};
  // A target without width is refused.
  EXPECT_FALSE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &empty, &from, nullptr, HALFTONE));
}

TEST(Stretch, HalftoneDithersGreyOnBlackAndWhite) {
  Bitmap src(BMF_8BPP, 1, 1), dst(BMF_1BPP, 8, 8);
  WritePixel(src.so, 0, 0, 128);  // mid grey on the default grey ramp
  RECTL from{0, 0, 1, 1}, to{0, 0, 8, 8};
  auto xlate = MakeXlate(Palette::DefaultFor(BMF_8BPP), Palette::DefaultFor(BMF_1BPP));
  struct Case {
    ULONG mode;
    POINTL origin;
    // Grey 128 is about half of full intensity, so dithering whitens 32 of the 64 pixels.
    // COLORONCOLOR does not dither: 128 is nearer to white, and all 64 turn white.
    int white;
  } cases[] = {{HALFTONE, {0, 0}, 32}, {HALFTONE, {1, 2}, 32}, {COLORONCOLOR, {0, 0}, 64}};
  std::vector<ULONG> first;
  for (Case& c : cases) {
    ASSERT_TRUE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, &xlate->xo, nullptr, &c.origin, &to, &from, nullptr, c.mode));
    int white = 0;
    std::vector<ULONG> pixels;
    for (LONG y = 0; y < 8; ++y)
      for (LONG x = 0; x < 8; ++x) {
        white += ReadPixel(dst.so, x, y) == 1;
        pixels.push_back(ReadPixel(dst.so, x, y));
      }
    EXPECT_EQ(white, c.white) << c.mode;
    if (first.empty()) first = pixels;
    // The pattern moves with its origin.
    if (c.origin.x == 1) {
      EXPECT_NE(pixels, first);
      // With origin (1, 2) the pixel in column 1 of row 2 must equal the unshifted pattern's first
      // pixel; the vector is stored row by row, eight to a row.
      EXPECT_EQ(pixels[2 * 8 + 1], first[0]);
    }
  }
}

// Path coordinates carry four fraction bits, so pixel 10 is stored as 160.
POINTFIX Fix(LONG x, LONG y) { return POINTFIX{x * 16, y * 16}; }

TEST(Path, RecordsEnumerateAsDriversReadThem) {
  PathBuilder b;
  b.MoveTo(Fix(0, 0));
  b.LineTo(Fix(10, 0));
  b.BezierTo(Fix(12, 2), Fix(12, 8), Fix(10, 10));
  b.Close();
  b.MoveTo(Fix(20, 20));
  // The end point lies at x = 22.5, which is 22 * 16 + 8 = 360 in these units.
  b.BezierTo(Fix(21, 20), Fix(22, 21), POINTFIX{22 * 16 + 8, 22 * 16});
  auto path = b.Finish();
  EXPECT_EQ(path->po.fl, static_cast<FLONG>(PO_BEZIERS));  // one point is not an integer
  // One line and two Bézier curves; closing the figure adds nothing to the count.
  EXPECT_EQ(path->po.cCurves, 3u);
  PATHOBJ_vEnumStart(&path->po);
  PATHDATA pd;
  std::vector<std::pair<FLONG, ULONG>> records;
  BOOL more;
  // The call that returns FALSE still fills in a last record, so the record is stored before the
  // result is tested.
  do {
    more = PATHOBJ_bEnum(&path->po, &pd);
    records.emplace_back(pd.flags, pd.count);
  } while (more);
  // A line and a curve cannot share a record. The first holds the start point and the line's end;
  // the curve after it adds only its three points, since it starts where the line stopped. The
  // second figure opens with a curve, so its record holds the start point as well: four.
  const std::vector<std::pair<FLONG, ULONG>> expected = {
      {PD_BEGINSUBPATH | PD_RESETSTYLE, 2},
      {PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3},
      {PD_BEGINSUBPATH | PD_RESETSTYLE | PD_BEZIERS | PD_ENDSUBPATH, 4},
  };
  EXPECT_EQ(records, expected);
  RECTFX bounds;
  PATHOBJ_vGetBounds(&path->po, &bounds);
  EXPECT_EQ(bounds.xLeft, 0);
  EXPECT_EQ(bounds.xRight, 22 * 16 + 8);
  EXPECT_EQ(bounds.yBottom, 22 * 16);
}

int Count(SURFOBJ* so, ULONG value) {
  int n = 0;
  for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
    for (LONG x = 0; x < so->sizlBitmap.cx; ++x) n += ReadPixel(so, x, y) == value;
  return n;
}

TEST(Path, FillRulesDecideTheOverlap) {
  // One figure that goes round the same square twice: inside twice.
  PathBuilder b;
  b.MoveTo(Fix(2, 2));
  for (int turn = 0; turn < 2; ++turn) {
    b.LineTo(Fix(8, 2));
    b.LineTo(Fix(8, 8));
    b.LineTo(Fix(2, 8));
    b.LineTo(Fix(2, 2));
  }
  b.Close();
  auto path = b.Finish();
  BRUSHOBJ brush{1, nullptr, 0};
  struct Case {
    FLONG mode;
    // Two turns give the 6 by 6 square a winding number of 2: not zero, so the winding rule paints
    // all 36 pixels, but even, so the alternate rule paints none.
    int painted;
  } cases[] = {{FP_WINDINGMODE, 36}, {FP_ALTERNATEMODE, 0}};
  for (const Case& c : cases) {
    Bitmap dst(BMF_8BPP, 10, 10);
    ASSERT_TRUE(EngFillPath(dst.so, &path->po, nullptr, &brush, nullptr, R2_COPYPEN, c.mode));
    EXPECT_EQ(Count(dst.so, 1), c.painted) << c.mode;
  }
}

TEST(Path, StrokesCosmeticStyledAndWide) {
  PathBuilder b;
  b.MoveTo(Fix(0, 5));
  b.LineTo(Fix(10, 5));
  auto path = b.Finish();
  BRUSHOBJ brush{1, nullptr, 0};
  {
    // A cosmetic line leaves out its last pixel.
    Bitmap dst(BMF_8BPP, 12, 12);
    // All zero means a solid cosmetic line.
    LINEATTRS la{};
    ASSERT_TRUE(EngStrokePath(dst.so, &path->po, nullptr, nullptr, &brush, nullptr, &la, R2_COPYPEN));
    EXPECT_EQ(Count(dst.so, 1), 10);
    EXPECT_EQ(ReadPixel(dst.so, 10, 5), 0u);
  }
  {
    // Dashes of two on, three off.
    Bitmap dst(BMF_8BPP, 12, 12);
    FLOAT_LONG style[2];
    // Style lengths are a union: a cosmetic line reads them as whole pixels in l. The pattern
    // repeats every five pixels, so columns 0, 1, 5 and 6 are set.
    style[0].l = 2;
    style[1].l = 3;
    LINEATTRS la{};
    la.fl = LA_STYLED;
    la.cstyle = 2;
    la.pstyle = style;
    ASSERT_TRUE(EngStrokePath(dst.so, &path->po, nullptr, nullptr, &brush, nullptr, &la, R2_COPYPEN));
    const ULONG expected[] = {1, 1, 0, 0, 0, 1, 1, 0, 0, 0};
    for (LONG x = 0; x < 10; ++x) EXPECT_EQ(ReadPixel(dst.so, x, 5), expected[x]) << x;
  }
  {
    // A geometric line four pixels wide with flat ends covers four rows of ten.
    Bitmap dst(BMF_8BPP, 12, 12);
    LINEATTRS la{};
    la.fl = LA_GEOMETRIC;
    la.iEndCap = ENDCAP_BUTT;
    // A geometric width is a float, in e. Four rows of ten pixels make the 40.
    la.elWidth.e = 4;
    ASSERT_TRUE(EngStrokePath(dst.so, &path->po, nullptr, nullptr, &brush, nullptr, &la, R2_COPYPEN));
    EXPECT_EQ(Count(dst.so, 1), 40);
    la.iEndCap = ENDCAP_SQUARE;
    // Drawn over the first stroke without clearing, so the count covers both. Square ends reach
    // half the width, two pixels, past each end point; those left of column 0 fall off the
    // surface, and columns 10 and 11 add 2 * 4 = 8.
    ASSERT_TRUE(EngStrokePath(dst.so, &path->po, nullptr, nullptr, &brush, nullptr, &la, R2_COPYPEN));
    EXPECT_EQ(Count(dst.so, 1), 48);  // two more columns at the start, square ends
  }
}

TEST(BrushObject, HatchPatternsRepeatFromTheBrushOrigin) {
  Bitmap dst(BMF_24BPP, 16, 16);
  LogicalBrush logical;
  logical.style = BS_HATCHED;
  logical.hatch = HS_VERTICAL;
  // RGB puts red in the low byte, while a pixel of this 24-bit surface has it in the high one, so
  // the line reads back as 0xFF0000.
  logical.color = RGB(255, 0, 0);
  logical.background = RGB(255, 255, 255);
  auto brush = MakeBrush(logical, dst.so);
  // All bits set marks a brush that is not one solid colour, so its pixels have to come from the
  // pattern.
  EXPECT_EQ(brush->bo.iSolidColor, 0xFFFFFFFFu);
  RECTL r{0, 0, 16, 16};
  POINTL origin{1, 0};
  ASSERT_TRUE(EngBitBlt(dst.so, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &brush->bo, &origin, 0xF0F0));
  // The vertical line sits in column 4 of the pattern, shifted by the origin.
  EXPECT_EQ(ReadPixel(dst.so, 5, 3), 0xFF0000u);
  // The pattern is eight pixels wide: column 4 plus the origin's 1 gives 5, and the next repeat is
  // at 13. Column 4 itself shows the background.
  EXPECT_EQ(ReadPixel(dst.so, 13, 9), 0xFF0000u);
  EXPECT_EQ(ReadPixel(dst.so, 4, 3), 0xFFFFFFu);
  EXPECT_EQ(BRUSHOBJ_ulGetBrushColor(&brush->bo), 0xFFFFFFFFu);
  // Without a device there is nobody to realise the brush for.
  EXPECT_EQ(BRUSHOBJ_pvGetRbrush(&brush->bo), nullptr);
}

}  // namespace
