// Text calls on a vector-mode device instance: fonts of the machine realised by winsim, strings
// laid out along their advances, and the text records the calls wrote, read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../draw/draw_fixture.h"
#include "ddi/text.h"
#include "entry/gr_entries.h"
#include "gdi/font_object.h"
#include "text/glyph_cache.h"

namespace zema::gr::testing {

class TextTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    pdev_->os_version.dwMajorVersion = 10;
    fore_.iSolidColor = 0;
  }

  // The machine's font of that family at `em` pixels, turned by `tenths` of a degree.
  std::shared_ptr<winsim::gdi::FontObject> Font(const std::u16string& family, LONG em, LONG tenths = 0,
                                                BYTE charset = ANSI_CHARSET) {
    LOGFONTW lf{};
    lf.lfHeight = -em;
    lf.lfEscapement = tenths;
    lf.lfCharSet = charset;
    for (size_t i = 0; i < family.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = family[i];
    auto font = winsim::gdi::RealizeFont(lf, 600);
    fonts_.push_back(font);
    return font;
  }

  // The string along its font's advances from (x, y) on the baseline.
  STROBJ* String(winsim::gdi::FontObject& font, const std::u16string& text, LONG x, LONG y) {
    auto s = std::make_unique<winsim::ddi::StringObject>();
    s->text = text;
    double pen = 0;
    LONG width = 0;
    for (char16_t c : text) {
      const HGLYPH hg = winsim::gdi::GlyphOf(font, c);
      const LONG px = x + static_cast<LONG>(pen * font.cos_angle), py = y - static_cast<LONG>(pen * font.sin_angle);
      s->glyphs.push_back(GLYPHPOS{hg, nullptr, POINTL{px, py}});
      pen += winsim::gdi::GlyphAdvance(font, hg);
      width = static_cast<LONG>(pen);
    }
    const bool turned = font.sin_angle != 0;
    s->so.cGlyphs = static_cast<ULONG>(text.size());
    s->so.flAccel = (turned ? 0 : SO_HORIZONTAL) | SO_FLAG_DEFAULT_PLACEMENT;
    s->so.rclBkGround = RECTL{x, y - font.ascent, x + width, y + font.descent};
    s->so.pgp = s->glyphs.data();
    s->so.pwszOrg = s->text.data();
    strings_.push_back(std::move(s));
    return &strings_.back()->so;
  }

  BOOL Draw(STROBJ* string, winsim::gdi::FontObject& font, RECTL* extra = nullptr) {
    return DrvTextOut(&device_, string, &font.fo, nullptr, extra, nullptr, &fore_, nullptr, nullptr, 0x0D0D);
  }

  // What DrvSendPage and DrvStartPage do for text between two pages.
  void NextPage() {
    GlyphCacheFlush(pdev_);
    pdev_->state_cache = StateCache{};
  }

  // The text records among the records, state records left out.
  static std::vector<zema::stream::StreamRecord> TextRecords(const std::vector<zema::stream::StreamRecord>& all) {
    std::vector<zema::stream::StreamRecord> text;
    for (const auto& r : all)
      if (r.op >= 0x50 && r.op <= 0x57) text.push_back(r);
    return text;
  }
  std::vector<zema::stream::StreamRecord> TextFlushed() { return TextRecords(Flushed()); }

  static int Count(const std::vector<zema::stream::StreamRecord>& records, std::uint8_t op, int byte1 = -1) {
    int n = 0;
    for (const auto& r : records) n += r.op == op && (byte1 < 0 || r.bytes[1] == byte1);
    return n;
  }

  static std::uint16_t U16(const zema::stream::StreamRecord& r, std::size_t at) {
    return static_cast<std::uint16_t>(r.bytes[at] | r.bytes[at + 1] << 8);
  }

  BRUSHOBJ fore_{};
  std::vector<std::shared_ptr<winsim::gdi::FontObject>> fonts_;
  std::vector<std::unique_ptr<winsim::ddi::StringObject>> strings_;
};

}  // namespace zema::gr::testing
