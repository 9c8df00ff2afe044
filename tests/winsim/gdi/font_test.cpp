// The machine's fonts: choice of face, metrics and glyph sets from the font's tables, glyph
// bitmaps and outlines, and text sizes through a DC's calls.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "gdi/font_object.h"
#include "winsim/testing.h"

namespace {

using winsim::gdi::FontObject;
using winsim::gdi::RealizeFont;

LOGFONTW Logical(const std::u16string& face, LONG height, LONG weight = FW_NORMAL, BYTE charset = ANSI_CHARSET) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = charset;
  face.copy(lf.lfFaceName, std::min<size_t>(face.size(), LF_FACESIZE - 1));
  return lf;
}

std::u16string Family(FontObject& font) {
  const IFIMETRICS* ifi = FONTOBJ_pifi(&font.fo);
  return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
}

TEST(Fonts, LogicalFontsFindTheNearestFace) {
  winsim::testing::TestMachine machine;
  struct Case {
    LOGFONTW logical;
    std::u16string family;
    bool bold;
  } cases[] = {
      {Logical(u"dejavu sans", -20), u"DejaVu Sans", false},
      {Logical(u"DejaVu Sans", -20, FW_BOLD), u"DejaVu Sans", true},
      {Logical(u"DejaVu Serif", -20), u"DejaVu Serif", false},
      {Logical(u"ＭＳ ゴシック", -20, FW_NORMAL, SHIFTJIS_CHARSET), u"IPAGothic", false},
  };
  for (auto& c : cases) {
    auto font = RealizeFont(c.logical, 300);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Family(*font), c.family);
    EXPECT_EQ(font->face->bold(), c.bold);
  }
}

TEST(Fonts, OnlyTheFontsOfTheProfileAreThere) {
  winsim::MachineProfile profile;
  profile.fonts = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf;/no/such/font.ttf";
  winsim::testing::TestMachine machine(profile);
  auto font = RealizeFont(Logical(u"DejaVu Sans", -20), 300);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Family(*font), u"IPAGothic");
  profile.fonts.clear();
  machine.SetProfile(profile);
  EXPECT_EQ(RealizeFont(Logical(u"DejaVu Sans", -20), 300), nullptr);
}

// A height anywhere in the 32-bit range gives a font of a size that can be drawn: the em the
// height asks for, kept between one pixel and the largest size fonts are realised at.
TEST(Fonts, HeightsAtTheEndsOfTheRangeGiveADrawableSize) {
  winsim::testing::TestMachine machine;
  const struct {
    LONG height;
    LONG em;
  } cases[] = {{INT_MIN, 4096},     {INT_MIN + 1, 4096}, {-5000, 4096}, {-4096, 4096}, {-40, 40},
               {-1, 1},             {0, 50},             {1, 1},        {INT_MAX, 4096}, {5000, 4096}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    auto font = RealizeFont(Logical(u"DejaVu Sans", c.height), 300);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->em, c.em);
    EXPECT_GT(font->ascent + font->descent, 0);
  }
}

