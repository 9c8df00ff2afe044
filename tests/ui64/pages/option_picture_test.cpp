// The picture controls of the document sheet, painted as a person sees them: the printer
// picture shows the sheet as it leaves the printer (standing or lying, with the pages laid out
// on it) and the watermark on it, and the copy-guard dialog's previews show the printed and the
// copied page; each picture changes when its settings change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../modules/feature_dialogs.h"
#include "../sheet_script.h"
#include "items/control_lookup.h"
#include "model/control_state.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "pages/option_picture.h"
#include "pages/page_hooks.h"
#include "pages/page_ids.h"
#include "pages/picture_drawing.h"
#include "pages/picture_placement.h"
#include "pages/picture_resources.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace option_picture_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;
using winsim::testing::WindowPicture;

constexpr int kPrinterPicture = 2039, kLandscape = 2027, kPortrait = 2026;
constexpr int kNupCheck = 3547, kNupKind = 2083, kWatermarkCheck = 2088, kNewTextWatermark = 2091,
              kCopyGuardCheck = 3552, kCopyGuardButton = 3560;
// The text watermark dialog: name, text, density and size.
constexpr int kWatermarkName = 2310, kWatermarkText = 2312, kWatermarkDensity = 3781, kWatermarkSize = 3783;
constexpr int kPrintedPreview = 2931, kCopiedPreview = 2943, kCopyGuardDensity = 4027;
// The sheet's edge and the frames of the pages laid out on it, as the picture library draws them.
constexpr COLORREF kSheetEdge = RGB(0x40, 0x40, 0x40), kPageFrame = RGB(0x70, 0x70, 0x70);

struct Box {
  LONG width = 0, height = 0;
  LONG left = 0, top = 0;
};
// The extent of the pixels of one colour.
template <typename PixelAt>
Box ExtentOf(LONG width, LONG height, COLORREF colour, PixelAt at) {
  LONG left = width, top = height, right = -1, bottom = -1;
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x)
      if (at(x, y) == colour) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return right < 0 ? Box{} : Box{right - left + 1, bottom - top + 1, left, top};
}
Box ExtentOf(const WindowPicture& picture, COLORREF colour) {
  return ExtentOf(picture.width, picture.height, colour, [&](LONG x, LONG y) { return picture.At(x, y); });
}
// Whether a sheet (its edge `edge`, one pixel of shadow right and below it) stands in the middle of
// a picture of width × height: as much room on either side, but for the odd pixel.
::testing::AssertionResult SheetInTheMiddle(const Box& edge, LONG width, LONG height) {
  const LONG right = width - (edge.left + edge.width + 1), bottom = height - (edge.top + edge.height + 1);
  if (edge.width > 0 && std::abs(edge.left - right) <= 1 && std::abs(edge.top - bottom) <= 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "sheet at " << edge.left << "," << edge.top << " of " << edge.width << " x "
                                       << edge.height << " leaves " << right << " right and " << bottom << " below";
}
long CountOf(const WindowPicture& picture, COLORREF colour) {
  return static_cast<long>(std::count(picture.pixels.begin(), picture.pixels.end(), colour));
}

WindowPicture PictureOf(HWND window, int control_id) {
  HWND control = GetDlgItem(window, control_id);
  EXPECT_NE(control, nullptr) << control_id;
  return control ? winsim::testing::PaintWindowPicture(control) : WindowPicture{};
}

// The printer picture of the Basic page, taken after the other pages' settings changed.
UiAction TakePrinterPicture(WindowPicture& out) {
  return ui::Call([&out](HWND sheet) {
    ASSERT_TRUE(ShowPageWith(sheet, kPrinterPicture));
    out = PictureOf(CurrentPage(sheet), kPrinterPicture);
  });
}

// Brings the page with the control to the front, for the actions after it.
UiAction FrontPageWith(int control_id) {
  return ui::Call([control_id](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, control_id)); });
}

using OptionPictures = SheetScriptTest;

