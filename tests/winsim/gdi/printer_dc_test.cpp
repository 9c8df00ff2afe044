// A printer DC drives the printer's rendering library: the DDI calls GDI makes, the objects it
// hands over, GDI's fallbacks through the engine, and banding.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "winsim/ddi.h"
#include "winsim/testing.h"
#include "winsim/testing_gdi.h"
#include "winsim/win32.h"

namespace {

using SetupFn = void (*)(ULONG mode, FLONG hooks, LONG width, LONG height, LONG band);
using EventsFn = const char* (*)();
using PageFn = SURFOBJ* (*)();

constexpr ULONG kVector = 0, kBanded = 1, kWholePage = 2;
constexpr FLONG kAllHooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                            HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;

class PrinterDc : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto folder = machine_.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
    std::filesystem::copy_file(ZEMA_TEST_RENDER_LIBRARY, folder / "TESTGR.DLL");
    for (const char* file : {"testui.dll", "test.dat"}) std::ofstream(folder / file) << "x";
    DRIVER_INFO_2W driver{3, const_cast<LPWSTR>(u"Proof Driver"), nullptr, const_cast<LPWSTR>(u"testgr.dll"),
                          const_cast<LPWSTR>(u"test.dat"), const_cast<LPWSTR>(u"testui.dll")};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver)));
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(u"Proof");
    info.pDriverName = const_cast<LPWSTR>(u"Proof Driver");
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(h, nullptr);
    ClosePrinter(h);
    // The test's own reference keeps the library (and what it noted) loaded between DCs.
    library_ = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\testgr.dll");
    ASSERT_NE(library_, nullptr);
    setup_ = reinterpret_cast<SetupFn>(reinterpret_cast<void (*)()>(GetProcAddress(library_, "TestRenderSetup")));
    events_ = reinterpret_cast<EventsFn>(reinterpret_cast<void (*)()>(GetProcAddress(library_, "TestRenderEvents")));
    page_ = reinterpret_cast<PageFn>(reinterpret_cast<void (*)()>(GetProcAddress(library_, "TestRenderPage")));
    winsim::testing::ClearDdiCallLog();
  }
  void TearDown() override { FreeLibrary(library_); }

  HDC Open(ULONG mode, FLONG hooks, LONG band = 64) {
    setup_(mode, hooks, 200, 300, band);
    winsim::testing::ClearDdiCallLog();
    return CreateDCW(nullptr, u"Proof", nullptr, nullptr);
  }

  std::string Events() const { return events_(); }

  std::vector<std::string> Calls() const {
    std::vector<std::string> names;
    for (const auto& call : winsim::testing::DdiCallLog()) names.push_back(call.name);
    return names;
  }

  // The page as colours, read from the library's page bitmap.
  std::vector<ULONG> PagePixels() const {
    SURFOBJ* so = page_();
    std::vector<ULONG> pixels;
    if (!so) return pixels;
    for (LONG y = 0; y < so->sizlBitmap.cy; ++y) {
      const BYTE* row = static_cast<const BYTE*>(so->pvScan0) + y * so->lDelta;
      for (LONG x = 0; x < so->sizlBitmap.cx; ++x) pixels.push_back(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
    }
    return pixels;
  }

  ULONG Pixel(LONG x, LONG y) const { return PagePixels()[static_cast<size_t>(y * 200 + x)]; }

  // Runs `draw` inside the first page of a document on a DC of each way of rendering a page (the
  // vector device hooking every call), and ends the page and the document.
  void InAPageOfEachWay(const std::function<void(ULONG mode, HDC)>& draw) {
    for (ULONG mode : {kWholePage, kBanded, kVector}) {
      HDC hdc = Open(mode, mode == kVector ? kAllHooks : 0);
      ASSERT_NE(hdc, nullptr);
      DOCINFOW doc{sizeof(DOCINFOW), u"Page", nullptr, nullptr, 0};
      ASSERT_GT(StartDocW(hdc, &doc), 0);
      ASSERT_GT(StartPage(hdc), 0);
      draw(mode, hdc);
      EXPECT_GT(EndPage(hdc), 0);
      EXPECT_GT(EndDoc(hdc), 0);
      DeleteDC(hdc);
    }
  }

  static HFONT MakeFont(const std::u16string& face, LONG height, BYTE charset = ANSI_CHARSET) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfCharSet = charset;
    face.copy(lf.lfFaceName, face.size());
    return CreateFontIndirectW(&lf);
  }

  // One page of everything the DC draws.
  static void DrawPage(HDC hdc) {
    HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 5,
                             std::array<LOGBRUSH, 1>{LOGBRUSH{BS_SOLID, RGB(0, 0, 255), 0}}.data(), 0, nullptr);
    HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 0, 0));
    HBRUSH solid = CreateSolidBrush(RGB(0, 128, 0));
    SelectObject(hdc, hatch);
    Rectangle(hdc, 10, 10, 90, 80);
    SelectObject(hdc, wide);
    MoveToEx(hdc, 20, 100, nullptr);
    LineTo(hdc, 180, 140);
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    SelectObject(hdc, solid);
    const POINT star[] = {{100, 150}, {130, 250}, {60, 190}, {140, 190}, {70, 250}};
    SetPolyFillMode(hdc, WINDING);
    Polygon(hdc, star, 5);
    Ellipse(hdc, 120, 20, 190, 90);
    const POINT curve[] = {{10, 280}, {60, 200}, {120, 300}, {190, 260}};
    PolyBezier(hdc, curve, 4);
    HRGN clip = CreateRectRgn(0, 0, 200, 120);
    HRGN hole = CreateRectRgn(40, 40, 60, 60);
    CombineRgn(clip, clip, hole, RGN_DIFF);
    SelectClipRgn(hdc, clip);
    PatBlt(hdc, 0, 30, 200, 20, PATINVERT);
    SelectClipRgn(hdc, nullptr);
    // A 2x2 picture, stretched to 40x40.
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    const BYTE bits[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};  // bottom row red, green; top blue, black
    StretchDIBits(hdc, 150, 240, 40, 40, 0, 0, 2, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY);
    // Text in a Latin and a Japanese font, one on an opaque background.
    HFONT font = MakeFont(u"DejaVu Sans", -24);
    SelectObject(hdc, font);
    SetTextColor(hdc, RGB(128, 0, 128));
    SetBkMode(hdc, TRANSPARENT);
    TextOutW(hdc, 12, 160, u"Proof", 5);
    HFONT gothic = MakeFont(u"", -20, SHIFTJIS_CHARSET);
    SelectObject(hdc, gothic);
    SetBkMode(hdc, OPAQUE);
    SetBkColor(hdc, RGB(255, 255, 0));
    TextOutW(hdc, 12, 56, u"日本語", 3);  // across the band edge at 64
    SelectObject(hdc, GetStockObject(DEVICE_DEFAULT_FONT));
    DeleteObject(font);
    DeleteObject(gothic);
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    DeleteObject(wide);
    DeleteObject(hatch);
    DeleteObject(solid);
    DeleteObject(clip);
    DeleteObject(hole);
  }

  // Prints one page; the page's pixels come back.
  std::vector<ULONG> PrintPage(ULONG mode, FLONG hooks, LONG band = 64) {
    HDC hdc = Open(mode, hooks, band);
    EXPECT_NE(hdc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Proof sheet", nullptr, nullptr, 0};
    EXPECT_GT(StartDocW(hdc, &doc), 0);
    EXPECT_GT(StartPage(hdc), 0);
    DrawPage(hdc);
    EXPECT_GT(EndPage(hdc), 0);
    auto pixels = PagePixels();
    // A picture of the page for a person to look at.
    EXPECT_TRUE(winsim::testing::SaveSurfacePng(page_(), machine_.root() / "page.png"));
    EXPECT_GT(EndDoc(hdc), 0);
    EXPECT_TRUE(DeleteDC(hdc));
    EXPECT_EQ(Events().find("BAD"), std::string::npos) << Events();
    return pixels;
  }

  winsim::testing::TestMachine machine_;
  HMODULE library_ = nullptr;
  SetupFn setup_ = nullptr;
  EventsFn events_ = nullptr;
  PageFn page_ = nullptr;
};

