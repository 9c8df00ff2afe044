// The picture helpers of the pages: the library a bitmap id comes from, the preview colour
// adjustments, and bitmap files: the reader refuses what is not a plain bitmap without reading
// past the bytes, a file loads as a bitmap of its size, and a name from data stays a bare name
// in the driver folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "../../common/model/image_context_fixture.h"
#include "pages/bitmap_reader.h"
#include "pages/picture_drawing.h"
#include "pages/picture_theme.h"
#include "tables/model_tables.h"
#include "pages/picture_resources.h"
#include "winsim/machine.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

using namespace zema::ui;

TEST(BitmapLibraries, EachIdFindsItsLibraryByTheFirstMatchingRange) {
  struct Case {
    unsigned id;
    int kind;  // 1 common, 2 language, 0 none
  } cases[] = {{8213, 1}, {10000, 1}, {10001, 0}, {6228, 2}, {6229, 1}, {6238, 1}, {6239, 2},
               {7954, 1}, {7955, 2},  {7973, 1},  {8000, 1}, {8101, 2}, {8183, 1}, {100, 0}, {6000, 0}};
  for (const Case& c : cases) EXPECT_EQ(ResBitmapLibraryKind(c.id), c.kind) << c.id;
  // No range overlaps another: a missing library leaves the id without a bitmap.
  EXPECT_EQ(ResBitmapLibraryKind(6228, 1), 0);
}

TEST(PreviewColors, AdjustmentsShiftTheColourAsThePreviewShowsIt) {
  struct Case {
    PreviewAdjust adjust;
    COLORREF in;
    bool grey;
    COLORREF out;
  } cases[] = {
      {{}, RGB(10, 200, 30), false, RGB(10, 200, 30)},
      {{}, RGB(10, 200, 30), true, RGB(10, 200, 30)},  // neutral keeps colour even for grey
      {{{100, 50, 50, 50, 50, 50}}, RGB(64, 64, 64), true, RGB(101, 101, 101)},
      {{{100, 50, 50, 50, 50, 50}}, RGB(64, 64, 64), false, RGB(101, 101, 101)},
      {{{50, 50, 50, 60, 40, 50}}, RGB(100, 100, 100), false, RGB(110, 90, 100)},
      {{{50, 50, 50, 60, 40, 50}}, RGB(100, 100, 100), true, RGB(100, 100, 100)},  // grey drops the offsets
      {{{50, 50, 50, 100, 0, 50}}, RGB(250, 20, 0), false, RGB(255, 0, 0)},        // clamped to 0..255
      {{{50, 50, 0, 50, 50, 50}}, RGB(200, 100, 100), false, RGB(158, 118, 118)},  // saturation down
      {{{50, 100, 50, 50, 50, 50}}, RGB(200, 0, 100), false, RGB(228, 0, 89)},     // contrast up
  };
  for (const Case& c : cases) {
    const COLORREF out = ResAdjustPreviewColor(c.adjust, c.in, c.grey);
    EXPECT_EQ(out, c.out) << std::hex << c.in << " -> " << out;
  }
}

