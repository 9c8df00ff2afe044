// The palette of the preview pictures: on a display that needs one, the preview's colours go
// into one palette of 256 entries that is realised in the DC for the drawing and taken out after
// it; on a true-colour display (this machine's) nothing is entered or selected.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "pages/picture_drawing.h"
#include "pages/picture_palette.h"
#include "winsim/palette.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

using namespace zema::ui;

// A memory DC with a small true-colour bitmap selected.
class PaletteDc : public ::testing::Test {
 protected:
  void SetUp() override {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, 8, 2);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
  }
  void TearDown() override {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // The entries of the palette selected in `dc`.
  static std::vector<PALETTEENTRY> Selected(HDC dc) {
    auto palette = static_cast<HPALETTE>(GetCurrentObject(dc, OBJ_PAL));
    std::vector<PALETTEENTRY> entries(GetPaletteEntries(palette, 0, 0, nullptr));
    if (!entries.empty()) GetPaletteEntries(palette, 0, static_cast<UINT>(entries.size()), entries.data());
    return entries;
  }
  static COLORREF Colour(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

  winsim::testing::TestMachine machine_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// A packed 8-bit DIB of one row of `pixels` over `colours`.
std::vector<std::uint8_t> Dib(const std::vector<COLORREF>& colours, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> out(40, 0);
  out[0] = 40;
  out[4] = static_cast<std::uint8_t>(pixels.size());
  out[8] = 1;
  out[12] = 1;
  out[14] = 8;
  out[32] = static_cast<std::uint8_t>(colours.size());
  for (COLORREF c : colours) out.insert(out.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
  std::vector<std::uint8_t> row = pixels;
  row.resize((row.size() + 3) / 4 * 4, 0);
  out.insert(out.end(), row.begin(), row.end());
  return out;
}

TEST_F(PaletteDc, ThisMachinesTrueColourDisplayNeedsNoPalette) {
  EXPECT_FALSE(ResPaletteNeeded());
  HGDIOBJ standard = GetStockObject(DEFAULT_PALETTE);
  struct Case {
    const char* what;
    PicturePalette* palette;
  };
  PicturePalette told_true_colour(0);
  const Case cases[] = {{"the process's, found out from the display", &ResProcessPalette()},
                        {"one told the display is true colour", &told_true_colour}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(c.palette->Needed());
    EXPECT_EQ(c.palette->Use(dc_, 3, RGB(1, 2, 3)), nullptr);
    EXPECT_EQ(c.palette->Use(dc_, -1, 0), nullptr);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PAL), standard) << "nothing selected";
  }
}

TEST_F(PaletteDc, OnAPaletteDisplayTheColoursAreRealisedInTheDc) {
  PicturePalette palette(1);
  ASSERT_TRUE(palette.Needed());
  struct Entry {
    int index;
    COLORREF colour;
  };
  const Entry entries[] = {{0, RGB(10, 20, 30)}, {7, RGB(200, 100, 50)}, {255, RGB(1, 2, 3)}};
  for (const Entry& e : entries) EXPECT_EQ(palette.Use(dc_, e.index, e.colour), nullptr) << e.index;
  // Indexes past the palette and a missing DC store nothing.
  for (int index : {256, 1000, INT_MAX}) EXPECT_EQ(palette.Use(dc_, index, RGB(9, 9, 9)), nullptr) << index;
  EXPECT_EQ(palette.Use(nullptr, 7, RGB(9, 9, 9)), nullptr);

  HGDIOBJ standard = GetStockObject(DEFAULT_PALETTE);
  HPALETTE before = palette.Use(dc_, -1, 0);
  EXPECT_EQ(before, standard) << "the palette the DC had is handed back";
  const std::vector<PALETTEENTRY> realised = Selected(dc_);
  ASSERT_EQ(realised.size(), 256u);
  for (const Entry& e : entries) EXPECT_EQ(Colour(realised[static_cast<std::size_t>(e.index)]), e.colour) << e.index;
  // The caller puts the DC's own palette back and frees the one it made.
  EXPECT_TRUE(DeleteObject(SelectPalette(dc_, before, FALSE)));
  EXPECT_EQ(GetCurrentObject(dc_, OBJ_PAL), standard);
  EXPECT_EQ(palette.Use(nullptr, -1, 0), nullptr) << "no DC, nothing made";
}

// A preview picture at its own size: its colours as the adjustments show them, entered into the
// palette on a palette display, and the DC's palette as it was after the drawing.
TEST_F(PaletteDc, ANaturalSizePreviewEntersItsColoursAndLeavesTheDcsPalette) {
  const std::vector<COLORREF> colours{RGB(64, 64, 64), RGB(0, 200, 0)};
  const std::vector<std::uint8_t> dib = Dib(colours, {0, 1, 1, 0});
  PreviewAdjust brighter;
  brighter.values[0] = 100;
  struct Case {
    const char* what;
    int device;
    bool entered;
  };
  const Case cases[] = {{"a palette display", 1, true}, {"a true-colour display", 0, false}};
  HGDIOBJ standard = GetStockObject(DEFAULT_PALETTE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PicturePalette palette(c.device);
    const SIZE drawn = ResDrawDibNaturalSize(dc_, dib.data(), dib.size(), brighter, false, &palette);
    EXPECT_EQ(drawn.cx, 4);
    EXPECT_EQ(drawn.cy, 1);
    const COLORREF grey = ResAdjustPreviewColor(brighter, colours[0], false);
    const COLORREF green = ResAdjustPreviewColor(brighter, colours[1], false);
    EXPECT_EQ(grey, RGB(101, 101, 101));
    EXPECT_EQ(GetPixel(dc_, 0, 0), grey);
    EXPECT_EQ(GetPixel(dc_, 1, 0), green);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PAL), standard) << "the palette is taken out after the drawing";
    // What the palette holds now: realised in a second DC.
    HDC other = CreateCompatibleDC(dc_);
    HPALETTE before = palette.Use(other, -1, 0);
    EXPECT_EQ(before != nullptr, c.entered);
    if (before) {
      const std::vector<PALETTEENTRY> held = Selected(other);
      ASSERT_EQ(held.size(), 256u);
      EXPECT_EQ(Colour(held[0]), grey);
      EXPECT_EQ(Colour(held[1]), green);
      DeleteObject(SelectPalette(other, before, FALSE));
    }
    DeleteDC(other);
  }
}

}  // namespace
}  // namespace zema::testing