TEST_F(PrinterDc, LifecycleCallsTheDriverInOrder) {
  HDC hdc = Open(kVector, kAllHooks);
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 200);
  EXPECT_EQ(GetDeviceCaps(hdc, VERTRES), 300);
  EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 300);
  // The driver gives the width in micrometres (-16,933) and the height in millimetres;
  // applications get millimetres for both.
  EXPECT_EQ(GetDeviceCaps(hdc, HORZSIZE), 17);
  EXPECT_EQ(GetDeviceCaps(hdc, VERTSIZE), 25);
  EXPECT_EQ(GetDeviceCaps(hdc, PHYSICALOFFSETX), 10);
  EXPECT_EQ(GetDeviceCaps(hdc, TECHNOLOGY), DT_RASPRINTER);
  DOCINFOW doc{sizeof(DOCINFOW), u"Letter", nullptr, nullptr, 0};
  const int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(hdc), 0);
  ASSERT_GT(EndPage(hdc), 0);
  ASSERT_GT(EndDoc(hdc), 0);
  ASSERT_TRUE(DeleteDC(hdc));
  const std::vector<std::string> expected = {"DrvEnableDriver", "DrvEnablePDEV",    "DrvCompletePDEV", "DrvEnableSurface",
                                             "DrvStartDoc",     "DrvStartPage",     "DrvSendPage",     "DrvEndDoc",
                                             "DrvDisableSurface", "DrvDisablePDEV", "DrvDisableDriver"};
  EXPECT_EQ(Calls(), expected);
  EXPECT_NE(Events().find("StartDoc job=" + std::to_string(job)), std::string::npos);
}

TEST_F(PrinterDc, HookedCallsArriveWithWellFormedObjects) {
  PrintPage(kVector, kAllHooks);
  const std::string events = Events();
  for (const char* expected : {"StrokeAndFillPath", "StrokePath records=1 clip=trivial brush=solid geometric",
                               "FillPath", "RealizeBrush hatch=5 8x8", "BitBlt rop=5A5A clip=complex brush=solid",
                               "StretchBlt mode=", "brush=pattern", "TextOut DejaVu Sans glyphs=5 clip=trivial\n",
                               "TextOut IPAGothic glyphs=3 clip=trivial opaque"})
    EXPECT_NE(events.find(expected), std::string::npos) << expected << "\n" << events;
  for (const auto& call : winsim::testing::DdiCallLog()) EXPECT_NE(call.name.rfind("Eng", 0), 0u) << call.name;
}

TEST_F(PrinterDc, EveryWayOfRenderingGivesTheSamePage) {
  const auto vector = PrintPage(kVector, kAllHooks);
  ASSERT_EQ(vector.size(), 200u * 300u);
  struct Case {
    const char* name;
    ULONG mode;
    FLONG hooks;
    LONG band;
  } cases[] = {
      {"device surface, only block transfers hooked", kVector, HOOK_BITBLT | HOOK_COPYBITS, 64},
      {"banded bitmap, nothing hooked", kBanded, 0, 64},
      {"banded bitmap in bands of 7 rows", kBanded, HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT, 7},
      {"whole-page bitmap", kWholePage, 0, 0},
  };
  for (const Case& c : cases) {
    const auto pixels = PrintPage(c.mode, c.hooks, c.band);
    ASSERT_EQ(pixels.size(), vector.size()) << c.name;
    size_t differ = 0;
    for (size_t i = 0; i < pixels.size(); ++i) differ += pixels[i] != vector[i];
    EXPECT_EQ(differ, 0u) << c.name;
  }
}

TEST_F(PrinterDc, UnhookedCallsAreRenderedByTheEngine) {
  PrintPage(kVector, HOOK_BITBLT);
  const auto calls = Calls();
  auto has = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) != calls.end(); };
  EXPECT_TRUE(has("EngFillPath"));
  EXPECT_TRUE(has("EngStrokePath"));
  EXPECT_TRUE(has("EngTextOut"));
  EXPECT_FALSE(has("DrvFillPath"));
  // The engine's pixels reach a device surface as block transfers.
  EXPECT_TRUE(has("DrvBitBlt"));
}

TEST_F(PrinterDc, BandsCoverThePageAndEndIt) {
  PrintPage(kBanded, 0, 64);
  const std::string events = Events();
  for (const char* band : {"NextBand 0\n", "NextBand 64\n", "NextBand 128\n", "NextBand 192\n", "NextBand 256\n"})
    EXPECT_NE(events.find(band), std::string::npos) << band;
  EXPECT_EQ(events.find("NextBand 320"), std::string::npos);
  EXPECT_NE(events.find("SendPage"), std::string::npos);
  // The band bitmap is marked for banding, so GDI never sends the page itself.
  const auto calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrvSendPage"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DrvNextBand"), 5);
}

