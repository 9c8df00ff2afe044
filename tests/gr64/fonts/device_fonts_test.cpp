// The printer's own fonts: the table loaded from zemagr.dll's resources, the shared glyph set of
// the Japanese fonts, and the four font queries with their refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../built_library.h"
#include "../pdev_fixture.h"
#include "entry/gr_entries.h"
#include "fonts/device_fonts.h"
#include "gdi/font_object.h"
#include "winsim/testing.h"

namespace zema::gr {
namespace {

// Each test runs against the printer's own fonts as the built zemagr.dll carries them. SetUp
// copies the library into the simulated machine, loads it as a module, builds the font table from
// it and hangs the table on the instance; the tests then go in through the Drv query entries,
// which find the table through the instance handle. Font() supplies the font object that the width
// and data queries need, scaled so that the expected numbers are easy to work out. TearDown undoes
// this in reverse order, because the table's release takes the instance and the base fixture ends
// that last.
class DeviceFonts : public testing::PdevTest {
 protected:
  void SetUp() override {
    PdevTest::SetUp();
    module_ = Load("zemagr.dll", u"zemagr.dll");
    ASSERT_NE(module_, nullptr);
    std::uint32_t count = 0;
    pdev_->device_fonts = DevFontTableLoad(pdev_, module_, &count);
    ASSERT_NE(pdev_->device_fonts, nullptr);
    ASSERT_EQ(count, 4u);
    dhpdev_ = reinterpret_cast<DHPDEV>(pdev_);
  }
  void TearDown() override {
    DevFontTableFree(pdev_, pdev_->device_fonts);
    pdev_->device_fonts = nullptr;
    EngFreeModule(module_);
    PdevTest::TearDown();
  }

  // A built library put into the machine's system folder and loaded as a file of resources.
  HANDLE Load(const char* file, const std::u16string& name) {
    const auto folder = machine_.root() / "drive" / "c" / "Windows" / "System32";
    std::filesystem::create_directories(folder);
    if (!zema::testing::CopyBuiltLibrary(file, folder)) return nullptr;
    // EngLoadModule gets a pointer to writable characters, so the path is a named string here and
    // not a temporary literal.
    std::u16string path = u"C:\\Windows\\System32\\" + name;
    return EngLoadModule(path.data());
  }

  // A font object of the machine turned into device font `face` at `em` pixels an em.
  FONTOBJ* Font(ULONG face, float em) {
    LOGFONTW lf{};
    lf.lfHeight = -20;
    font_ = winsim::gdi::RealizeFont(lf, 600);
    font_->fo.iFace = face;
    // The fonts are designed on 1000 units an em, so em / 1000 is pixels per design unit: an em of
    // 100 gives a scale of 0.1, and a full cell of 1000 units becomes 100 pixels.
    font_->xform.m = XFORML{em / 1000, 0, 0, em / 1000, 0, 0};
    // The returned pointer lies inside the object font_ holds, so it is good only until the next
    // call of Font() or the end of the test.
    return &font_->fo;
  }

  // dpwszFamilyName is a distance in bytes from the start of the IFIMETRICS, so the pointer is
  // cast to bytes before the addition.
  static std::u16string Family(const IFIMETRICS* ifi) {
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFamilyName);
  }

