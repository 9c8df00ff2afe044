// The picture controls of the document sheet, painted as a person sees them: the printer
// picture shows the sheet as it leaves the printer (standing or lying, with the pages laid out
// on it) and the watermark on it, and the copy-guard dialog's previews show the printed and the
// copied page; each picture changes when its settings change.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "pages/picture_resources.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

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
};
// The extent of the pixels of one colour.
Box ExtentOf(const WindowPicture& picture, COLORREF colour) {
  LONG left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (LONG y = 0; y < picture.height; ++y)
    for (LONG x = 0; x < picture.width; ++x)
      if (picture.At(x, y) == colour) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return right < 0 ? Box{} : Box{right - left + 1, bottom - top + 1};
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
    SCOPED_TRACE(std::string(p.name, p.name + 16));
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
    EXPECT_EQ(CountOf(standing, kPageFrame), 0) << "one page per sheet shows no page frames";
    EXPECT_GT(CountOf(four_up, kPageFrame), 0) << "four pages per sheet are framed on it";
    EXPECT_EQ(ExtentOf(four_up, kSheetEdge).height, 68);
    ASSERT_EQ(marked.pixels.size(), plain.pixels.size());
    EXPECT_EQ(CountOf(plain, kPageFrame), 0) << "back to one page per sheet";
    EXPECT_TRUE(marked.pixels != plain.pixels) << "the watermark lies on the sheet";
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
  // Density 4 of 5 tints each channel to 255 * 1 / 5, density 1 to 255 * 4 / 5.
  EXPECT_GT(CountOf(printed, RGB(51, 51, 51)), 1000) << "the printed page is a plain tint";
  EXPECT_GT(CountOf(printed_lighter, RGB(204, 204, 204)), 1000);
  EXPECT_TRUE(printed.pixels != copied.pixels) << "the copied page is not tinted while the guard pattern is off";
}

// A list entry (a preset of the icon list) gets the picture for its own settings in its own
// rectangle, on the list's colour, and the pages' picture colour is as it was afterwards.
using ListEntryPicture = FeatureDialogTest;

TEST_F(ListEntryPicture, DrawsOnTheEntrysColourInsideItsRectangle) {
  const UiControl* bound = ControlFind(context_, nullptr, kPrinterPicture);
  ASSERT_NE(bound, nullptr);
  UiControl picture = *bound;
  picture.node = ModelNodeAddress(ModelFindNodeBySymbol(picture.symbol, context_));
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

// The colour-balance dialog's sample shows its colours as the dialog's brightness, contrast,
// saturation and colour offsets would print them: each block of the sample is its colour through
// the preview adjustment, the settings + 50 each.
using ColourSample = FeatureDialogTest;

TEST_F(ColourSample, FollowsTheColourSettings) {
  constexpr int kSample = 2249;
  constexpr COLORREF kRed = RGB(0xD0, 0x20, 0x20), kSkin = RGB(0xE8, 0xB0, 0x90);
  zema::ui::PageFixupModel(context_);
  const UiControl* bound = ControlFind(context_, nullptr, kSample);
  ASSERT_NE(bound, nullptr);
  ASSERT_EQ(bound->type, 2) << "a picture control";
  const auto* block = static_cast<const std::uint16_t*>(bound->params);
  ASSERT_NE(block, nullptr) << "the sample names the settings it shows";
  EXPECT_EQ(block[0], 1);
  const int items[6] = {item::zdmBrightness,    item::zdmContrast,      item::zdmSaturation,
                        item::zdmColorBalanceR, item::zdmColorBalanceG, item::zdmColorBalanceB};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(block[3 + i], items[i]) << "the default setting of word " << 3 + i;
  UiControl picture = *bound;
  picture.node = ModelNodeAddress(ModelFindNodeBySymbol(picture.symbol, context_));
  ASSERT_NE(picture.node, nullptr);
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

}  // namespace
}  // namespace zema::testing