TEST_F(PrinterDc, PixelsFollowTheDcAttributes) {
  HDC hdc = Open(kWholePage, 0);
  DOCINFOW doc{sizeof(DOCINFOW), u"Pixels", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(hdc, &doc), 0);
  ASSERT_GT(StartPage(hdc), 0);
  // A rectangle leaves out its right and bottom coordinates.
  SelectObject(hdc, GetStockObject(BLACK_BRUSH));
  Rectangle(hdc, 10, 10, 20, 20);
  // The same star filled by both rules: the centre is inside by winding only.
  const POINT star[] = {{100, 100}, {130, 190}, {55, 135}, {145, 135}, {70, 190}};
  SelectObject(hdc, GetStockObject(NULL_PEN));
  SetPolyFillMode(hdc, ALTERNATE);
  Polygon(hdc, star, 5);
  const POINT star2[] = {{100, 200}, {130, 290}, {55, 235}, {145, 235}, {70, 290}};
  SetPolyFillMode(hdc, WINDING);
  Polygon(hdc, star2, 5);
  // XOR with the pen's colour inverts what is there.
  SelectObject(hdc, GetStockObject(WHITE_PEN));
  SetROP2(hdc, R2_XORPEN);
  MoveToEx(hdc, 0, 5, nullptr);
  LineTo(hdc, 30, 5);
  MoveToEx(hdc, 0, 15, nullptr);
  LineTo(hdc, 30, 15);
  // Outside the clip nothing changes.
  IntersectClipRect(hdc, 150, 0, 160, 10);
  SetROP2(hdc, R2_COPYPEN);
  PatBlt(hdc, 140, 0, 40, 20, BLACKNESS);
  ASSERT_GT(EndPage(hdc), 0);
  struct Case {
    LONG x, y;
    ULONG rgb;  // as the page stores it: blue in the low byte
  } cases[] = {
      {10, 10, 0x000000}, {19, 19, 0x000000}, {20, 18, 0xFFFFFF}, {18, 20, 0xFFFFFF},
      {100, 150, 0xFFFFFF}, {100, 250, 0x000000},  // the stars' centres
      {5, 5, 0x000000},   {30, 5, 0xFFFFFF},      // white XOR white; a line leaves out its end
      {15, 15, 0xFFFFFF},                          // black XOR white inside the rectangle
      {155, 5, 0x000000}, {145, 5, 0xFFFFFF},   {155, 15, 0xFFFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(Pixel(c.x, c.y), c.rgb) << c.x << "," << c.y;
  EndDoc(hdc);
  DeleteDC(hdc);
}

TEST_F(PrinterDc, TextSitsWhereTheAlignmentPutsIt) {
  HDC hdc = Open(kWholePage, 0);
  HFONT font = MakeFont(u"DejaVu Sans", -30);
  SelectObject(hdc, font);
  TEXTMETRICW tm;
  ASSERT_TRUE(GetTextMetricsW(hdc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 30);
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);
  SIZE one, two;
  ASSERT_TRUE(GetTextExtentPoint32W(hdc, u"H", 1, &one));
  ASSERT_TRUE(GetTextExtentPoint32W(hdc, u"HH", 2, &two));
  EXPECT_EQ(two.cx, 2 * one.cx);
  EXPECT_EQ(one.cy, tm.tmHeight);
  DOCINFOW doc{sizeof(DOCINFOW), u"Text", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(hdc, &doc), 0);
  ASSERT_GT(StartPage(hdc), 0);
  SetBkMode(hdc, TRANSPARENT);
  TextOutW(hdc, 20, 50, u"H", 1);  // the top of the cell at 50
  SetTextAlign(hdc, TA_BASELINE);
  TextOutW(hdc, 100, 50, u"H", 1);  // the baseline at 50
  SetTextAlign(hdc, TA_RIGHT | TA_TOP);
  TextOutW(hdc, 190, 150, u"H", 1);  // ending at 190
  ASSERT_GT(EndPage(hdc), 0);
  const std::vector<ULONG> page = PagePixels();  // one copy: the scans below read every pixel
  auto at = [&](LONG x, LONG y) { return page[static_cast<size_t>(y * 200 + x)]; };
  auto ink_rows = [&](LONG x0, LONG x1) {
    LONG top = 1000, bottom = -1;
    for (LONG y = 0; y < 300; ++y)
      for (LONG x = x0; x < x1; ++x)
        if (at(x, y) != 0xFFFFFF) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    return std::pair{top, bottom};
  };
  const auto [top_a, bottom_a] = ink_rows(0, 60);
  EXPECT_EQ(bottom_a, 50 + tm.tmAscent - 1);  // H stands on the baseline
  EXPECT_GT(top_a, 50);
  const auto [top_b, bottom_b] = ink_rows(90, 140);
  EXPECT_EQ(bottom_b, 49);
  EXPECT_EQ(bottom_a - top_a, bottom_b - top_b);
  LONG rightmost = -1;
  for (LONG x = 150; x < 200; ++x)
    for (LONG y = 150; y < 200; ++y)
      if (at(x, y) != 0xFFFFFF) rightmost = std::max(rightmost, x);
  EXPECT_LT(rightmost, 190);
  EXPECT_GT(rightmost, 190 - one.cx);
  EndDoc(hdc);
  DeleteDC(hdc);
  DeleteObject(font);
}

// Block transfers read only what the source holds: the source rectangle is cut to the source
// bitmap and the destination with it, and a source extent of the other sign mirrors the image.
TEST_F(PrinterDc, SourcesAreCutToTheirBitmapAndMirroredByTheirSign) {
  // A 50 x 50 black picture, top row first, and a two-pixel one of red and blue.
  std::vector<BYTE> black(152 * 50, 0);  // rows of 150 bytes, each padded to 152
  BITMAPINFO square{};
  square.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 50, -50, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  const BYTE pair_bits[8] = {0, 0, 255, 255, 0, 0, 0, 0};  // red, then blue (BGR)
  BITMAPINFO pair{};
  pair.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  struct Box {
    LONG left, top, right, bottom;  // of the black pixels; all 0 when none
  };
  struct Case {
    const char* name;
    std::function<void(HDC, HDC)> draw;
    Box black;
  };
  const Case cases[] = {
      {"copy reaching past the bitmap",
       [&](HDC hdc, HDC) { StretchDIBits(hdc, 100, 100, 30, 30, 40, 40, 30, 30, black.data(), &square, DIB_RGB_COLORS, SRCCOPY); },
       {100, 100, 110, 110}},
      {"copy wholly outside the bitmap",
       [&](HDC hdc, HDC) { StretchDIBits(hdc, 100, 100, 30, 30, 500, 500, 30, 30, black.data(), &square, DIB_RGB_COLORS, SRCCOPY); },
       {0, 0, 0, 0}},
      {"stretch reaching past the bitmap",
       [&](HDC hdc, HDC) { StretchDIBits(hdc, 100, 100, 60, 60, 40, 40, 30, 30, black.data(), &square, DIB_RGB_COLORS, SRCCOPY); },
       {100, 100, 120, 120}},
      {"source starting left of the bitmap",
       [&](HDC hdc, HDC) { StretchDIBits(hdc, 100, 100, 30, 30, -20, 0, 30, 30, black.data(), &square, DIB_RGB_COLORS, SRCCOPY); },
       {120, 100, 130, 130}},
      {"block transfer from a memory DC reaching past its bitmap",
       [&](HDC hdc, HDC memory) { BitBlt(hdc, 100, 100, 30, 30, memory, 40, 40, SRCCOPY); },
       {100, 100, 110, 110}},
      {"block transfer from a memory DC outside its bitmap",
       [&](HDC hdc, HDC memory) { BitBlt(hdc, 100, 100, 30, 30, memory, 500, 500, SRCCOPY); },
       {0, 0, 0, 0}},
      {"block transfer from a memory DC to the ends of the range",
       [&](HDC hdc, HDC memory) { BitBlt(hdc, INT_MAX - 10, INT_MAX - 10, INT_MAX, INT_MAX, memory, 0, 0, SRCCOPY); },
       {0, 0, 0, 0}},
      {"block transfer from the ends of a memory DC's range",
       [&](HDC hdc, HDC memory) { BitBlt(hdc, 100, 100, 30, 30, memory, INT_MIN, INT_MAX, SRCCOPY); },
       {0, 0, 0, 0}},
      {"stretch from a memory DC across the page and far beyond",
       [&](HDC hdc, HDC memory) { StretchBlt(hdc, -1000000, 100, 2000000, 10, memory, 0, 0, 50, 50, SRCCOPY); },
       {0, 100, 200, 110}},
      {"stretch from a memory DC's source extent of the whole range",
       [&](HDC hdc, HDC memory) { StretchBlt(hdc, 100, 100, 30, 30, memory, INT_MIN, INT_MIN, INT_MAX, INT_MAX, SRCCOPY); },
       {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC hdc = Open(kWholePage, 0);
    ASSERT_NE(hdc, nullptr);
    HDC memory = CreateCompatibleDC(hdc);
    HBITMAP bitmap = CreateCompatibleBitmap(hdc, 50, 50);
    HGDIOBJ old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, 50, 50, BLACKNESS);
    DOCINFOW doc{sizeof(DOCINFOW), u"Cut", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(hdc, &doc), 0);
    ASSERT_GT(StartPage(hdc), 0);
    c.draw(hdc, memory);
    // The mirrored pair: the source from x 2 with width -2 shows blue, then red.
    StretchDIBits(hdc, 10, 10, 2, 1, 2, 0, -2, 1, pair_bits, &pair, DIB_RGB_COLORS, SRCCOPY);
    ASSERT_GT(EndPage(hdc), 0);
    const auto pixels = PagePixels();
    ASSERT_GT(EndDoc(hdc), 0);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    DeleteDC(hdc);
    Box box{300, 300, 0, 0};
    for (LONG y = 20; y < 300; ++y)
      for (LONG x = 0; x < 200; ++x)
        if (pixels[static_cast<size_t>(y * 200 + x)] == 0) box = {std::min(box.left, x), std::min(box.top, y),
                                                                 std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    if (box.right == 0) box = {0, 0, 0, 0};
    EXPECT_EQ(box.left, c.black.left);
    EXPECT_EQ(box.top, c.black.top);
    EXPECT_EQ(box.right, c.black.right);
    EXPECT_EQ(box.bottom, c.black.bottom);
    // As the page stores them: blue in the low byte.
    EXPECT_EQ(pixels[10 * 200 + 10], 0x0000FFu) << std::hex << pixels[10 * 200 + 10];
    EXPECT_EQ(pixels[10 * 200 + 11], 0xFF0000u) << std::hex << pixels[10 * 200 + 11];
  }
}

// Coordinates at the ends of the 32-bit range are drawn (or left out) without an overflow, on a
// page drawn at once and on one drawn in bands.
TEST_F(PrinterDc, ExtremeCoordinatesNeitherOverflowNorDraw) {
  std::vector<BYTE> bits(4 * 4 * 3, 0);
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  InAPageOfEachWay([&](ULONG mode, HDC hdc) {
    SCOPED_TRACE(mode);
    StretchDIBits(hdc, 2147483000, 10, 1000, 10, 0, 0, 4, 4, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(hdc, -2147483647, -2147483647, 2147483647, 2147483647, 0, 0, 4, 4, bits.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    StretchDIBits(hdc, 0, 0, 10, 10, -2147483647, 2147483647, -2147483647, 2147483647, bits.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    PatBlt(hdc, -2147483647, -2147483647, 10, 10, BLACKNESS);
    PatBlt(hdc, 2147483647, 2147483647, 2147483647, 2147483647, BLACKNESS);
  });
}

// Every drawing call with coordinates at or beyond the ends of the 32-bit range is cut to the
// page (or left out) in bounded time and memory, on every way of rendering a page.
TEST_F(PrinterDc, DrawingReachingTheEndsOfTheCoordinateRangeIsCutToThePage) {
  struct Case {
    const char* name;
    std::function<BOOL(HDC)> draw;
    bool leaves_page_white;
  };
  const INT spacing[3] = {INT_MAX, INT_MAX, INT_MAX};
  const RECT everything{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  // A hundred thousand points left of the page, down across all its rows and beyond.
  std::vector<POINT> zigzag;
  for (LONG i = 0; i < 100000; ++i) zigzag.push_back(POINT{-1000 - (i % 2) * 400, -50000 + i});
  const Case cases[] = {
      {"text ending past the right end", [](HDC hdc) { return TextOutW(hdc, 2147483637, 100, u"Far", 3); }, true},
      {"text at the left and top ends", [](HDC hdc) { return TextOutW(hdc, -2147483647, -2147483647, u"Far", 3); }, true},
      {"text at the bottom end", [](HDC hdc) { return TextOutW(hdc, 10, INT_MAX, u"Far", 3); }, true},
      {"text spaced to the right end",
       [&](HDC hdc) { return ExtTextOutW(hdc, 150, 100, 0, nullptr, u"Far", 3, spacing); }, false},
      {"text centred on the left end",
       [](HDC hdc) {
         SetTextAlign(hdc, TA_CENTER | TA_BOTTOM);
         const BOOL ok = TextOutW(hdc, INT_MIN, 10, u"Far", 3);
         SetTextAlign(hdc, TA_LEFT | TA_TOP);
         return ok;
       },
       true},
      {"text with an opaque box over the whole range",
       [&](HDC hdc) { return ExtTextOutW(hdc, -2147483647, 50, ETO_OPAQUE, &everything, u"Far", 3, nullptr); }, false},
      {"text clipped to the whole range",
       [&](HDC hdc) { return ExtTextOutW(hdc, 2147483600, 50, ETO_CLIPPED, &everything, u"Far", 3, nullptr); }, true},
      {"curve with control points at the ends",
       [](HDC hdc) {
         const POINT curve[] = {{2147483000, 2147483000}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}, {2147483600, 2147483647}};
         return PolyBezier(hdc, curve, 4);
       },
       false},
      {"curves wholly beyond the page",
       [](HDC hdc) {
         const POINT curve[] = {{2147483000, 2147483000}, {INT_MAX, 2147483000}, {INT_MAX, INT_MAX}, {2147483000, INT_MAX},
                                {2147483600, 2147483647}, {2147483000, 2147483000}, {INT_MAX, 2147483000}};
         return PolyBezier(hdc, curve, 7);
       },
       true},
      {"curve crossing the page from end to end",
       [](HDC hdc) {
         const POINT curve[] = {{INT_MIN, 5}, {INT_MAX, 5}, {INT_MIN, 5}, {INT_MAX, 5}};
         return PolyBezier(hdc, curve, 4);
       },
       false},
      {"dotted line from end to end",
       [](HDC hdc) {
         HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
         HGDIOBJ old = SelectObject(hdc, dotted);
         MoveToEx(hdc, INT_MIN, INT_MIN, nullptr);
         const BOOL ok = LineTo(hdc, INT_MAX, INT_MAX);
         SelectObject(hdc, old);
         DeleteObject(dotted);
         return ok;
       },
       false},
      {"wide line beyond the page",
       [](HDC hdc) {
         LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
         HPEN wide = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 1000000, &black, 0, nullptr);
         HGDIOBJ old = SelectObject(hdc, wide);
         MoveToEx(hdc, INT_MIN, -2000000, nullptr);
         const BOOL ok = LineTo(hdc, INT_MAX, -2000000);
         SelectObject(hdc, old);
         DeleteObject(wide);
         return ok;
       },
       true},
      {"round-ended pen as wide as the whole range",
       [](HDC hdc) {
         LOGBRUSH black{BS_SOLID, RGB(0, 0, 0), 0};
         HPEN widest = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, 0x7FFFFFFF, &black, 0, nullptr);
         HGDIOBJ old = SelectObject(hdc, widest);
         const POINT line[] = {{10, 10}, {100, 150}, {190, 10}};
         const BOOL ok = Polyline(hdc, line, 3);
         SelectObject(hdc, old);
         DeleteObject(widest);
         return ok;
       },
       false},
      {"triangle over the whole range",
       [](HDC hdc) {
         const POINT triangle[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {0, INT_MAX}};
         return Polygon(hdc, triangle, 3);
       },
       false},
      {"rectangle of the whole range", [](HDC hdc) { return Rectangle(hdc, INT_MIN, INT_MIN, INT_MAX, INT_MAX); }, false},
      {"rectangle at the low ends", [](HDC hdc) { return Rectangle(hdc, INT_MIN, INT_MIN, INT_MIN, INT_MIN + 5); }, true},
      {"ellipse of the whole range", [](HDC hdc) { return Ellipse(hdc, INT_MIN, INT_MIN, INT_MAX, INT_MAX); }, false},
      {"a long text of large glyphs below the page",
       [](HDC hdc) {
         HFONT large = MakeFont(u"DejaVu Sans", -200);
         HGDIOBJ old = SelectObject(hdc, large);
         const std::u16string text(2000, u'W');
         const BOOL ok = TextOutW(hdc, -1000, 400, text.data(), static_cast<int>(text.size()));
         SelectObject(hdc, old);
         DeleteObject(large);
         return ok;
       },
       true},
      {"text in a font of the most negative height",
       [](HDC hdc) {
         HFONT largest = MakeFont(u"DejaVu Sans", INT_MIN);
         HGDIOBJ old = SelectObject(hdc, largest);
         const BOOL ok = TextOutW(hdc, -500, -500, u"I", 1);
         SelectObject(hdc, old);
         DeleteObject(largest);
         return ok;
       },
       false},
      {"pattern fill beside the right end", [](HDC hdc) { return PatBlt(hdc, INT_MAX - 10, 10, 10, 10, BLACKNESS); }, true},
      {"pattern fill below the page", [](HDC hdc) { return PatBlt(hdc, 0, 300, 200, 10, BLACKNESS); }, true},
      {"wide round-joined polyline of many points beside the page",
       [&](HDC hdc) {
         HPEN wide = CreatePen(PS_SOLID, 200, RGB(0, 0, 0));
         HGDIOBJ old = SelectObject(hdc, wide);
         const BOOL ok = Polyline(hdc, zigzag.data(), static_cast<int>(zigzag.size()));
         SelectObject(hdc, old);
         DeleteObject(wide);
         return ok;
       },
       true},
      {"polygon of many points beside the page",
       [&](HDC hdc) { return Polygon(hdc, zigzag.data(), static_cast<int>(zigzag.size())); }, true},
      {"picture stretched far beyond both sides of the page",
       [](HDC hdc) {
         BITMAPINFO info{};
         info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
         const BYTE black[16] = {};
         return StretchDIBits(hdc, -100000000, 10, 200000000, 20, 0, 0, 2, 2, black, &info, DIB_RGB_COLORS, SRCCOPY) == 2;
       },
       false},
      {"polyline beyond the page", [](HDC hdc) {
         const POINT line[] = {{INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}, {INT_MIN + 1, INT_MAX - 1}};
         return Polyline(hdc, line, 3);
       }, true},
  };
  const struct {
    const char* name;
    ULONG mode;
    FLONG hooks;
  } ways[] = {{"whole page", kWholePage, 0}, {"bands", kBanded, 0}, {"hooked device", kVector, kAllHooks},
              {"device drawn by the engine", kVector, HOOK_BITBLT}};
  for (const auto& way : ways) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ": " + c.name);
      HDC hdc = Open(way.mode, way.hooks);
      ASSERT_NE(hdc, nullptr);
      HFONT font = MakeFont(u"DejaVu Sans", -24);
      SelectObject(hdc, font);
      SelectObject(hdc, GetStockObject(BLACK_BRUSH));
      DOCINFOW doc{sizeof(DOCINFOW), u"Far", nullptr, nullptr, 0};
      ASSERT_GT(StartDocW(hdc, &doc), 0);
      ASSERT_GT(StartPage(hdc), 0);
      EXPECT_TRUE(c.draw(hdc));
      EXPECT_GT(EndPage(hdc), 0);
      const auto pixels = PagePixels();
      EXPECT_GT(EndDoc(hdc), 0);
      DeleteDC(hdc);
      DeleteObject(font);
      if (c.leaves_page_white) {
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0xFFFFFFu), 200 * 300);
      }
      EXPECT_EQ(Events().find("BAD"), std::string::npos) << Events();
    }
  }
}

