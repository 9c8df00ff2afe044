// DrvTextOut on a vector page: which text method a device instance's settings choose and the
// records each sends, the font record once per font and page, the fall-backs of the character
// path, EUDC names, the underline rectangles, the calls that are refused, and TrueType faces
// printed in the device fonts the substitution table pairs them with.
#include <gtest/gtest.h>

#include <cstring>

#include "model/model_lookup.h"
#include "text/font_desc.h"
#include "text_fixture.h"

namespace zema::gr {
namespace {

using testing::TextTest;
using zema::stream::StreamRecord;

class TextOut : public TextTest {
 protected:
  // Method A with characters: font record 0x50 and one string record.
  void Substitute() {
    pdev_->hidden2_func25 = 1;
    pdev_->text_bitmap = 0;
  }
};

TEST_F(TextOut, SettingsChooseTheMethodAndItsRecords) {
  struct Case {
    const char* what;
    std::uint32_t hidden2_func25, print_method, text_bitmap;
    std::string ops;
  };
  const Case cases[] = {
      {"download: font, new glyphs, one glyph list", 0, 0, 0, "56 53 53 53 55 "},
      {"outlines: font by name, one character with its path each", 0, 5, 0, "50 51 51 51 "},
      {"substitute with characters: font by name, one string", 1, 0, 0, "50 52 "},
      {"substitute with text bitmaps: bitmap font, glyph loads, one glyph list", 1, 0, 1, "56 54 54 54 55 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pdev_->hidden2_func25 = c.hidden2_func25;
    pdev_->print_method = c.print_method;
    pdev_->text_bitmap = c.text_bitmap;
    NextPage();
    auto font = Font(u"DejaVu Sans", 50);
    ASSERT_EQ(Draw(String(*font, u"Zem", 100, 200), *font), TRUE);
    const auto records = TextFlushed();
    EXPECT_EQ(Ops(records), c.ops);
    for (const auto& r : records) EXPECT_EQ(r.bytes.size() % 4, 0u);
  }
}

TEST_F(TextOut, TheStringRecordCarriesTheCharactersAndTheirAdvances) {
  Substitute();
  auto font = Font(u"DejaVu Sans", 40);
  STROBJ* s = String(*font, u"Hi!", 300, 500);
  ASSERT_EQ(Draw(s, *font), TRUE);
  const auto records = TextFlushed();
  ASSERT_EQ(Ops(records), "50 52 ");
  const StreamRecord& name = records[0];
  EXPECT_STREQ(reinterpret_cast<const char*>(name.bytes.data() + 24), "DejaVu Sans");
  EXPECT_EQ(U16(name, 4) & 0x2208, 0x0008);  // characters: neither outline nor download flags
  const StreamRecord& text = records[1];
  EXPECT_EQ(text.bytes[2], 0x80);
  EXPECT_EQ(U16(text, 32), 3);
  EXPECT_EQ(text.I32(24), 300);
  EXPECT_NEAR(text.I32(28), 500 - font->ascent, 1);  // the ascent rounded, not raised
  const std::int16_t first_advance = static_cast<std::int16_t>(U16(text, 36));
  EXPECT_EQ(first_advance, s->pgp[1].ptl.x - s->pgp[0].ptl.x);
  EXPECT_EQ(U16(text, 40), 0);  // the last advance
  EXPECT_EQ(U16(text, 42), u'H');
  EXPECT_EQ(U16(text, 46), u'!');
}

TEST_F(TextOut, CharacterPathFallsBackToOneRecordACharacter) {
  Substitute();
  auto straight = Font(u"DejaVu Sans", 40);
  auto turned = Font(u"DejaVu Sans", 40, 900);
  struct Case {
    const char* what;
    winsim::gdi::FontObject* font;
    LONG spread;  // pixels between the characters, 0 for the font's own advances
    std::string ops;
  };
  const Case cases[] = {
      {"turned by 90 degrees", turned.get(), 0, "50 51 51 51 "},
      {"characters 70,000 pixels apart", straight.get(), 70000, "50 51 51 51 "},
      {"characters 40,000 pixels apart do not fit a signed advance", straight.get(), 40000, "51 51 51 "},
      {"characters 30,000 pixels apart", straight.get(), 30000, "52 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    STROBJ* s = String(*c.font, u"abc", 100, 400);
    if (c.spread) {
      s->flAccel &= ~SO_FLAG_DEFAULT_PLACEMENT;
      for (ULONG i = 0; i < 3; ++i) s->pgp[i].ptl.x = 100 + static_cast<LONG>(i) * c.spread;
    }
    ASSERT_EQ(Draw(s, *c.font), TRUE);
    const auto records = TextFlushed();
    EXPECT_EQ(Ops(records), c.ops);
    if (c.font == turned.get()) {
      // The cell starts one ascent to the left of the baseline point of text turned upwards.
      EXPECT_NEAR(records[1].I32(24), s->pgp[0].ptl.x - c.font->ascent, 1);
      EXPECT_EQ(records[1].I32(28), s->pgp[0].ptl.y);
      EXPECT_EQ(static_cast<std::int16_t>(U16(records[0], 8)), 90);
    }
  }
}

TEST_F(TextOut, TheFontRecordGoesOncePerFontAndPage) {
  Substitute();
  auto font = Font(u"DejaVu Sans", 40);
  auto other = Font(u"DejaVu Serif", 40);
  ASSERT_EQ(Draw(String(*font, u"one", 10, 100), *font), TRUE);
  ASSERT_EQ(Draw(String(*font, u"two", 10, 200), *font), TRUE);
  EXPECT_EQ(Ops(TextFlushed()), "50 52 52 ");
  ASSERT_EQ(Draw(String(*other, u"three", 10, 300), *other), TRUE);
  ASSERT_EQ(Draw(String(*font, u"four", 10, 400), *font), TRUE);
  EXPECT_EQ(Ops(TextFlushed()), "50 52 50 52 ");
  NextPage();
  ASSERT_EQ(Draw(String(*font, u"five", 10, 100), *font), TRUE);
  EXPECT_EQ(Ops(TextFlushed()), "50 52 ");
}

TEST_F(TextOut, DownloadSendsEachGlyphOncePerPage) {
  auto font = Font(u"DejaVu Sans", 60);
  ASSERT_EQ(Draw(String(*font, u"noon", 10, 100), *font), TRUE);
  auto first = TextFlushed();
  // n and o once each, then the positions of all four.
  EXPECT_EQ(Ops(first), "56 53 53 55 ");
  EXPECT_EQ(first[1].bytes[1], 'T');
  EXPECT_EQ(U16(first[3], 32), 4);
  ASSERT_EQ(Draw(String(*font, u"noon", 10, 200), *font), TRUE);
  EXPECT_EQ(Ops(TextFlushed()), "55 ");
  NextPage();
  ASSERT_EQ(Draw(String(*font, u"noon", 10, 100), *font), TRUE);
  EXPECT_EQ(Ops(TextFlushed()), "56 53 53 55 ");
}

TEST_F(TextOut, ATextHeavyPageSendsEachBitmapOnce) {
  auto body = Font(u"DejaVu Sans", 30);
  auto heading = Font(u"DejaVu Sans", 60);
  const std::u16string lines[] = {u"the quick brown fox", u"jumps over the lazy dog", u"the end of the page"};
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(Draw(String(*body, lines[i], 10, 100 + 40 * (3 * pass + i)), *body), TRUE);
      ASSERT_EQ(Draw(String(*heading, lines[i], 10, 600 + 80 * i), *heading), TRUE);
    }
  const auto records = TextFlushed();
  std::u16string all = lines[0] + lines[1] + lines[2];
  std::sort(all.begin(), all.end());
  const auto distinct = static_cast<int>(std::unique(all.begin(), all.end()) - all.begin());
  // Each distinct character once per font realisation and one glyph list per call; the font record
  // names the font again at every change between the two.
  EXPECT_EQ(Count(records, 0x53, 'T'), 2 * distinct);
  EXPECT_EQ(Count(records, 0x53), 2 * distinct);
  EXPECT_EQ(Count(records, 0x55), 18);
  EXPECT_EQ(Count(records, 0x56), 18);
}

TEST_F(TextOut, TurnedDownloadSendsGlyphsThenReferences) {
  auto font = Font(u"DejaVu Sans", 50, 450);
  ASSERT_EQ(Draw(String(*font, u"aab", 300, 300), *font), TRUE);
  const auto records = TextFlushed();
  ASSERT_EQ(Ops(records), "56 53 53 53 ");
  EXPECT_EQ(U16(records[0], 8), 45);
  std::vector<std::uint8_t> flags;
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(records[i].bytes[1], 'S');
    flags.push_back(records[i].bytes[2]);
  }
  // a in full, a by reference, and b in full with the reference flag kept for the rest of the call.
  EXPECT_EQ(flags, (std::vector<std::uint8_t>{0x09, 0x48, 0x49}));
  EXPECT_EQ(records[2].U32(32), 0u);  // no bitmap in the reference
}

TEST_F(TextOut, ScaledPagesAddOutlinesToDownloadedGlyphs) {
  pdev_->scale_or_nup = 1;
  auto font = Font(u"DejaVu Sans", 50);
  ASSERT_EQ(Draw(String(*font, u"ok", 10, 100), *font), TRUE);
  const auto records = TextFlushed();
  ASSERT_EQ(Ops(records), "56 53 53 55 ");
  EXPECT_EQ(U16(records[0], 4) & 0x4200, 0x4200);
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(records[i].bytes[2] & 0x03, 0x03);
    EXPECT_EQ(records[i].U32(64), 3u);        // the outline box block
    EXPECT_GT(records[i].U32(68), 0u);        // and its encoded outline
    EXPECT_GT(records[i].U32(32), 64u + 24);  // the bitmap behind both
  }
}

TEST_F(TextOut, EmbeddingAndNamesChooseOutlines) {
  Substitute();
  struct Case {
    const char* what;
    USHORT fs_type;
    std::u16string family;
    DWORD windows;
    std::string ops;
  };
  const Case cases[] = {
      {"installable font", 0, u"", 10, "50 52 "},
      {"print-and-preview embedding", 0x4, u"", 10, "50 51 51 "},
      {"editable embedding before Windows 6", 0x8, u"", 5, "50 51 51 "},
      {"editable embedding from Windows 6 on", 0x8, u"", 10, "50 52 "},
      {"a family of underscores from Windows 6 on", 0, u"___", 10, "50 51 51 "},
      {"a family of underscores before Windows 6", 0, u"___", 5, "50 52 "},
      {"a family of digits", 0, u"1234", 10, "50 51 51 "},
      {"a temporary font", 0, u"x.tmp", 5, "50 51 51 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextPage();
    auto font = Font(u"DejaVu Sans", 40);
    auto* ifi = reinterpret_cast<IFIMETRICS*>(font->ifi.data());
    ifi->fsType = c.fs_type;
    if (!c.family.empty()) {
      // The family name put behind the metrics' own names.
      const PTRDIFF at = static_cast<PTRDIFF>(font->ifi.size());
      const auto* bytes = reinterpret_cast<const BYTE*>(c.family.c_str());
      font->ifi.insert(font->ifi.end(), bytes, bytes + (c.family.size() + 1) * 2);
      ifi = reinterpret_cast<IFIMETRICS*>(font->ifi.data());
      ifi->dpwszFamilyName = at;
      ifi->cjThis = static_cast<ULONG>(font->ifi.size());
    }
    pdev_->os_version.dwMajorVersion = c.windows;
    ASSERT_EQ(Draw(String(*font, u"ab", 10, 100), *font), TRUE);
    EXPECT_EQ(Ops(TextFlushed()), c.ops);
  }
}

TEST_F(TextOut, PrivateUseCharactersGoAsOutlinesUnderTheFontsOwnName) {
  Substitute();
  pdev_->hidden_func15 = 1;
  auto font = Font(u"DejaVu Sans", 40);
  ASSERT_EQ(Draw(String(*font, u"a\uE000", 10, 100), *font), TRUE);
  auto records = TextFlushed();
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0].op, 0x50);
  char expected[64];
  std::snprintf(expected, sizeof expected, "DejaVu Sans_%x", font->fo.iUniq);
  EXPECT_STREQ(reinterpret_cast<const char*>(records[0].bytes.data() + 24), expected);
  EXPECT_EQ(U16(records[0], 4) & 0x2200, 0x2200);
  // The next call names its font again.
  ASSERT_EQ(Draw(String(*font, u"b", 10, 200), *font), TRUE);
  EXPECT_EQ(Ops(TextFlushed()), "50 52 ");
}