TEST_F(OptionPictures, PrinterPictureFollowsOrientationPagesPerSheetAndWatermark) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    WindowPicture standing, lying, four_up, plain, marked;
    const std::vector<UiAction> watermark{ui::Click(kNewTextWatermark),      ui::Type(kWatermarkName, u"Draft"),
                                          ui::Type(kWatermarkText, u"DRAFT"),  ui::Type(kWatermarkDensity, u"80"),
                                          ui::Type(kWatermarkSize, u"144"),    ui::Click(IDOK),
                                          ui::Check(kWatermarkCheck, BST_CHECKED)};
    std::vector<UiAction> actions{TakePrinterPicture(standing), ui::Click(kLandscape), TakePrinterPicture(lying),
                                  ui::Click(kPortrait),
                                  // Four pages per sheet, then back to one.
                                  FrontPageWith(kNupCheck), ui::Click(kNupCheck), ui::Call([](HWND sheet) {
                                    const auto entries = ComboEntries(GetDlgItem(CurrentPage(sheet), kNupKind));
                                    ASSERT_GT(entries.size(), 1u);
                                    ASSERT_EQ(entries[1], u"4 pages per sheet");
                                  }),
                                  ui::Select(kNupKind, 1), TakePrinterPicture(four_up), FrontPageWith(kNupCheck),
                                  ui::Click(kNupCheck), TakePrinterPicture(plain), FrontPageWith(kNupCheck)};
    actions.insert(actions.end(), watermark.begin(), watermark.end());
    actions.push_back(TakePrinterPicture(marked));
    actions.push_back(ui::Click(IDCANCEL));
    Buffer out;
    Run(p.handle, p.name, std::move(actions), out);

    const Box up = ExtentOf(standing, kSheetEdge), across = ExtentOf(lying, kSheetEdge);
    EXPECT_EQ(up.width, 49);
    EXPECT_EQ(up.height, 68);
    EXPECT_EQ(across.width, 67);
    EXPECT_EQ(across.height, 49);
    // The watermark is drawn centred on the picture, so the sheet it lies on must be there too.
    EXPECT_TRUE(SheetInTheMiddle(up, standing.width, standing.height)) << "standing";
    EXPECT_TRUE(SheetInTheMiddle(across, lying.width, lying.height)) << "lying";
    EXPECT_TRUE(SheetInTheMiddle(ExtentOf(four_up, kSheetEdge), four_up.width, four_up.height)) << "four up";
    EXPECT_EQ(CountOf(standing, kPageFrame), 0) << "one page per sheet shows no page frames";
    EXPECT_GT(CountOf(four_up, kPageFrame), 0) << "four pages per sheet are framed on it";
    EXPECT_EQ(ExtentOf(four_up, kSheetEdge).height, 68);
    ASSERT_EQ(marked.pixels.size(), plain.pixels.size());
    EXPECT_EQ(CountOf(plain, kPageFrame), 0) << "back to one page per sheet";
    EXPECT_TRUE(marked.pixels != plain.pixels) << "the watermark lies on the sheet";
  }
}

// The orientation pictures of the Presets and Basic pages show the sheet as the document lies on
// it. After a click on the other orientation the picture shows that sheet alone, as the control
// stands before anything paints it again: the icon of the orientation just left does not stay
// beneath the new one.
TEST_F(OptionPictures, OrientationPictureShowsOnlyTheSheetOfTheOrientationChosen) {
  constexpr int kBasicOrientation = 3536, kPresetsOrientation = 3512;
  for (const int picture_id : {kBasicOrientation, kPresetsOrientation}) {
    SCOPED_TRACE(picture_id);
    winsim::testing::ResetUserScript();
    WindowPicture standing, lying_as_drawn, lying;
    std::vector<UiAction> actions{FrontPageWith(picture_id), ui::Call([&](HWND sheet) {
                                    standing = PictureOf(CurrentPage(sheet), picture_id);
                                  }),
                                  ui::Click(kLandscape), ui::Call([&](HWND sheet) {
                                    HWND control = GetDlgItem(CurrentPage(sheet), picture_id);
                                    lying_as_drawn = winsim::testing::WindowPictureAsDrawn(control);
                                    lying = PictureOf(CurrentPage(sheet), picture_id);
                                  }),
                                  ui::Click(IDCANCEL)};
    Buffer out;
    Run(printer_, kSamplePrinter, std::move(actions), out);
    const Box up = ExtentOf(standing, kSheetEdge), across = ExtentOf(lying, kSheetEdge);
    ASSERT_GT(up.width, 0) << "portrait shows a sheet";
    EXPECT_LT(up.width, up.height) << "portrait: the sheet stands";
    EXPECT_GT(across.width, across.height) << "landscape: the sheet lies on its side";
    const Box drawn = ExtentOf(lying_as_drawn, kSheetEdge);
    EXPECT_EQ(drawn.width, across.width) << "as drawn after the click";
    EXPECT_EQ(drawn.height, across.height) << "as drawn after the click: nothing of the standing sheet is left";
  }
}