// A picture's bit count is one Windows takes (1, 4, 8, 16, 24 or 32) or the call fails without
// reading past the header it was given.
TEST_F(PrinterDc, PicturesOfABitCountWindowsRefusesAreRefused) {
  constexpr DWORD kJpeg = 4, kPng = 5;  // compressed pictures, which this printer does not take
  const struct {
    WORD bits;
    DWORD compression;
    bool taken;
  } cases[] = {{0, BI_RGB, false}, {0, kJpeg, false}, {0, kPng, false}, {2, BI_RGB, false}, {3, BI_RGB, false},
               {5, BI_RGB, false}, {7, BI_RGB, false},  {9, BI_RGB, false},  {12, BI_RGB, false}, {15, BI_RGB, false},
               {33, BI_RGB, false}, {64, BI_RGB, false}, {7, BI_BITFIELDS, false}, {24, BI_BITFIELDS, false},
               {1, BI_RGB, true},  {4, BI_RGB, true},   {8, BI_RGB, true},   {16, BI_RGB, true},  {24, BI_RGB, true},
               {32, BI_RGB, true}, {16, BI_BITFIELDS, true}, {32, BI_BITFIELDS, true}};
  InAPageOfEachWay([&](ULONG mode, HDC hdc) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(c.bits) + " bits, compression " + std::to_string(c.compression));
      // A header with exactly the colour table or masks a taken format needs, then 2 x 2 pixels.
      const size_t table = c.taken && c.bits <= 8 ? 4u << c.bits : c.taken && c.compression == BI_BITFIELDS ? 12 : 0;
      std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + table, 0);
      const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 2, 2, 1, c.bits, c.compression, 0, 0, 0, 0, 0};
      std::memcpy(info.data(), &header, sizeof header);
      if (c.compression == BI_BITFIELDS && c.taken) {
        const DWORD masks[3] = {c.bits == 16 ? 0x7C00u : 0xFF0000u, c.bits == 16 ? 0x3E0u : 0xFF00u, c.bits == 16 ? 0x1Fu : 0xFFu};
        std::memcpy(info.data() + sizeof header, masks, sizeof masks);
      }
      std::vector<BYTE> bits(2 * 8, 0);
      const int lines = StretchDIBits(hdc, 10, 10, 20, 20, 0, 0, 2, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                                      DIB_RGB_COLORS, SRCCOPY);
      EXPECT_EQ(lines, c.taken ? 2 : 0);
    }
  });
}

