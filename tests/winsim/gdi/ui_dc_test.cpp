// Device contexts of the user interface: memory DCs with compatible bitmaps, window DCs over a
// window's pixels, the system colour brushes, and DrawTextW's formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

// A memory DC with a white 240 x 80 screen-compatible bitmap and a 13-pixel font selected.
class MemoryDc : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc_, nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, 1, 1);  // a memory DC's own bitmap is monochrome
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bitmap_, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(bitmap_);
    HDC screen = GetDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(screen, 240, 80);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(GetObjectW(bitmap_, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 240);
    EXPECT_EQ(info.bmBitsPixel, 32);
    old_bitmap_ = SelectObject(dc_, bitmap_);
    ASSERT_NE(old_bitmap_, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -13;
    std::u16string(u"DejaVu Sans").copy(lf.lfFaceName, LF_FACESIZE - 1);
    font_ = CreateFontIndirectW(&lf);
    old_font_ = SelectObject(dc_, font_);
    Clear();
  }
  void TearDown() override {
    SelectObject(dc_, old_font_);
    SelectObject(dc_, old_bitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  void Clear() {
    RECT all{0, 0, 240, 80};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  LONG Width(const std::u16string& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  LONG LineHeight() {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    return tm.tmHeight;
  }
  // The box around every pixel that is not white.
  RECT Inked() {
    RECT box{240, 80, -1, -1};
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 240; ++x)
        if (GetPixel(dc_, x, y) != RGB(255, 255, 255)) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr, old_font_ = nullptr;
  winsim::testing::TestMachine machine_;
};

TEST_F(MemoryDc, BitmapsAndBrushesBehaveAsGdiObjects) {
  // The selected bitmap cannot be deleted, or selected into a second DC.
  EXPECT_FALSE(DeleteObject(bitmap_));
  HDC other = CreateCompatibleDC(dc_);
  EXPECT_EQ(SelectObject(other, bitmap_), nullptr);
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_BITMAP), bitmap_);

  // A system colour brush, given as itself or as its index plus one, fills with its colour and
  // survives DeleteObject.
  RECT left{0, 0, 10, 10}, right{10, 0, 20, 10};
  HBRUSH face = GetSysColorBrush(COLOR_3DFACE);
  EXPECT_TRUE(DeleteObject(face));
  EXPECT_TRUE(FillRect(dc_, &left, face));
  EXPECT_TRUE(FillRect(dc_, &right, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_HIGHLIGHT + 1))));
  EXPECT_EQ(GetPixel(dc_, 5, 5), GetSysColor(COLOR_3DFACE));
  EXPECT_EQ(GetPixel(dc_, 15, 5), GetSysColor(COLOR_HIGHLIGHT));
  LOGBRUSH logical{};
  ASSERT_EQ(GetObjectW(face, sizeof logical, &logical), static_cast<int>(sizeof logical));
  EXPECT_EQ(logical.lbColor, GetSysColor(COLOR_3DFACE));

  // Pixels travel between memory DCs with BitBlt and StretchBlt.
  HBITMAP copy = CreateCompatibleBitmap(dc_, 40, 20);
  SelectObject(other, copy);
  ASSERT_TRUE(BitBlt(other, 0, 0, 20, 10, dc_, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(other, 12, 3), GetSysColor(COLOR_HIGHLIGHT));
  ASSERT_TRUE(StretchBlt(other, 0, 10, 40, 10, dc_, 0, 0, 20, 10, SRCCOPY));
  EXPECT_EQ(GetPixel(other, 25, 15), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(other, 40, 15), CLR_INVALID) << "outside the bitmap";
  DeleteDC(other);
  EXPECT_TRUE(DeleteObject(copy)) << "a DC's bitmap is free again once the DC is gone";

  // FrameRect draws only the outline; DrawFocusRect twice leaves nothing.
  Clear();
  RECT box{30, 30, 40, 40};
  FrameRect(dc_, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(dc_, 30, 35), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc_, 35, 35), RGB(255, 255, 255));
  Clear();
  DrawFocusRect(dc_, &box);
  EXPECT_EQ(GetPixel(dc_, 30, 30), RGB(0, 0, 0));
  DrawFocusRect(dc_, &box);
  EXPECT_EQ(Inked().right, -1);
}

