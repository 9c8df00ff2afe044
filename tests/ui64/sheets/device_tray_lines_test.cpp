// The tray lines of the device sheet's settings page show more than the tray's name: the paper
// the tray holds follows it, with how it lies and its media, on each sample model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

namespace ui = winsim::testing::ui;

constexpr int kFirstTrayLine = 2410;

using DeviceTrayLines = SheetScriptTest;

TEST_F(DeviceTrayLines, ATrayLineShowsThePaperAfterTheTraysName) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(std::string(p.name, p.name + 16));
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

}  // namespace
}  // namespace zema::testing