// A picture's header is read for what it holds and no further: without bits the call fails
// rather than take them from behind the header, and a header long enough to hold the colour
// masks gives them from its own fields. Each header is allocated to its exact size, so that a
// read past it is caught.
TEST_F(PrinterDc, APicturesHeaderIsReadForWhatItHoldsOnly) {
  std::vector<BYTE> plain(sizeof(BITMAPINFOHEADER), 0);
  const BITMAPINFOHEADER rgb{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::memcpy(plain.data(), &rgb, sizeof rgb);
  constexpr DWORD kFourthHeaderBytes = 108;
  std::vector<BYTE> masked(kFourthHeaderBytes, 0);
  const BITMAPINFOHEADER fields{kFourthHeaderBytes, 2, 2, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0};
  std::memcpy(masked.data(), &fields, sizeof fields);
  const DWORD masks[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};  // red in the low byte
  std::memcpy(masked.data() + sizeof fields, masks, sizeof masks);
  const std::vector<DWORD> red(4, 0x000000FF);
  for (ULONG mode : {kWholePage, kBanded, kVector}) {
    SCOPED_TRACE(mode);
    HDC hdc = Open(mode, mode == kVector ? kAllHooks : 0);
    ASSERT_NE(hdc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Headers", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(hdc, &doc), 0);
    ASSERT_GT(StartPage(hdc), 0);
    const auto* info = reinterpret_cast<const BITMAPINFO*>(plain.data());
    SetLastError(0);
    EXPECT_EQ(StretchDIBits(hdc, 10, 10, 20, 20, 0, 0, 2, 2, nullptr, info, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(SetDIBitsToDevice(hdc, 10, 10, 2, 2, 0, 0, 0, 2, nullptr, info, DIB_RGB_COLORS), 0);
    EXPECT_EQ(StretchDIBits(hdc, 50, 50, 20, 20, 0, 0, 2, 2, red.data(),
                            reinterpret_cast<const BITMAPINFO*>(masked.data()), DIB_RGB_COLORS, SRCCOPY),
              2);
    ASSERT_GT(EndPage(hdc), 0);
    if (mode != kVector) {
      EXPECT_EQ(Pixel(55, 55), 0xFF0000u) << std::hex << Pixel(55, 55);  // the page keeps red in its high byte
      EXPECT_EQ(Pixel(15, 15), 0xFFFFFFu) << "nothing drawn without bits";
    }
    ASSERT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
  }
}

// A picture's header is one of the sizes a header has (the plain one and its longer versions) or
// the call fails: the colour table is read from behind the header, so any other size would have
// it read from wherever the size points. Each picture is the header its size names with a
// two-colour table, allocated to its exact length.
TEST_F(PrinterDc, APictureWhoseHeaderSizeNoHeaderHasIsRefused) {
  const struct {
    DWORD header;
    DWORD claimed;
    bool taken;
  } cases[] = {{40, 0xFFFF, false}, {40, 0xFFFFFFFF, false}, {40, 41, false}, {40, 44, false}, {40, 39, false},
               {40, 0, false},          {40, 40, true},  {52, 52, true},  {56, 56, true},
               {108, 108, true},    {124, 124, true},        {108, 107, false}, {124, 125, false}};
  const std::vector<BYTE> bits(2 * 4, 0xFF);
  InAPageOfEachWay([&](ULONG mode, HDC hdc) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(mode) + ": header " + std::to_string(c.header) + " claiming " + std::to_string(c.claimed));
      std::vector<BYTE> info(c.header + 2 * sizeof(RGBQUAD), 0);
      const BITMAPINFOHEADER header{c.claimed, 2, 2, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
      std::memcpy(info.data(), &header, sizeof header);
      SetLastError(0);
      EXPECT_EQ(StretchDIBits(hdc, 10, 10, 20, 20, 0, 0, 2, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(info.data()),
                              DIB_RGB_COLORS, SRCCOPY),
                c.taken ? 2 : 0);
      if (!c.taken) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      }
    }
  });
}

// A picture's width and height are those a bitmap can have (up to 32768 each way, the height
// negative for a top-down picture) or the call fails, whatever the header says, the ends of the
// 32-bit range too.
TEST_F(PrinterDc, PicturesOfASizeNoBitmapCanHaveAreRefused) {
  const struct {
    LONG width, height;
    bool taken;
  } cases[] = {{2, INT_MIN, false},      {2, INT_MIN + 1, false}, {2, -0x8001, false}, {2, 0, false},
               {2, 0x8001, false},       {2, INT_MAX, false},     {INT_MIN, 2, false}, {0, 2, false},
               {-2, 2, false},           {0x8001, 2, false},      {INT_MAX, 2, false}, {2, 2, true},
               {2, -2, true}};
  std::vector<BYTE> bits(8 * 2, 0);
  InAPageOfEachWay([&](ULONG mode, HDC hdc) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(c.width) + " x " + std::to_string(c.height));
      BITMAPINFO info{};
      info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.width, c.height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
      EXPECT_EQ(StretchDIBits(hdc, 10, 10, 20, 20, 0, 0, 2, 2, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), c.taken ? 2 : 0);
      EXPECT_EQ(SetDIBitsToDevice(hdc, 10, 10, 2, 2, 0, 0, 0, 2, bits.data(), &info, DIB_RGB_COLORS), c.taken ? 2 : 0);
    }
  });
}