TEST_F(TextOut, ExtraRectanglesAreFilledUpToTheEmptyOne) {
  Substitute();
  auto font = Font(u"DejaVu Sans", 40);
  RECTL extra[] = {{10, 110, 90, 113}, {10, 90, 90, 93}, {0, 0, 0, 0}, {5, 5, 50, 50}};
  ASSERT_EQ(Draw(String(*font, u"ab", 10, 100), *font, extra), TRUE);
  const std::string ops = Ops(Flushed());
  EXPECT_EQ(ops.substr(ops.size() - 9), "52 10 10 ");
}

TEST_F(TextOut, RefusedCallsSendNothing) {
  auto font = Font(u"DejaVu Sans", 40);
  STROBJ* s = String(*font, u"ab", 10, 100);
  SetLastError(0);
  EXPECT_EQ(DrvTextOut(&device_, nullptr, &font->fo, nullptr, nullptr, nullptr, &fore_, nullptr, nullptr, 0x0D0D), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(DrvTextOut(&device_, s, nullptr, nullptr, nullptr, nullptr, &fore_, nullptr, nullptr, 0x0D0D), FALSE);
  FONTOBJ foreign{};
  EXPECT_EQ(DrvTextOut(&device_, s, &foreign, nullptr, nullptr, nullptr, &fore_, nullptr, nullptr, 0x0D0D), FALSE);
  SURFOBJ stranger{};
  EXPECT_EQ(DrvTextOut(&stranger, s, &font->fo, nullptr, nullptr, nullptr, &fore_, nullptr, nullptr, 0x0D0D), FALSE);
  EXPECT_EQ(Used(), 0u);
  // Without a foreground brush nothing can be drawn.
  EXPECT_EQ(DrvTextOut(&device_, s, &font->fo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0x0D0D), FALSE);
  EXPECT_EQ(Count(TextFlushed(), 0x52), 0);
  pdev_->hidden_func18 = 1;
  EXPECT_EQ(Draw(s, *font), TRUE);
  EXPECT_EQ(Used(), 0u);
}

TEST_F(TextOut, ARefusedCacheEntryFallsBackToGlyphsWithReferences) {
  auto font = Font(u"DejaVu Sans", 50);
  const std::uint16_t generation = pdev_->text_state;
  // The font record, the packed bitmap and the record chunk pass; the first cache entry does not.
  winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY, 1, 1);
  ASSERT_EQ(Draw(String(*font, u"xx", 10, 100), *font), TRUE);
  winsim::testing::ClearFaults();
  const auto records = TextFlushed();
  EXPECT_NE(pdev_->text_state, generation);  // the refusal flushed the cache
  EXPECT_EQ(Count(records, 0x55), 0);
  EXPECT_GE(Count(records, 0x53, 'S'), 2);
}