  winsim::testing::TestMachine machine_;
  HANDLE module_ = nullptr;
  DHPDEV dhpdev_ = nullptr;
  std::shared_ptr<winsim::gdi::FontObject> font_;
};

TEST_F(DeviceFonts, QueryFontGivesEachFontsMetrics) {
  struct Case {
    ULONG face;
    std::u16string family;
    BYTE pitch_and_family;
  };
  // The low digit 1 is FIXED_PITCH; 0x10 is FF_ROMAN and 0x20 is FF_SWISS. Names with a leading @
  // are the Windows form for vertical writing and share their partner's value.
  const Case cases[] = {{1, u"明朝", 0x11}, {2, u"@明朝", 0x11}, {3, u"ｺﾞｼｯｸ", 0x21}, {4, u"@ｺﾞｼｯｸ", 0x21}};
  for (const Case& c : cases) {
    // The id starts at a value the query must overwrite, so the zero expected below proves that it
    // was written.
    ULONG_PTR id = 99;
    const auto* ifi = static_cast<const IFIMETRICS*>(DrvQueryFont(dhpdev_, 0, c.face, &id));
    ASSERT_NE(ifi, nullptr) << c.face;
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(Family(ifi), c.family);
    EXPECT_EQ(ifi->jWinPitchAndFamily, c.pitch_and_family);
    EXPECT_EQ(ifi->jWinCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(ifi->fwdUnitsPerEm, 1000);
    EXPECT_EQ(ifi->wcDefaultChar, 0x30FB);
    EXPECT_EQ(ifi->rclFontBox.top, 900);
    EXPECT_EQ(ifi->rclFontBox.bottom, -100);
    // The bold simulation of the FONTSIM block.
    const auto* sim = reinterpret_cast<const FONTSIM*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpFontSim);
    // The offsets chain: dpFontSim counts from the metrics, but dpBold counts from the FONTSIM
    // block itself.
    const auto* bold = reinterpret_cast<const FONTDIFF*>(reinterpret_cast<const BYTE*>(sim) + sim->dpBold);
    EXPECT_EQ(bold->usWinWeight, 700);
    EXPECT_EQ(bold->fwdMaxCharInc, 1001);
  }
  // Faces are numbered from 1, so 0 and 5 are the nearest values outside the four fonts.
  for (ULONG face : {0u, 5u}) {
    SetLastError(0);
    EXPECT_EQ(DrvQueryFont(dhpdev_, 0, face, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(DeviceFonts, JapaneseFontsShareOneGlyphSet) {
  auto* first = static_cast<FD_GLYPHSET*>(DrvQueryFontTree(dhpdev_, 0, 1, QFT_GLYPHSET, nullptr));
  ASSERT_NE(first, nullptr);
  // Comparing addresses, not contents, shows that the faces hand out the very same set.
  EXPECT_EQ(DrvQueryFontTree(dhpdev_, 0, 2, QFT_GLYPHSET, nullptr), first);
  EXPECT_EQ(DrvQueryFontTree(dhpdev_, 0, 4, QFT_GLYPHSET, nullptr), first);
  EXPECT_GT(first->cGlyphsSupported, 7000u);
  // A of ASCII is its own byte, the hiragana a its Shift-JIS pair.
  auto handle = [&](WCHAR c) -> HGLYPH {
    for (ULONG r = 0; r < first->cRuns; ++r) {
      const WCRUN& run = first->awcrun[r];
      if (c >= run.wcLow && c < run.wcLow + run.cGlyphs) return run.phg[c - run.wcLow];
    }
    return HGLYPH_INVALID;
  };
  EXPECT_EQ(handle(u'A'), 0x41u);
  EXPECT_EQ(handle(u'あ'), 0x82A0u);
  EXPECT_EQ(handle(u'ｱ'), 0xB1u);
  const auto* pairs = static_cast<const FD_KERNINGPAIR*>(DrvQueryFontTree(dhpdev_, 0, 1, QFT_KERNPAIRS, nullptr));
  ASSERT_NE(pairs, nullptr);
  // A kerning array ends with a zeroed pair, so a zero in the first one means an empty list, which
  // is different from the null of a refused query.
  EXPECT_EQ(pairs[0].wcFirst, 0);
  EXPECT_EQ(DrvQueryFontTree(dhpdev_, 0, 1, 7, nullptr), nullptr);
}

TEST_F(DeviceFonts, AdvanceWidthsAreHalfAndFullCells) {
  FONTOBJ* font = Font(1, 100);
  // Two single-byte codes and three two-byte ones. The width does not follow from the code's
  // length: 0x8540 and 0x8640 have two bytes and still take half a cell.
  HGLYPH glyphs[] = {0x41, 0x889F, 0x8540, 0x8640, 0xB1};
  USHORT widths[5] = {};
  ASSERT_EQ(DrvQueryAdvanceWidths(dhpdev_, font, QAW_GETWIDTHS, glyphs, widths, 5), TRUE);
  // Widths are in sixteenths of a pixel: a full cell is 100 pixels, so 100 * 16 = 1600, and a half
  // cell is 800.
  EXPECT_EQ(widths[0], 800);
  EXPECT_EQ(widths[1], 1600);
  EXPECT_EQ(widths[2], 800);
  EXPECT_EQ(widths[3], 800);
  EXPECT_EQ(widths[4], 800);
  EXPECT_EQ(DrvQueryAdvanceWidths(dhpdev_, font, QAW_GETWIDTHS, glyphs, widths, 0), TRUE);
  EXPECT_EQ(DrvQueryAdvanceWidths(dhpdev_, font, 2, glyphs, widths, 5), FALSE);
  font->iFace = 5;
  EXPECT_EQ(DrvQueryAdvanceWidths(dhpdev_, font, QAW_GETWIDTHS, glyphs, widths, 5), FALSE);
}

TEST_F(DeviceFonts, FontDataGivesGlyphAdvancesAndExtents) {
  FONTOBJ* font = Font(3, 100);
  // With no buffer the call only reports the bytes it needs; the same 124 comes back when the
  // metrics are really filled, and a room of 100 is refused with -1.
  EXPECT_EQ(DrvQueryFontData(dhpdev_, font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
  FD_DEVICEMETRICS metrics{};
  ASSERT_EQ(DrvQueryFontData(dhpdev_, font, QFD_MAXEXTENTS, 0, nullptr, &metrics, sizeof metrics), 124);
  EXPECT_EQ(metrics.cxMax, 100u);
  // The ascender is 900 units, or 90 pixels at this scale, again in sixteenths. The descender is
  // given as a positive depth here, while a glyph's fxInkBottom below is a signed position and so
  // is negative.
  EXPECT_EQ(metrics.fxMaxAscender, 90 * 16);
  EXPECT_EQ(metrics.fxMaxDescender, 10 * 16);
  EXPECT_FLOAT_EQ(metrics.pteBase.x, 1.0f);
  EXPECT_EQ(DrvQueryFontData(dhpdev_, font, QFD_MAXEXTENTS, 0, nullptr, &metrics, 100), -1);
  GLYPHDATA data{};
  // A glyph query returns 0 as its success value, even with nowhere to put the data; failure is
  // -1.
  EXPECT_EQ(DrvQueryFontData(dhpdev_, font, QFD_GLYPHANDBITMAP, 0x889F, nullptr, nullptr, 0), 0);
  ASSERT_EQ(DrvQueryFontData(dhpdev_, font, QFD_GLYPHANDBITMAP, 0x889F, &data, nullptr, 0), 0);
  EXPECT_EQ(data.hg, 0x889Fu);
  EXPECT_EQ(data.fxD, 1600);
  EXPECT_EQ(data.fxAB, 1600);
  EXPECT_EQ(data.fxInkTop, 90 * 16);
  EXPECT_EQ(data.fxInkBottom, -10 * 16);
  // The upper 32 bits of the 64-bit advance hold the same sixteenths as fxD.
  EXPECT_EQ(data.ptqD.x.QuadPart >> 32, 1600);
  EXPECT_EQ(DrvQueryFontData(dhpdev_, font, 2, 0, &data, nullptr, 0), -1);
  font->iFace = 0;
  EXPECT_EQ(DrvQueryFontData(dhpdev_, font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), -1);
}

TEST_F(DeviceFonts, WithoutTheTableEveryQueryFails) {
  DevFontTableFree(pdev_, pdev_->device_fonts);
  // Clearing the pointer matters: TearDown passes it to DevFontTableFree again and would otherwise
  // release the same table twice.
  pdev_->device_fonts = nullptr;
  FONTOBJ* font = Font(1, 100);
  HGLYPH glyph = 0x41;
  USHORT width = 0;
  EXPECT_EQ(DrvQueryFont(dhpdev_, 0, 1, nullptr), nullptr);
  EXPECT_EQ(DrvQueryFontTree(dhpdev_, 0, 1, QFT_GLYPHSET, nullptr), nullptr);
  EXPECT_EQ(DrvQueryFontData(dhpdev_, font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), -1);
  EXPECT_EQ(DrvQueryAdvanceWidths(dhpdev_, font, QAW_GETWIDTHS, &glyph, &width, 1), FALSE);
}

TEST_F(DeviceFonts, AMissingResourceLeavesNoTable) {
  // A nonzero start shows that a failed load sets the count to zero itself.
  std::uint32_t count = 7;
  // A module without the font resources: the library of the machine's settings core.
  HANDLE other = Load("zemaui.dll", u"zemaui.dll");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(DevFontTableLoad(pdev_, other, &count), nullptr);
  EXPECT_EQ(count, 0u);
  EngFreeModule(other);
  // A refused allocation, at any of the table's five, leaves none either.
  for (int skip = 0; skip < 5; ++skip) {
    // One failure after `skip` successful calls: 0 refuses the first allocation and 4 the fifth,
    // so each partly built table is tried in turn.
    winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, skip);
    EXPECT_EQ(DevFontTableLoad(pdev_, module_, &count), nullptr) << skip;
    winsim::testing::ClearFaults();
  }
}

}  // namespace
}  // namespace zema::gr