// A character beyond the 16-bit plane, written as a surrogate pair, is one character: one
// glyph with one advance, in the measure and on the page.
TEST_F(PrinterDc, ASurrogatePairIsOneCharacter) {
  HDC hdc = Open(kVector, kAllHooks);
  ASSERT_NE(hdc, nullptr);
  HFONT font = MakeFont(u"DejaVu Sans", -24);
  SelectObject(hdc, font);
  // A private-use character of the last plane, which no font has: its glyph is the missing one.
  const char16_t pair[] = u"\xDBFF\xDFFD", lone[] = u"\xDBFF", reversed[] = u"\xDFFD\xDBFF";
  SIZE one, of_pair, of_reversed;
  ASSERT_TRUE(GetTextExtentPoint32W(hdc, lone, 1, &one));
  ASSERT_TRUE(GetTextExtentPoint32W(hdc, pair, 2, &of_pair));
  ASSERT_TRUE(GetTextExtentPoint32W(hdc, reversed, 2, &of_reversed));
  EXPECT_GT(one.cx, 0);
  EXPECT_EQ(of_pair.cx, one.cx);
  EXPECT_EQ(of_reversed.cx, 2 * one.cx);  // the wrong order is two lone surrogates
  DOCINFOW doc{sizeof(DOCINFOW), u"Pairs", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(hdc, &doc), 0);
  ASSERT_GT(StartPage(hdc), 0);
  const struct {
    std::u16string text;
    const char* glyphs;
  } cases[] = {{u"\xDBFF\xDFFD", "glyphs=1"}, {u"A\xD83D\xDE00" u"B", "glyphs=3"}, {u"\xDFFD\xDBFF", "glyphs=2"},
               {u"A\xDBFF", "glyphs=2"}};
  for (const auto& c : cases) {
    winsim::testing::ClearDdiCallLog();
    ASSERT_TRUE(TextOutW(hdc, 20, 20, c.text.data(), static_cast<int>(c.text.size())));
    const auto log = winsim::testing::DdiCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].detail.find(c.glyphs), std::string::npos) << log[0].detail;
  }
  ASSERT_GT(EndPage(hdc), 0);
  ASSERT_GT(EndDoc(hdc), 0);
  DeleteDC(hdc);
  DeleteObject(font);
}

