// The tray status lines of the cover dialog of the sample printer: a line paints its caption in
// the menu text colour over the button face; erasing the page paints its first visible line; a
// control that is no tray line, or a message other than painting or erasing, is left to others. A
// line bound to no setting (the chapter dialog's tray lines) starts with its own text, the tray's
// name, not with a bare separator. A line bound to a tray setting shows the paper of the tray
// chosen there. The cover tray the printer reported carries its note, and both
// ways a tray's paper lies have their picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../modules/feature_dialogs.h"
#include "clients/bidi_client.h"
#include "controls/control_types.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pages/page_hooks.h"
#include "pages/picture_drawing.h"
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

// A line bound to a tray setting (the cover, slip-sheet and body trays) shows the paper of the
// tray that setting holds: Tray 2 chosen, the line follows Tray 2's media, not Tray 1's.
TEST_F(TrayLines, ALineShowsThePaperOfTheTrayItsSettingHolds) {
  constexpr int kMarkPage = 1031, kTray2 = 3, kTray2Media = 10208, kMediaList = 1636, kTransparency = 13;
  struct Line {
    int page, id, setting;
  };
  constexpr Line kLines[] = {{kCoverPage, 2458, item::zdmCoverInputTray}, {kCoverPage, 2462, item::dmDefaultSource},
                             {kMarkPage, 2518, item::zdmMPInputTray}, {kMarkPage, 2462, item::dmDefaultSource}};
  const ItemValue plain = ItemGetValue(context_, kTray2Media, nullptr);
  const ItemValue transparency = ItemUiToValue(context_, ItemFind(context_, kMediaList), kTransparency);
  ASSERT_NE(plain, transparency);
  for (const Line& line : kLines) {
    SCOPED_TRACE(line.id);
    ItemSetUiValue(context_, line.setting, kTray2);
    auto paint = [&](ItemValue media) {
      ItemSetValue(context_, kTray2Media, media);
      std::vector<COLORREF> pixels;
      Run(context_, line.page, {script::Call([&](HWND dialog) {
                                  HWND window = GetDlgItem(dialog, line.id);
                                  ASSERT_NE(window, nullptr);
                                  pixels = winsim::testing::PaintWindowPicture(window).pixels;
                                }),
                                script::Click(IDCANCEL)});
      return pixels;
    };
    const std::vector<COLORREF> on_plain = paint(plain);
    ASSERT_FALSE(on_plain.empty());
    EXPECT_NE(paint(transparency), on_plain) << "the line does not follow the chosen tray's media";
    ItemSetValue(context_, kTray2Media, plain);
  }
}

// The cover tray list notes the tray the printer reported as its cover tray, and only once the
// printer has reported it.
TEST_F(TrayLines, TheTrayThePrinterReportedAsCoverTrayCarriesTheNote) {
  struct Entry {
    std::u16string text;
    LPARAM option;
  };
  auto entries = [&] {
    std::vector<Entry> found;
    Run(context_, kCoverPage, {script::Call([&](HWND dialog) {
                                 HWND combo = GetDlgItem(dialog, kTrayCombo);
                                 ASSERT_NE(combo, nullptr);
                                 const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
                                 for (LRESULT i = 0; i < count; ++i) {
                                   char16_t text[1100] = {};
                                   SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                                   found.push_back({text, static_cast<LPARAM>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0))});
                                 }
                               }),
                               script::Click(IDCANCEL)});
    return found;
  };
  const std::vector<Entry> plain = entries();
  ASSERT_GE(plain.size(), 2u);
  UiControl* combo = ui::ControlFindOnPage(PageFind(context_, kCoverPage), kTrayCombo);
  ASSERT_NE(combo, nullptr);
  ItemSetValue(context_, item::zdmCoverDefTray, ItemUiToValue(context_, combo->item, static_cast<std::int32_t>(plain[1].option)));
  EXPECT_EQ(entries().size(), plain.size());
  for (const Entry& entry : entries()) EXPECT_EQ(entry.text.find(u"   "), std::u16string::npos) << "not reported yet";

  ContextSetBidiFunc(context_, 1);
  char16_t note[1025] = {};
  ASSERT_GT(ResLoadString(context_, 916, note, 1025), 0);
  const std::vector<Entry> noted = entries();
  ASSERT_EQ(noted.size(), plain.size());
  for (std::size_t i = 0; i < noted.size(); ++i)
    EXPECT_EQ(noted[i].text, i == 1 ? plain[i].text + u"   " + note : plain[i].text) << i;
}

// How a tray's paper lies is drawn from the language library's two pictures.
TEST_F(TrayLines, BothWaysAPaperLiesHaveTheirPicture) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (unsigned picture : {6193u, 6194u})
    EXPECT_EQ(ui::ResDrawResourcePicture(context_, dc, 0, 0, picture, ui::kPicturePlain, GetSysColor(COLOR_BTNFACE)), 1)
        << picture;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace zema::testing