TEST_F(OptionPictures, CopyGuardPreviewsFollowTheDensity) {
  WindowPicture printed, copied, printed_lighter;
  std::vector<UiAction> actions{ui::Call([&](HWND sheet) {
    ASSERT_TRUE(ShowPageWith(sheet, kCopyGuardButton));
    winsim::testing::QueueUiActions({
        ui::Click(kCopyGuardCheck),
        ui::Click(kCopyGuardButton),
        ui::Type(kCopyGuardDensity, u"4"),
        ui::Call([&](HWND dialog) {
          printed = PictureOf(dialog, kPrintedPreview);
          copied = PictureOf(dialog, kCopiedPreview);
        }),
        ui::Type(kCopyGuardDensity, u"1"),
        ui::Call([&](HWND dialog) { printed_lighter = PictureOf(dialog, kPrintedPreview); }),
        ui::Click(IDCANCEL),
        ui::Click(IDCANCEL),
    });
  })};
  Buffer out;
  Run(printer_, kSamplePrinter, std::move(actions), out);
  ASSERT_FALSE(printed.pixels.empty());
  EXPECT_EQ(ExtentOf(printed, kSheetEdge).height, 68) << "the printed page is a standing sheet";
  EXPECT_TRUE(SheetInTheMiddle(ExtentOf(printed, kSheetEdge), printed.width, printed.height)) << "printed";
  EXPECT_TRUE(SheetInTheMiddle(ExtentOf(copied, kSheetEdge), copied.width, copied.height)) << "copied";
  // Density 4 of 5 tints each channel to 255 * 1 / 5, density 1 to 255 * 4 / 5.
  EXPECT_GT(CountOf(printed, RGB(51, 51, 51)), 1000) << "the printed page is a plain tint";
  EXPECT_GT(CountOf(printed_lighter, RGB(204, 204, 204)), 1000);
  EXPECT_TRUE(printed.pixels != copied.pixels) << "the copied page is not tinted while the guard pattern is off";
}

// A copy of the picture control `id` of the sheets, bound to its node of the model (a control with
// no node when the sheets have no such picture).
UiControl BoundPicture(DriverContext* context, int id) {
  const UiControl* bound = ControlFind(context, nullptr, id);
  if (!bound) return UiControl{};
  UiControl picture = *bound;
  picture.node = ModelNodeAddress(ModelFindNodeBySymbol(picture.symbol, context));
  return picture;
}

// A list entry (a preset of the icon list) gets the picture for its own settings in its own
// rectangle, on the list's colour, and the pages' picture colour is as it was afterwards.
using ListEntryPicture = FeatureDialogTest;

TEST_F(ListEntryPicture, DrawsOnTheEntrysColourInsideItsRectangle) {
  UiControl picture = BoundPicture(context_, kPrinterPicture);
  ASSERT_NE(picture.node, nullptr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 90, 100);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT entry{10, 10, 80, 90};
  for (const COLORREF colour : {RGB(255, 255, 255), RGB(10, 200, 30)}) {
    SCOPED_TRACE(colour);
    PatBlt(dc, 0, 0, 90, 100, BLACKNESS);
    context_->work->picture_background = colour;
    zema::ui::PageDrawOptionPicture(context_, nullptr, &picture, dc, &entry);
    EXPECT_EQ(context_->work->picture_background, colour);
    EXPECT_EQ(GetPixel(dc, 11, 11), colour) << "around the sheet the entry's colour shows";
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0)) << "nothing outside the entry";
    EXPECT_EQ(GetPixel(dc, 85, 95), RGB(0, 0, 0));
    // The standing sheet in the middle of the entry: its edge 49 pixels wide.
    int edge = 0;
    for (int x = entry.left; x < entry.right; ++x) edge += GetPixel(dc, x, 45) == kSheetEdge;
    EXPECT_EQ(edge, 2) << "the sheet's left and right edges cross the middle row";
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// Where a picture lands in the window it is drawn into: exactly where the picture-part table puts
// it. A picture the table has no row for sits at the window's top-left corner; a sheet whose row
// centres it stands in the middle, and so does the sheet of the Basic page's printer picture,
// whose watermark preview is drawn centred on the window.
using PictureInWindow = FeatureDialogTest;