// A bitmap file of `width` x `height` pixels of `bits` bits each, with a full palette for 8 bits
// and fewer.
std::vector<std::uint8_t> BitmapFile(std::int32_t width, std::int32_t height, std::uint16_t bits) {
  const std::uint32_t palette = bits <= 8 ? 4u << bits : 0;
  const std::uint32_t row = (static_cast<std::uint32_t>(width) * bits + 31) / 32 * 4;
  const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
  std::vector<std::uint8_t> out(14 + 40 + palette + row * rows, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  auto put16 = [&](std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, 14 + 40 + palette);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(height));
  put16(26, 1);
  put16(28, bits);
  for (std::size_t i = 14 + 40 + palette; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(i * 7);
  return out;
}

TEST(BitmapReader, TakesPlainBitmapsAndRefusesTheRest) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int result;
  };
  std::vector<Case> cases = {
      {"24-bit", BitmapFile(3, 2, 24), kBmpOk},
      {"4-bit with palette", BitmapFile(5, 3, 4), kBmpOk},
      {"1-bit top-down", BitmapFile(9, -4, 1), kBmpOk},
      {"too short for a header", std::vector<std::uint8_t>(20, 0), kBmpTruncated},
  };
  auto edited = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  cases.push_back({"core header", edited(BitmapFile(3, 2, 24), 14, 12), kBmpNotInfoHeader});
  cases.push_back({"larger header", edited(BitmapFile(3, 2, 24), 14, 108), kBmpNotInfoHeader});
  cases.push_back({"compressed", edited(BitmapFile(3, 2, 8), 30, 1), kBmpCompressed});
  cases.push_back({"7 bits", edited(BitmapFile(3, 2, 8), 28, 7), kBmpBadShape});
  cases.push_back({"no width", edited(BitmapFile(3, 2, 24), 18, 0), kBmpBadShape});
  cases.push_back({"wider than any page", edited(BitmapFile(3, 2, 24), 20, 0x40), kBmpBadShape});
  cases.push_back({"two planes", edited(BitmapFile(3, 2, 24), 26, 2), kBmpBadShape});
  std::vector<std::uint8_t> short_rows = BitmapFile(3, 2, 24);
  short_rows.pop_back();
  cases.push_back({"one byte of the rows missing", short_rows, kBmpTruncated});
  for (const Case& c : cases) {
    BmpLayout layout;
    EXPECT_EQ(ResParseBmp(c.bytes.data(), c.bytes.size(), &layout), c.result) << c.what;
  }
  BmpLayout layout;
  const std::vector<std::uint8_t> four = BitmapFile(5, 3, 4);
  ASSERT_EQ(ResParseBmp(four.data(), four.size(), &layout), kBmpOk);
  EXPECT_EQ(layout.header_bytes, 40u + 64u);
  EXPECT_EQ(layout.pixel_bytes, 4u * 3u);
  // Every shorter copy is refused: each sits in a block of exactly its size, so a read past it
  // shows as a fault.
  for (std::size_t size = 0; size < four.size(); ++size) {
    std::vector<std::uint8_t> cut(four.begin(), four.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_NE(ResParseBmp(cut.data(), cut.size(), &layout), kBmpOk) << size;
  }
}

TEST(PictureDrawing, TheAnchorPlacesThePicturesCorner) {
  struct Case {
    std::uint32_t flags;
    int x, y;
  } cases[] = {{0, 100, 50}, {kPictureRightX, 60, 50}, {kPictureCentreX, 80, 50}, {kPictureMiddleY, 100, 40},
               {kPictureBottomY, 100, 30}, {kPictureRightX | kPictureBottomY, 60, 30}};
  for (const Case& c : cases) {
    int x = 100, y = 50;
    ResAnchorPicture(c.flags, 40, 20, &x, &y);
    EXPECT_EQ(x, c.x) << c.flags;
    EXPECT_EQ(y, c.y) << c.flags;
  }
}

