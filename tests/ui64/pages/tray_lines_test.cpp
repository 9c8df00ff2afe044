// The tray status lines of the cover dialog of the sample printer: a line paints its caption in
// the menu text colour over the button face; erasing the page paints its first visible line; a
// control that is no tray line, or a message other than painting or erasing, is left to others. A
// line bound to no setting (the chapter dialog's tray lines) starts with its own text, the tray's
// name, not with a bare separator.
#include <gtest/gtest.h>

#include <vector>

#include "../modules/feature_dialogs.h"
#include "controls/control_types.h"
#include "pages/page_hooks.h"
#include "winsim/user_script.h"

namespace zema::testing {
namespace {

namespace script = winsim::testing::ui;

constexpr int kCoverPage = 1030, kFirstTray = 2458, kTrayCombo = 2440;

using TrayLines = FeatureDialogTest;

TEST_F(TrayLines, TheCoverDialogPaintsItsTrayLines) {
  int inked = -1;
  INT_PTR erased = -1, other_control = -1, other_message = -1;
  Run(context_, kCoverPage, {script::Call([&](HWND dialog) {
                               HWND line = GetDlgItem(dialog, kFirstTray);
                               ASSERT_NE(line, nullptr);
                               const auto picture = winsim::testing::PaintWindowPicture(line);
                               inked = 0;
                               for (COLORREF pixel : picture.pixels) inked += pixel == GetSysColor(COLOR_MENUTEXT);
                               UiPage* page = PageFind(context_, kCoverPage);
                               erased = ui::PageDrawTrayLines(context_, page, nullptr, WM_ERASEBKGND);
                               other_control = ui::PageDrawTrayLines(context_, page, ui::ControlFindOnPage(page, kTrayCombo), WM_PAINT);
                               other_message = ui::PageDrawTrayLine(context_, page, ui::ControlFindOnPage(page, kFirstTray),
                                                                    WM_MOUSEMOVE, 0, 0);
                             }),
                             script::Click(IDCANCEL)});
  EXPECT_GT(inked, 0);
  EXPECT_EQ(erased, 1);
  EXPECT_EQ(other_control, 0);
  EXPECT_EQ(other_message, 0);
}

TEST_F(TrayLines, ALineBoundToNoSettingStartsWithItsOwnText) {
  constexpr int kChapterPage = 1044;
  constexpr int kUnboundLines[] = {2772, 2782};
  for (const int id : kUnboundLines) {
    SCOPED_TRACE(id);
    std::vector<COLORREF> named, unnamed;
    Run(context_, kChapterPage, {script::Call([&](HWND dialog) {
                                   HWND line = GetDlgItem(dialog, id);
                                   ASSERT_NE(line, nullptr);
                                   SetWindowTextW(line, u"Tray 9");
                                   named = winsim::testing::PaintWindowPicture(line).pixels;
                                   SetWindowTextW(line, u"");
                                   unnamed = winsim::testing::PaintWindowPicture(line).pixels;
                                 }),
                                 script::Click(IDCANCEL)});
    ASSERT_FALSE(named.empty());
    EXPECT_NE(named, unnamed) << "the line's text is not part of what it shows";
  }
}

}  // namespace
}  // namespace zema::testing