// A picture is printed as its bits were when it was drawn, though the caller reuses them before
// the page ends: a page drawn in bands plays the picture after the call returned.
TEST_F(PrinterDc, APictureIsPrintedAsItWasWhenDrawn) {
  const struct {
    const char* name;
    ULONG mode;
    FLONG hooks;
    LONG band;
  } cases[] = {{"whole page", kWholePage, 0, 64},
               {"bands of 64 rows", kBanded, 0, 64},
               {"bands of 7 rows", kBanded, 0, 7},
               {"hooked stretches", kVector, kAllHooks, 64}};
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> bits = {0, 0, 255, 255, 0, 0, 0, 0};  // red, then blue (BGR)
    HDC hdc = Open(c.mode, c.hooks, c.band);
    ASSERT_NE(hdc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Reused", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(hdc, &doc), 0);
    ASSERT_GT(StartPage(hdc), 0);
    ASSERT_EQ(StretchDIBits(hdc, 20, 200, 20, 10, 0, 0, 2, 1, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY), 1);
    std::fill(bits.begin(), bits.end(), BYTE{0x80});
    ASSERT_GT(EndPage(hdc), 0);
    EXPECT_EQ(Pixel(25, 205), 0xFF0000u) << std::hex << Pixel(25, 205);
    EXPECT_EQ(Pixel(35, 205), 0x0000FFu) << std::hex << Pixel(35, 205);
    EXPECT_GT(EndDoc(hdc), 0);
    DeleteDC(hdc);
  }
}

TEST_F(PrinterDc, ResetDcHandsOverToANewPdevBetweenPages) {
  HDC hdc = Open(kVector, kAllHooks);
  DOCINFOW doc{sizeof(DOCINFOW), u"Reset", nullptr, nullptr, 0};
  const int job = StartDocW(hdc, &doc);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(hdc), 0);
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  dm.dmPelsWidth = 120;
  dm.dmPelsHeight = 80;
  EXPECT_EQ(ResetDCW(hdc, &dm), nullptr);  // not inside a page
  ASSERT_GT(EndPage(hdc), 0);
  winsim::testing::ClearDdiCallLog();
  ASSERT_EQ(ResetDCW(hdc, &dm), hdc);
  // Inside a document the new PDEV is told of it with DrvStartDoc before anything is drawn.
  const std::vector<std::string> expected = {"DrvEnablePDEV",   "DrvResetPDEV",     "DrvDisableSurface", "DrvDisablePDEV",
                                             "DrvCompletePDEV", "DrvEnableSurface", "DrvStartDoc"};
  EXPECT_EQ(Calls(), expected);
  // The same job as the document's first PDEV was given.
  const std::string events = Events();
  const std::string start = "StartDoc job=" + std::to_string(job);
  EXPECT_NE(events.find(start, events.find(start) + 1), std::string::npos) << events;
  EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), 120);
  ASSERT_GT(StartPage(hdc), 0);
  ASSERT_GT(EndPage(hdc), 0);
  ASSERT_GT(EndDoc(hdc), 0);
  DeleteDC(hdc);
}