// A packed DIB of one row: `pixels` palette indexes (8 bits each, or two to a byte for 4 bits)
// over `palette`, or 24-bit colours when the palette is empty.
std::vector<std::uint8_t> RowDib(std::uint16_t bits, const std::vector<COLORREF>& palette,
                                 const std::vector<std::uint8_t>& pixels, int width) {
  std::vector<std::uint8_t> out(40, 0);
  out[0] = 40;
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(width >> (8 * i));
  out[8] = 1;
  out[12] = 1;
  out[14] = static_cast<std::uint8_t>(bits);
  if (bits <= 8) {
    for (std::size_t i = 0; i < (1u << bits); ++i) {
      const COLORREF c = i < palette.size() ? palette[i] : 0;
      out.insert(out.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    }
  }
  std::vector<std::uint8_t> row = pixels;
  row.resize((row.size() + 3) / 4 * 4, 0);
  out.insert(out.end(), row.begin(), row.end());
  return out;
}

TEST(PictureDrawing, TheKeyAreasShowTheTargetOrTheBackground) {
  const COLORREF green = RGB(0, 200, 0), blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
  const std::vector<std::uint8_t> keyed = RowDib(8, {kPictureKey, green}, {0, 1}, 2);
  const std::vector<std::uint8_t> deep = RowDib(24, {}, {0xCC, 0x00, 0x33, 0x00, 200, 0}, 2);
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* dib;
    std::uint32_t flags;
    COLORREF first, second;
  } cases[] = {
      {"solid background", &keyed, 0, red, green},
      {"plain transparency", &keyed, kPicturePlain, blue, green},
      {"opaque", &keyed, kPictureOpaque, kPictureKey, green},
      {"no key above 8 bits", &deep, kPicturePlain, RGB(0x33, 0x00, 0xCC), green},
      // The two pictures of a picture-part row mask each other: each goes on as it is.
      {"ANDed on", &keyed, kPictureAnd | kPicturePlain, RGB(0, 0, 0x33), RGB(0, 0, 0)},
      {"merged inverted", &keyed, kPictureMergePaint, RGB(0x33, 0xFF, 0xFF), RGB(0xFF, 0x37, 0xFF)},
      {"ORed on without a mask", &keyed, kPictureNoMask | kPicturePlain, RGB(0xCC, 0, 0xFF), RGB(0, 200, 255)},
  };
  HDC screen = GetDC(nullptr);
  for (const Case& c : cases) {
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 4, 1);
    HGDIOBJ was = SelectObject(dc, target);
    HBRUSH fill = CreateSolidBrush(blue);
    const RECT all{0, 0, 4, 1};
    FillRect(dc, &all, fill);
    EXPECT_EQ(ResDrawDib(dc, 1, 0, c.dib->data(), c.dib->size(), c.flags, red), 1) << c.what;
    EXPECT_EQ(GetPixel(dc, 0, 0), blue) << c.what;
    EXPECT_EQ(GetPixel(dc, 1, 0), c.first) << c.what;
    EXPECT_EQ(GetPixel(dc, 2, 0), c.second) << c.what;
    SelectObject(dc, was);
    DeleteObject(fill);
    DeleteObject(target);
    DeleteDC(dc);
  }
  ReleaseDC(nullptr, screen);
  // A DIB whose rows are not all there is not drawn.
  std::vector<std::uint8_t> cut = keyed;
  cut.resize(cut.size() - 1);
  EXPECT_EQ(ResDrawDib(screen, 0, 0, cut.data(), cut.size(), 0, red), 0);
}

TEST(PictureDrawing, AFourBitPictureTakesItsKeyFromItsFirstPixel) {
  std::vector<COLORREF> palette(16, RGB(1, 2, 3));
  palette[7] = RGB(10, 20, 30);
  const std::vector<std::uint8_t> four = RowDib(4, palette, {0x72}, 2);
  EXPECT_EQ(ResPictureKey(four.data(), four.size()), RGB(10, 20, 30));
  const std::vector<std::uint8_t> eight = RowDib(8, palette, {7, 2}, 2);
  EXPECT_EQ(ResPictureKey(eight.data(), eight.size()), kPictureKey);
}

// The colour a page's keyed picture shows in its key area: the picture's first pixel is the key,
// its second green, drawn on the page (modal or not) in a picture variant.
COLORREF KeyAreaColour(std::uint32_t modal, int variant) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), green = RGB(0, 200, 0);
  const std::vector<std::uint8_t> keyed = RowDib(8, {kPictureKey, green}, {0, 1}, 2);
  HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND picture = CreateWindowExW(0, u"Static", u"", WS_CHILD, 5, 5, 20, 20, window, nullptr, nullptr, nullptr);
  UiPage page{};
  page.window = window;
  page.modal = modal;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 2, 1);
  HGDIOBJ was = SelectObject(dc, target);
  EXPECT_EQ(ResDrawThemedDib(&page, picture, dc, 0, 0, keyed.data(), keyed.size(), 0, variant, face), 1);
  const COLORREF key = GetPixel(dc, 0, 0);
  EXPECT_EQ(GetPixel(dc, 1, 0), green);
  SelectObject(dc, was);
  DeleteObject(target);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  DestroyWindow(window);
  return key;
}