TEST_F(PictureInWindow, LandsWhereThePicturePartTablePutsIt) {
  constexpr COLORREF kGround = RGB(1, 2, 3), kTileFrame = RGB(0x20, 0x30, 0x80);
  enum class Drawer { Placed, PrinterPicture };
  struct Case {
    const char* what;
    Drawer drawer;
    unsigned picture;    // Placed: the picture drawn
    COLORREF mark;       // the colour that shows where the picture went
    SIZE window;         // the window's client size
    bool in_the_middle;  // else at the top-left corner
  };
  const Case cases[] = {
      {"a picture without a row", Drawer::Placed, 6137, kTileFrame, {120, 90}, false},
      {"a standing sheet centred by its row", Drawer::Placed, 6013, kSheetEdge, {120, 90}, true},
      {"a lying sheet centred by its row", Drawer::Placed, 6014, kSheetEdge, {120, 90}, true},
      {"the Basic page's printer picture", Drawer::PrinterPicture, 0, kSheetEdge, {184, 123}, true},
  };
  UiPage* basic = PageFind(context_, page::ZPD_IDD_BASIC);
  ASSERT_NE(basic, nullptr);
  UiControl printer = BoundPicture(context_, kPrinterPicture);
  ASSERT_NE(printer.node, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.drawer == Drawer::Placed) {
      // The case's picture is one the table has no row for, or one whose row centres it.
      const PicturePartRow* row = zema::ui::ResPicturePartOf(c.picture);
      constexpr std::uint32_t kCentred = zema::ui::kPictureCentreX | zema::ui::kPictureMiddleY;
      ASSERT_EQ(row != nullptr, c.in_the_middle);
      if (row) {
        ASSERT_EQ(row->flags & kCentred, kCentred);
      }
    }
    HWND window = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, 0, 0, c.window.cx, c.window.cy, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, c.window.cx);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, c.window.cx, c.window.cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH ground = CreateSolidBrush(kGround);
    FillRect(dc, &client, ground);
    DeleteObject(ground);
    if (c.drawer == Drawer::Placed) {
      EXPECT_EQ(zema::ui::ResPlacePicture(context_, nullptr, window, window, dc, nullptr, c.picture,
                                          zema::ui::kPicturePlain, 1),
                1);
    } else {
      printer.window = window;
      zema::ui::PageDrawOptionPicture(context_, basic, &printer, dc, nullptr, true);
    }
    const Box drawn = ExtentOf(c.window.cx, c.window.cy, c.mark, [&](LONG x, LONG y) { return GetPixel(dc, x, y); });
    EXPECT_GT(drawn.width, 0) << "the picture was drawn";
    if (c.in_the_middle) {
      EXPECT_TRUE(SheetInTheMiddle(drawn, c.window.cx, c.window.cy));
    } else {
      EXPECT_EQ(drawn.left, 0);
      EXPECT_EQ(drawn.top, 0);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DestroyWindow(window);
  }
}

// The colour-balance dialog's sample shows its colours as the dialog's brightness, contrast,
// saturation and colour offsets would print them: each block of the sample is its colour through
// the preview adjustment, the settings + 50 each.
using ColourSample = FeatureDialogTest;

TEST_F(ColourSample, FollowsTheColourSettings) {
  constexpr int kSample = 2249;
  constexpr COLORREF kRed = RGB(0xD0, 0x20, 0x20), kSkin = RGB(0xE8, 0xB0, 0x90);
  zema::ui::PageFixupModel(context_);
  UiControl picture = BoundPicture(context_, kSample);
  ASSERT_NE(picture.node, nullptr);
  ASSERT_EQ(picture.type, 2) << "a picture control";
  const auto* block = static_cast<const std::uint16_t*>(picture.params);
  ASSERT_NE(block, nullptr) << "the sample names the settings it shows";
  EXPECT_EQ(block[0], 1);
  const int items[6] = {item::zdmBrightness,    item::zdmContrast,      item::zdmSaturation,
                        item::zdmColorBalanceR, item::zdmColorBalanceG, item::zdmColorBalanceB};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(block[3 + i], items[i]) << "the default setting of word " << 3 + i;
  const bool grey = ItemGetUiValue(context_, item::zdmMachineTypeColor, nullptr) == 0;

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 32);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT entry{0, 0, 48, 32};  // the sample's own size: no stretching
  struct Case {
    const char* what;
    std::int32_t settings[6];
  };
  const Case cases[] = {
      {"neutral", {0, 0, 0, 0, 0, 0}},
      {"brighter", {40, 0, 0, 0, 0, 0}},
      {"darker, more contrast", {-30, 25, 0, 0, 0, 0}},
      {"less saturated", {0, 0, -45, 0, 0, 0}},
      {"warmer", {0, 0, 0, 20, 0, -20}},
  };
  std::vector<COLORREF> reds;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zema::ui::PreviewAdjust adjust;
    for (int i = 0; i < 6; ++i) {
      ItemSetUiValue(context_, items[i], c.settings[i]);
      adjust.values[i] = ItemGetUiValue(context_, items[i], nullptr) + 50;
    }
    PatBlt(dc, 0, 0, 48, 32, BLACKNESS);
    zema::ui::PageDrawOptionPicture(context_, nullptr, &picture, dc, &entry);
    EXPECT_EQ(GetPixel(dc, 3, 3), zema::ui::ResAdjustPreviewColor(adjust, kRed, grey)) << "the red block";
    EXPECT_EQ(GetPixel(dc, 30, 28), zema::ui::ResAdjustPreviewColor(adjust, kSkin, grey)) << "the skin block";
    reds.push_back(GetPixel(dc, 3, 3));
  }
  for (std::size_t i = 1; i < reds.size(); ++i) EXPECT_NE(reds[i], reds[0]) << cases[i].what << " changes the sample";
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace option_picture_test
}  // namespace zema::testing