TEST(Fonts, MetricsAndGlyphSetComeFromTheFontTables) {
  winsim::testing::TestMachine machine;
  auto font = RealizeFont(Logical(u"DejaVu Sans", -40), 300);
  ASSERT_NE(font, nullptr);
  const IFIMETRICS* ifi = FONTOBJ_pifi(&font->fo);
  EXPECT_GT(ifi->cjThis, sizeof(IFIMETRICS));
  EXPECT_EQ(ifi->fwdUnitsPerEm, 2048);
  EXPECT_EQ(ifi->jWinCharSet, ANSI_CHARSET);
  EXPECT_TRUE(ifi->flInfo & FM_INFO_TECH_TRUETYPE);
  EXPECT_GT(ifi->fwdWinAscender, 0);
  EXPECT_LE(ifi->wcFirstChar, u'A');
  EXPECT_GE(ifi->wcLastChar, u'z');
  EXPECT_EQ(ifi->cKerningPairs, winsim::gdi::KerningPairs(*font).size());
  // The glyph of 'A' in the glyph set is the one the font maps it to.
  const FD_GLYPHSET* set = FONTOBJ_pfdg(&font->fo);
  ULONG total = 0;
  HGLYPH of_a = HGLYPH_INVALID;
  for (ULONG i = 0; i < set->cRuns; ++i) {
    const WCRUN& run = reinterpret_cast<const WCRUN*>(reinterpret_cast<const BYTE*>(set) + offsetof(FD_GLYPHSET, awcrun))[i];
    total += run.cGlyphs;
    if (run.wcLow <= u'A' && u'A' < run.wcLow + run.cGlyphs) of_a = run.phg[u'A' - run.wcLow];
  }
  EXPECT_EQ(total, set->cGlyphsSupported);
  EXPECT_EQ(of_a, winsim::gdi::GlyphOf(*font, u'A'));
  // The transform scales font units to pixels.
  XFORML m;
  EXPECT_EQ(XFORMOBJ_iGetXform(FONTOBJ_pxoGetXform(&font->fo), &m), static_cast<ULONG>(GX_SCALE));
  EXPECT_FLOAT_EQ(m.eM11, 40.0f / 2048);
  // The height of a logical font: negative is the em, positive the cell.
  EXPECT_EQ(font->em, 40);
  auto cell = RealizeFont(Logical(u"DejaVu Sans", 40), 300);
  EXPECT_NEAR(cell->ascent + cell->descent, 40, 1);
}

TEST(Fonts, GlyphBitmapsAndOutlines) {
  winsim::testing::TestMachine machine;
  auto font = RealizeFont(Logical(u"DejaVu Sans", -48), 300);
  ASSERT_NE(font, nullptr);
  HGLYPH o = winsim::gdi::GlyphOf(*font, u'O'), space = winsim::gdi::GlyphOf(*font, u' ');
  void* data = nullptr;
  ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 1, &o, &data), 1u);
  const auto* gd = static_cast<GLYPHDATA*>(data);
  const GLYPHBITS* gb = gd->gdf.pgb;
  ASSERT_NE(gb, nullptr);
  EXPECT_LT(gb->ptlOrigin.y, -20);  // the glyph stands above the baseline
  EXPECT_GT(gb->sizlBitmap.cx, 20);
  EXPECT_GT(gd->fxD, gb->sizlBitmap.cx * 16 - 1);
  int set = 0;
  const BYTE* bits = reinterpret_cast<const BYTE*>(gb) + offsetof(GLYPHBITS, aj);
  for (LONG i = 0; i < (gb->sizlBitmap.cx + 7) / 8 * gb->sizlBitmap.cy; ++i) set += __builtin_popcount(bits[i]);
  EXPECT_GT(set, 100);
  // The middle of an O is empty.
  const LONG stride = (gb->sizlBitmap.cx + 7) / 8, cx = gb->sizlBitmap.cx / 2, cy = gb->sizlBitmap.cy / 2;
  EXPECT_EQ(bits[cy * stride + cx / 8] & (0x80 >> (cx & 7)), 0);

  ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 1, &space, &data), 1u);
  EXPECT_EQ(static_cast<GLYPHDATA*>(data)->gdf.pgb->sizlBitmap.cx, 1);

  // The outline of an O: two closed curves, the outside and the hole.
  ASSERT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_PATHOBJ, 1, &o, &data), 1u);
  PATHOBJ* po = static_cast<GLYPHDATA*>(data)->gdf.ppo;
  ASSERT_NE(po, nullptr);
  EXPECT_TRUE(po->fl & PO_BEZIERS);
  PATHOBJ_vEnumStart(po);
  PATHDATA pd;
  int figures = 0, closed = 0;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(po, &pd);
    figures += (pd.flags & PD_BEGINSUBPATH) ? 1 : 0;
    closed += (pd.flags & PD_CLOSEFIGURE) ? 1 : 0;
  } while (more);
  EXPECT_EQ(figures, 2);
  EXPECT_EQ(closed, 2);
  HGLYPH two[2] = {o, o};
  EXPECT_EQ(FONTOBJ_cGetGlyphs(&font->fo, FO_GLYPHBITS, 2, two, &data), 0u);  // one glyph at a time
}

}  // namespace