// A devmode whose private part claims more bytes than the printer's own devmode has is refused
// by CreateDC and ResetDC, as Windows refuses a devmode it cannot read whole: each is allocated to
// exactly the length of the printer's devmode, so a copy of what it claims would read past it. A
// refused reset leaves the DC printing with the settings it had.
TEST_F(PrinterDc, ADevmodeClaimingMorePrivateBytesThanThePrintersIsRefused) {
  constexpr WORD kPrivate = 16;
  std::vector<BYTE> own(sizeof(DEVMODEW) + kPrivate, 0);
  auto* stored = reinterpret_cast<DEVMODEW*>(own.data());
  stored->dmSize = sizeof(DEVMODEW);
  stored->dmDriverExtra = kPrivate;
  stored->dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  stored->dmPelsWidth = 120;
  stored->dmPelsHeight = 80;
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Proof"), &printer, &rights));
  PRINTER_INFO_8W global{stored};
  ASSERT_TRUE(SetPrinterW(printer, 8, reinterpret_cast<LPBYTE>(&global), 0));
  ClosePrinter(printer);
  const struct {
    WORD extra;
    bool taken;
  } cases[] = {{0, true}, {kPrivate - 1, true}, {kPrivate, true}, {kPrivate + 1, false}, {60000, false}, {0xFFFF, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    std::vector<BYTE> given = own;
    reinterpret_cast<DEVMODEW*>(given.data())->dmDriverExtra = c.extra;
    reinterpret_cast<DEVMODEW*>(given.data())->dmPelsWidth = 150;
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(given.data());
    setup_(kVector, kAllHooks, 200, 300, 64);
    SetLastError(0);
    HDC created = CreateDCW(nullptr, u"Proof", nullptr, devmode);
    EXPECT_EQ(created != nullptr, c.taken);
    if (created) DeleteDC(created);
    if (!c.taken) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    HDC hdc = CreateDCW(nullptr, u"Proof", nullptr, nullptr);
    ASSERT_NE(hdc, nullptr);
    SetLastError(0);
    EXPECT_EQ(ResetDCW(hdc, devmode) == hdc, c.taken);
    if (!c.taken) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), c.taken ? 150 : 120);
    DeleteDC(hdc);
  }
}

// A DC created without a devmode takes the user's default devmode when the user stored one, else
// the printer's; a devmode of the caller's comes first.
TEST_F(PrinterDc, WithoutADevmodeTheUsersDefaultApplies) {
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Proof"), &printer, nullptr));
  DEVMODEW preferences{};
  preferences.dmSize = sizeof preferences;
  preferences.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  preferences.dmPelsWidth = 120;
  preferences.dmPelsHeight = 80;
  PRINTER_INFO_9W info{&preferences};
  ASSERT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0));
  DEVMODEW given = preferences;
  given.dmPelsWidth = 150;
  struct Case {
    const char* what;
    bool stored;
    const DEVMODEW* devmode;
    int width;
  } cases[] = {{"the user's", true, nullptr, 120}, {"the caller's", true, &given, 150}, {"the printer's", false, nullptr, 200}};
  for (const Case& c : cases) {
    info.pDevMode = c.stored ? &preferences : nullptr;
    ASSERT_TRUE(SetPrinterW(printer, 9, reinterpret_cast<LPBYTE>(&info), 0));
    setup_(kVector, kAllHooks, 200, 300, 64);
    for (auto create : {CreateDCW, CreateICW}) {
      HDC hdc = create(nullptr, u"Proof", nullptr, c.devmode);
      ASSERT_NE(hdc, nullptr) << c.what;
      EXPECT_EQ(GetDeviceCaps(hdc, HORZRES), c.width) << c.what;
      DeleteDC(hdc);
    }
  }
  ClosePrinter(printer);
}

// The driver hears of a document's end only after its last page: EndDoc inside a page ends the
// page first, whether GDI sends it or the bands end it. AbortDoc leaves the page unsent and tells
// the driver the job is aborted.
TEST_F(PrinterDc, EndDocInsideAPageEndsThePageFirst) {
  struct Case {
    const char* name;
    ULONG mode;
    bool abort;
  } cases[] = {
      {"vector EndDoc", kVector, false},
      {"banded EndDoc", kBanded, false},
      {"vector AbortDoc", kVector, true},
      {"banded AbortDoc", kBanded, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HDC hdc = Open(c.mode, kAllHooks);
    ASSERT_NE(hdc, nullptr);
    DOCINFOW doc{sizeof(DOCINFOW), u"Left open", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(hdc, &doc), 0);
    ASSERT_GT(StartPage(hdc), 0);
    EXPECT_TRUE(PatBlt(hdc, 10, 10, 50, 50, BLACKNESS));
    const size_t before = Events().size();
    EXPECT_GT(c.abort ? AbortDoc(hdc) : EndDoc(hdc), 0);
    const std::string after = Events().substr(before);
    const size_t sent = after.find("SendPage\n"), ended = after.find(c.abort ? "EndDoc 1\n" : "EndDoc 0\n");
    ASSERT_NE(ended, std::string::npos) << after;
    if (c.abort)
      EXPECT_EQ(sent, std::string::npos) << after;
    else
      EXPECT_LT(sent, ended) << after;
    EXPECT_EQ(EndPage(hdc), SP_ERROR) << "the page is over";
    EXPECT_EQ(EndDoc(hdc), SP_ERROR) << "the document is over";
    ASSERT_TRUE(DeleteDC(hdc));
  }
}

TEST_F(PrinterDc, MisuseFailsAsWindowsFailsIt) {
  EXPECT_EQ(CreateDCW(nullptr, u"Nobody", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  HDC hdc = Open(kVector, kAllHooks);
  ASSERT_NE(hdc, nullptr);
  EXPECT_EQ(StartPage(hdc), SP_ERROR);  // no document
  EXPECT_EQ(EndDoc(hdc), SP_ERROR);
  DOCINFOW doc{sizeof(DOCINFOW), u"Twice", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(hdc, &doc), 0);
  EXPECT_EQ(StartDocW(hdc, &doc), SP_ERROR);
  EXPECT_EQ(EndPage(hdc), SP_ERROR);  // no page
  EXPECT_FALSE(Rectangle(hdc, 0, 0, 10, 10));  // drawing needs a page
  // An object selected into a DC is not deleted; stock objects never are.
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  SelectObject(hdc, brush);
  EXPECT_FALSE(DeleteObject(brush));
  SelectObject(hdc, GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(brush));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_EQ(GetObjectType(GetStockObject(BLACK_PEN)), static_cast<DWORD>(OBJ_PEN));
  // Escapes go to the driver.
  ULONG query = PASSTHROUGH;
  EXPECT_EQ(ExtEscape(hdc, QUERYESCSUPPORT, sizeof query, reinterpret_cast<LPCSTR>(&query), 0, nullptr), 1);
  char out[8] = {};
  EXPECT_EQ(ExtEscape(hdc, PASSTHROUGH, 5, "hello", sizeof out, out), 5);
  EXPECT_STREQ(out, "hello");
  // Deleting the DC inside a document ends the document as aborted.
  EXPECT_TRUE(DeleteDC(hdc));
  EXPECT_NE(Events().find("EndDoc 1"), std::string::npos);
  EXPECT_FALSE(DeleteDC(hdc));
}

}  // namespace