// With the table option a face that has a pair goes by its device font's name and characters,
// whatever method the settings choose for other faces; a face without a pair, glyph-index text
// and the other options keep the method of the settings.
TEST_F(TextOut, APairedFaceGoesInItsDeviceFont) {
  FontSubstEntry pairs[1] = {};
  std::memcpy(pairs[0].true_type, u"DejaVu Sans", sizeof(u"DejaVu Sans"));
  std::memcpy(pairs[0].device, u"Helvetica", sizeof(u"Helvetica"));
  pdev_->font_pairs = pairs;
  pdev_->font_pair_count = 1;
  const struct {
    const char* what;
    std::uint32_t table;
    const char16_t* family;
    bool glyph_indexes;
    std::string ops;
    const char* name;
  } cases[] = {
      {"paired face", 1, u"DejaVu Sans", false, "50 52 ", "Helvetica"},
      {"face without a pair", 1, u"DejaVu Serif", false, "56 53 53 53 55 ", nullptr},
      {"glyph indexes", 1, u"DejaVu Sans", true, "56 53 53 53 55 ", nullptr},
      {"another option", 0, u"DejaVu Sans", false, "56 53 53 53 55 ", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pdev_->tt_substitution = c.table;
    NextPage();
    auto font = Font(c.family, 50);
    STROBJ* s = String(*font, u"Zem", 100, 200);
    if (c.glyph_indexes) s->flAccel |= SO_GLYPHINDEX_TEXTOUT;
    ASSERT_EQ(Draw(s, *font), TRUE);
    const auto records = TextFlushed();
    EXPECT_EQ(Ops(records), c.ops);
    if (c.name && !records.empty()) {
      EXPECT_STREQ(reinterpret_cast<const char*>(records[0].bytes.data() + 24), c.name);
    }
  }
}

}  // namespace
}  // namespace zema::gr
