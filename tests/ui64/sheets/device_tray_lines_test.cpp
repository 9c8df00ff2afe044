// The device sheet's settings page: its tray lines show more than the tray's name (the paper the
// tray holds follows it, with how it lies and its media), and its installed-options picture
// shows the printer with the options fitted to it, on each sample model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../sheet_script.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "storage/item_persistence.h"
#include "storage/printer_data.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace device_tray_lines_test {

namespace ui = winsim::testing::ui;

constexpr int kFirstTrayLine = 2410;

using DeviceTrayLines = SheetScriptTest;

TEST_F(DeviceTrayLines, ATrayLineShowsThePaperAfterTheTraysName) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    LONG caption = -1, inked_to = -1;
    RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                     ASSERT_TRUE(ShowPageWith(sheet, kFirstTrayLine));
                     PumpMessages();
                     HWND line = GetDlgItem(CurrentPage(sheet), kFirstTrayLine);
                     ASSERT_NE(line, nullptr);
                     // The width of the tray's name in the line's font.
                     char16_t text[64] = {};
                     const int length = GetWindowTextW(line, text, 64);
                     HDC dc = GetDC(line);
                     HGDIOBJ font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(line, WM_GETFONT, 0, 0)));
                     SIZE size{};
                     GetTextExtentPoint32W(dc, text, length, &size);
                     SelectObject(dc, font);
                     ReleaseDC(line, dc);
                     caption = size.cx;
                     const auto picture = winsim::testing::PaintWindowPicture(line);
                     for (LONG y = 0; y < picture.height; ++y)
                       for (LONG x = 0; x < picture.width; ++x)
                         if (picture.At(x, y) != GetSysColor(COLOR_BTNFACE)) inked_to = std::max(inked_to, x);
                     winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                   }));
    ASSERT_GT(caption, 0);
    EXPECT_GT(inked_to, caption + 8) << "the line shows the tray's name alone";
  }
}

// The printer picture draws each option over the base in a band of its own under the body: a
// point in the middle of each band is the option's (white paper for the rolls and the folded
// paper, the drawer's grey for the cut-sheet feeder) only while the option is fitted.
TEST_F(DeviceTrayLines, TheInstalledOptionsPictureShowsTheOptionsFitted) {
  constexpr int kPrinterPicture = 3610;
  struct Band {
    const char* what;
    int item;
    LONG y;
    COLORREF shown;
  };
  constexpr COLORREF kPaper = RGB(0xFF, 0xFF, 0xFF), kDrawer = RGB(0xD8, 0xD8, 0xD8);
  const Band bands[] = {{"first roll feeder", 10034, 29, kPaper},
                        {"second roll feeder", 10036, 37, kPaper},
                        {"cut-sheet feeder", 10035, 45, kDrawer},
                        {"fan-fold unit", 10296, 55, kPaper}};
  // The first sample printer gets the first roll feeder and the cut-sheet feeder, the second
  // keeps none, so each band is seen both ways.
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    const bool fit = p.handle == printer_;
    const bool fitted[4] = {fit, false, fit, false};
    DriverContext* context = ContextOpen(p.handle, p.handle, kClassSheets);
    ASSERT_NE(context, nullptr);
    for (int i = 0; i < 4; ++i) {
      ItemSetValue(context, bands[i].item, fitted[i] ? 1 : 0);
      ASSERT_TRUE(PrnDataWriteAsAdministrator(p.name, [&](HANDLE admin) {
        return PrnDataWriteItem(admin, context, ItemFind(context, bands[i].item)) != 0;
      })) << bands[i].what;
    }
    ContextRelease(context, kReleaseDestroy);
    winsim::testing::WindowPicture picture;
    RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                     ASSERT_TRUE(ShowPageWith(sheet, kPrinterPicture));
                     PumpMessages();
                     picture = winsim::testing::PaintWindowPicture(GetDlgItem(CurrentPage(sheet), kPrinterPicture));
                     winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                   }));
    ASSERT_GT(picture.width, 60);
    EXPECT_EQ(picture.At(picture.width / 2 - 1, 2), kPaper) << "the base: a sheet coming out of the printer";
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(picture.At(37, bands[i].y) == bands[i].shown, fitted[i])
          << bands[i].what << (fitted[i] ? " fitted" : " not fitted");
  }
}

}  // namespace device_tray_lines_test
}  // namespace zema::testing