// Without a theme library on the desktop (or without an active theme) the key areas of a page's
// picture show the page's background colour; a modal sub-dialog or a picture variant never asks
// for the theme.
TEST(PictureDrawing, WithoutAThemeLibraryTheKeyShowsTheBackground) {
  EXPECT_EQ(LoadLibraryW(u"UxTheme.DLL"), nullptr) << "this desktop has no theme library";
  EXPECT_GE(SysGetComCtlVersion(), 0);
  struct Case {
    std::uint32_t modal;
    int variant;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}};
  for (const Case& c : cases) EXPECT_EQ(KeyAreaColour(c.modal, c.variant), GetSysColor(COLOR_BTNFACE));
}

// On a machine with visual styles the theme library is there and a theme is active: the key
// areas of a page's picture show the themed tab pane, while a modal sub-dialog or a picture
// variant keeps the flat background colour.
TEST(PictureDrawing, OnAThemedMachineTheKeyShowsTheTabPane) {
  winsim::MachineProfile profile;
  profile.themes = true;
  winsim::testing::TestMachine machine(profile);
  HMODULE theme = LoadLibraryW(u"UxTheme.DLL");
  ASSERT_NE(theme, nullptr);
  FreeLibrary(theme);
  EXPECT_GE(SysGetComCtlVersion(), 600);
  struct Case {
    std::uint32_t modal;
    int variant;
    bool pane;
  } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(KeyAreaColour(c.modal, c.variant) != GetSysColor(COLOR_BTNFACE), c.pane) << c.modal << " " << c.variant;
}

class BitmapFiles : public ImageContextTest {
 protected:
  // Writes `bytes` as C:\pictures\<name> of the machine.
  std::u16string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path folder = machine_.root() / "drive/c/pictures";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    return u"C:\\pictures\\" + std::u16string(name.begin(), name.end());
  }
};

TEST_F(BitmapFiles, AFileLoadsAsABitmapOfItsSizeAndABadOneAsNothing) {
  int width = -1, height = -1;
  HBITMAP bitmap = ResLoadBmpFile(Write("good.bmp", BitmapFile(7, -5, 24)).c_str(), &width, &height);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(height, 5);
  DeleteObject(bitmap);

  std::vector<std::uint8_t> bad = BitmapFile(7, 5, 24);
  bad[14] = 12;
  for (const auto& [name, bytes] : {std::pair{std::string("bad.bmp"), bad},
                                    std::pair{std::string("short.bmp"), std::vector<std::uint8_t>(30, 'B')}}) {
    width = height = -1;
    EXPECT_EQ(ResLoadBmpFile(Write(name, bytes).c_str(), &width, &height), nullptr) << name;
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
  }
  EXPECT_EQ(ResLoadBmpFile(u"C:\\pictures\\missing.bmp", &width, &height), nullptr);
}

TEST_F(BitmapFiles, ANameFromDataIsABareNameInTheDriverFolder) {
  char16_t path[MAX_PATH] = {};
  for (const char16_t* refused : {u"..\\win.ini", u"C:logo.bmp", u"sub/logo.bmp", u"C:\\logo.bmp",
                                  u"logo.bmp:hidden", u"..", u"logo.bmp.", u""}) {
    EXPECT_FALSE(ResResolveBitmapName(context_, refused, path, MAX_PATH)) << std::string(refused, refused + 3);
  }
  if (ResResolveBitmapName(context_, u"logo.bmp", path, MAX_PATH)) {
    const std::u16string full(path);
    EXPECT_TRUE(full.ends_with(u"\\logo.bmp"));
    EXPECT_EQ(full.find(u".."), std::u16string::npos);
  }
}

}  // namespace
}  // namespace zema::testing