TEST_F(MemoryDc, FontsAnswerTheirLogicalFontAndMetrics) {
  LOGFONTW back{};
  ASSERT_EQ(GetObjectW(font_, sizeof back, &back), static_cast<int>(sizeof(LOGFONTW)));
  EXPECT_EQ(back.lfHeight, -13);
  EXPECT_EQ(std::u16string(back.lfFaceName), u"DejaVu Sans");
  EXPECT_EQ(GetObjectW(font_, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(dc_, &tm));
  EXPECT_GE(tm.tmHeight, 13);
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_GT(Width(u"WWW"), Width(u"iii"));
}

// The machine's families once each, or the faces of one family; the callback's 0 stops the walk.
TEST_F(MemoryDc, FontFamiliesAndFacesAreEnumerated) {
  struct Seen {
    std::vector<std::u16string> names;
    std::vector<DWORD> types;
    std::vector<LONG> weights;
    int stop_after = 100;
  };
  auto collect = [](const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM param) -> int {
    auto* seen = reinterpret_cast<Seen*>(param);
    const auto* full = reinterpret_cast<const ENUMLOGFONTW*>(lf);
    seen->names.push_back(full->elfLogFont.lfFaceName);
    seen->types.push_back(type);
    seen->weights.push_back(tm->tmWeight);
    return static_cast<int>(seen->names.size()) < seen->stop_after ? 1 : 0;
  };
  Seen families;
  EXPECT_EQ(EnumFontFamiliesW(dc_, nullptr, collect, reinterpret_cast<LPARAM>(&families)), 1);
  EXPECT_EQ(families.names, (std::vector<std::u16string>{u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif", u"IPAGothic"}));
  EXPECT_EQ(families.types, std::vector<DWORD>(4, TRUETYPE_FONTTYPE));
  Seen faces;
  EXPECT_EQ(EnumFontFamiliesW(dc_, u"dejavu sans", collect, reinterpret_cast<LPARAM>(&faces)), 1);
  EXPECT_EQ(faces.names.size(), 3u);  // book, bold and oblique
  EXPECT_EQ(*std::max_element(faces.weights.begin(), faces.weights.end()), FW_BOLD);
  Seen first;
  first.stop_after = 1;
  EXPECT_EQ(EnumFontFamiliesW(dc_, nullptr, collect, reinterpret_cast<LPARAM>(&first)), 0);
  EXPECT_EQ(first.names.size(), 1u);
  Seen none;
  EXPECT_EQ(EnumFontFamiliesW(dc_, u"No Such Font", collect, reinterpret_cast<LPARAM>(&none)), 1);
  EXPECT_TRUE(none.names.empty());
  // The desktop window's DC is the screen's, with the same families.
  HDC desktop = GetDC(GetDesktopWindow());
  ASSERT_NE(desktop, nullptr);
  Seen screen;
  EXPECT_EQ(EnumFontFamiliesW(desktop, nullptr, collect, reinterpret_cast<LPARAM>(&screen)), 1);
  EXPECT_EQ(screen.names, families.names);
  EXPECT_EQ(ReleaseDC(GetDesktopWindow(), desktop), 1);
}

// A, B and C add up to the advance the text is measured with, a space's too.
TEST_F(MemoryDc, AbcWidthsAddUpToTheAdvance) {
  ABC abc[3] = {};
  ASSERT_TRUE(GetCharABCWidthsW(dc_, u'W', u'Y', abc));
  for (int i = 0; i < 3; ++i) {
    const std::u16string one(1, static_cast<char16_t>(u'W' + i));
    EXPECT_EQ(abc[i].abcA + static_cast<int>(abc[i].abcB) + abc[i].abcC, Width(one)) << i;
    EXPECT_GT(abc[i].abcB, 0u);
  }
  ABC space{};
  ASSERT_TRUE(GetCharABCWidthsW(dc_, u' ', u' ', &space));
  EXPECT_EQ(space.abcA + static_cast<int>(space.abcB) + space.abcC, Width(u" "));
  EXPECT_FALSE(GetCharABCWidthsW(dc_, u'Z', u'A', abc));
  EXPECT_FALSE(GetCharABCWidthsW(dc_, u'A', u'A', nullptr));
}

// An escapement turns the line: a word at 90 degrees stands taller than it is wide and goes up
// from its start.
TEST_F(MemoryDc, TextTurnsByItsEscapement) {
  LOGFONTW lf{};
  lf.lfHeight = -13;
  lf.lfEscapement = 900;
  std::u16string(u"DejaVu Sans").copy(lf.lfFaceName, LF_FACESIZE - 1);
  HFONT turned = CreateFontIndirectW(&lf);
  SelectObject(dc_, turned);
  SetTextAlign(dc_, TA_BASELINE);
  ASSERT_TRUE(TextOutW(dc_, 100, 70, u"Wide word", 9));
  const RECT box = Inked();
  SelectObject(dc_, font_);
  DeleteObject(turned);
  EXPECT_GT(box.bottom - box.top, 2 * (box.right - box.left));
  EXPECT_LE(box.bottom, 71);
  EXPECT_LE(box.right, 101);
}

// What DT_CALCRECT answers: the lines the text takes and the width of the widest.
TEST_F(MemoryDc, DrawTextMeasuresLinesAsItsFormatSays) {
  const LONG h = LineHeight();
  struct Case {
    const char* name;
    std::u16string text;
    UINT format;
    std::u16string box_text;  // the box is as wide as this text (0: 200 pixels)
    int lines;
    std::u16string widest;    // the widest line as shown
  } cases[] = {
      {"one line", u"Paper size", DT_SINGLELINE, u"", 1, u"Paper size"},
      {"prefix is hidden", u"&Paper", DT_SINGLELINE, u"", 1, u"Paper"},
      {"double ampersand is one", u"A && B", DT_SINGLELINE, u"", 1, u"A & B"},
      {"no prefix shows it", u"&Paper", DT_SINGLELINE | DT_NOPREFIX, u"", 1, u"&Paper"},
      {"line breaks", u"one\r\ntwo\nthree", 0, u"", 3, u"three"},
      {"single line ignores breaks", u"one\ntwo", DT_SINGLELINE, u"", 1, u"one\ntwo"},
      {"words wrap", u"one two three", DT_WORDBREAK, u"one two", 2, u"one two"},
      {"long word stays whole", u"a extraordinarily b", DT_WORDBREAK, u"a extra", 3, u"extraordinarily"},
      {"no wrap without word break", u"one two three", 0, u"one", 1, u"one two three"},
  };
  for (const Case& c : cases) {
    const LONG width = c.box_text.empty() ? 200 : Width(c.box_text) + 1;
    RECT r{10, 5, 10 + width, 6};
    const int height = DrawTextW(dc_, c.text.c_str(), -1, &r, c.format | DT_CALCRECT);
    EXPECT_EQ(height, c.lines * h) << c.name;
    EXPECT_EQ(r.bottom - r.top, c.lines * h) << c.name;
    // Wrapped text keeps the box width unless a line needs more; anything else takes its own.
    const LONG expected = (c.format & DT_WORDBREAK) ? std::max(width, Width(c.widest)) : Width(c.widest);
    EXPECT_EQ(r.right - r.left, expected) << c.name;
  }
  RECT empty{0, 0, 50, 50};
  EXPECT_EQ(DrawTextW(dc_, u"", 0, &empty, DT_CALCRECT), 0);
  EXPECT_EQ(DrawTextW(dc_, nullptr, 3, &empty, 0), 0);
}

// A line too long for its box ends in "...", cut as the ellipsis kind says; DT_MODIFYSTRING
// hands the shortened text back.
TEST_F(MemoryDc, EllipsesShortenWhatDoesNotFit) {
  struct Case {
    const char* name;
    std::u16string text;
    UINT format;
    std::u16string fits;  // the box is as wide as this text
    std::u16string shown;
  } cases[] = {
      {"end", u"Letter Extra Wide", DT_END_ELLIPSIS, u"Letter Ex...", u"Letter Ex..."},
      {"word", u"Letter Extra Wide", DT_WORD_ELLIPSIS, u"Letter Ex...", u"Letter..."},
      {"path keeps the file name", u"C:\\Users\\Someone\\Settings\\file.ini", DT_PATH_ELLIPSIS, u"C:\\Us...\\file.ini",
       u"C:\\Us...\\file.ini"},
      {"fits as it is", u"Letter", DT_END_ELLIPSIS, u"Letter", u"Letter"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[64] = {};
    c.text.copy(buffer, 60);
    RECT r{0, 0, Width(c.fits) + 1, 20};
    DrawTextW(dc_, buffer, -1, &r, c.format | DT_SINGLELINE | DT_MODIFYSTRING | DT_NOPREFIX);
    EXPECT_EQ(std::u16string(buffer), c.shown) << c.name;
    EXPECT_LE(Width(buffer), r.right) << c.name;
  }
}

// Where the ink lands: alignment across the box, vertical placement of a single line.
TEST_F(MemoryDc, DrawTextPlacesTheTextInItsBox) {
  const RECT box{20, 10, 220, 70};
  const LONG width = Width(u"Tray"), h = LineHeight();
  struct Case {
    const char* name;
    UINT format;
    int returned;
    std::function<void(const RECT&)> check;
  } cases[] = {
      {"left top", DT_SINGLELINE, static_cast<int>(h), [&](const RECT& ink) {
         EXPECT_LE(ink.left, box.left + 2);
         EXPECT_LE(ink.top, box.top + h / 2);
       }},
      {"right", DT_SINGLELINE | DT_RIGHT, static_cast<int>(h), [&](const RECT& ink) { EXPECT_GE(ink.right, box.right - 2); }},
      {"centre", DT_SINGLELINE | DT_CENTER, static_cast<int>(h), [&](const RECT& ink) {
         EXPECT_NEAR((ink.left + ink.right) / 2, (box.left + box.right) / 2, 2);
       }},
      {"bottom", DT_SINGLELINE | DT_BOTTOM, static_cast<int>(box.bottom - box.top), [&](const RECT& ink) {
         EXPECT_GE(ink.bottom, box.bottom - h / 2);
       }},
      {"middle", DT_SINGLELINE | DT_VCENTER, static_cast<int>((box.bottom - box.top - h) / 2 + h), [&](const RECT& ink) {
         EXPECT_NEAR((ink.top + ink.bottom) / 2, (box.top + box.bottom) / 2, h / 2);
       }},
  };
  for (const Case& c : cases) {
    Clear();
    RECT r = box;
    EXPECT_EQ(DrawTextW(dc_, u"Tray", -1, &r, c.format), c.returned) << c.name;
    const RECT ink = Inked();
    ASSERT_GT(ink.right, ink.left) << c.name;
    EXPECT_LE(ink.right - ink.left, width) << c.name;
    c.check(ink);
  }
  // Text is clipped to the box unless DT_NOCLIP; a prefixed letter is underlined.
  Clear();
  RECT narrow{20, 10, 26, 40};
  DrawTextW(dc_, u"Wide text", -1, &narrow, DT_SINGLELINE);
  EXPECT_LE(Inked().right, 26);
  Clear();
  RECT underlined{20, 10, 220, 40};
  DrawTextW(dc_, u"&_", -1, &underlined, DT_SINGLELINE);
  const RECT with_bar = Inked();
  Clear();
  DrawTextW(dc_, u"_", -1, &underlined, DT_SINGLELINE);
  EXPECT_EQ(Inked().bottom, with_bar.bottom) << "the underscore and the underline share a row";
}

// A rectangle taken out of the clip region is left alone by drawing; each call answers the
// type of the region that remains.
TEST_F(MemoryDc, ExcludedRectanglesAreNotDrawnOn) {
  struct Case {
    const char* what;
    std::vector<RECT> excluded;
    int type;
    std::vector<POINT> kept, drawn;
  };
  const Case cases[] = {
      {"nothing excluded", {}, SIMPLEREGION, {}, {{5, 5}, {120, 40}}},
      {"a corner: two bands remain", {{0, 0, 20, 20}}, COMPLEXREGION, {{5, 5}, {19, 19}}, {{20, 5}, {5, 20}}},
      {"a hole in the middle", {{100, 30, 140, 50}}, COMPLEXREGION, {{100, 30}, {139, 49}}, {{99, 30}, {140, 50}}},
      {"the left half: one rectangle remains", {{0, 0, 120, 80}}, SIMPLEREGION, {{0, 0}, {119, 79}}, {{120, 0}}},
      {"everything", {{0, 0, 240, 80}}, NULLREGION, {{0, 0}, {239, 79}}, {}},
      {"two rectangles", {{0, 0, 10, 10}, {200, 60, 240, 80}}, COMPLEXREGION, {{9, 9}, {230, 70}}, {{10, 10}, {199, 59}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clear();
    int type = SIMPLEREGION;
    for (const RECT& r : c.excluded) type = ExcludeClipRect(dc_, r.left, r.top, r.right, r.bottom);
    EXPECT_EQ(type, c.type);
    RECT all{0, 0, 240, 80};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectClipRgn(dc_, nullptr);
    for (const POINT& p : c.kept) EXPECT_EQ(GetPixel(dc_, p.x, p.y), RGB(255, 255, 255)) << p.x << "," << p.y;
    for (const POINT& p : c.drawn) EXPECT_EQ(GetPixel(dc_, p.x, p.y), RGB(0, 0, 0)) << p.x << "," << p.y;
  }
  EXPECT_EQ(ExcludeClipRect(nullptr, 0, 0, 1, 1), ERROR);
}

// A window DC draws into the window's own pixels, which stay for the next DC; its origin is
// the client area.
TEST(WindowDc, DrawsIntoTheWindowsPixels) {
  winsim::testing::TestMachine machine;
  HWND window = CreateWindowExW(WS_EX_CLIENTEDGE, u"STATIC", u"", WS_POPUP | WS_BORDER, 10, 10, 100, 60, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HDC dc = GetDC(window);
  RECT client;
  GetClientRect(window, &client);
  RECT clip;
  EXPECT_EQ(GetClipBox(dc, &clip), SIMPLEREGION);
  EXPECT_EQ(clip.right, client.right);
  RECT area{0, 0, 4, 4};
  FillRect(dc, &area, GetSysColorBrush(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  HDC again = GetDC(window);
  EXPECT_EQ(GetPixel(again, 2, 2), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(GetPixel(again, client.right, 2), CLR_INVALID) << "outside the client area";
  // A copy from the window DC reads its client area.
  HDC memory = CreateCompatibleDC(again);
  HBITMAP copy = CreateCompatibleBitmap(again, 4, 4);
  HGDIOBJ old = SelectObject(memory, copy);
  ASSERT_TRUE(BitBlt(memory, 0, 0, 4, 4, again, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(memory, 1, 1), GetSysColor(COLOR_HIGHLIGHT));
  SelectObject(memory, old);
  DeleteObject(copy);
  DeleteDC(memory);
  ReleaseDC(window, again);
  HDC whole = GetWindowDC(window);
  EXPECT_EQ(GetPixel(whole, 3 + 2, 3 + 2), GetSysColor(COLOR_HIGHLIGHT)) << "the client starts inside border and edge";
  ReleaseDC(window, whole);
  DestroyWindow(window);
}

}  // namespace
