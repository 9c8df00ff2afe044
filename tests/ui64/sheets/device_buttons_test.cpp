// The device sheet's buttons open their dialogs, and what a dialog's OK confirmed is what the
// sheet shows when it opens again.
#include <gtest/gtest.h>

#include <string>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace device_buttons_test {

namespace ui = winsim::testing::ui;

constexpr int kOptionsButton = 2160, kTotalMemory = 3625, kMemoryLabel = 3615;

std::u16string TextOf(HWND window) {
  char16_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

class DeviceButtons : public SheetScriptTest {
 protected:
  // The memory the device page names.
  std::u16string MemoryShown(const char16_t* name) {
    std::u16string shown;
    RunDeviceSheet(name, ui::Call([&](HWND sheet) {
                     EXPECT_TRUE(ShowPageWith(sheet, kMemoryLabel));
                     PumpMessages();
                     shown = TextOf(GetDlgItem(CurrentPage(sheet), kMemoryLabel));
                     winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                   }));
    return shown;
  }
};

// The printer cannot be asked for its configuration here: the options button says so and still
// opens the option page, whose memory size, confirmed with OK twice, is the one the device page
// names next time; Cancel on the option page keeps what was there.
TEST_F(DeviceButtons, TheOptionPagesMemoryConfirmedWithOkIsWhatTheDevicePageNamesNextTime) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    const std::u16string before = MemoryShown(p.name);
    ASSERT_FALSE(before.empty());
    for (const int closing : {IDCANCEL, IDOK}) {
      bool opened = false;
      std::u16string picked;
      RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                       ASSERT_TRUE(ShowPageWith(sheet, kOptionsButton));
                       PumpMessages();
                       winsim::testing::QueueUiActions(
                           {ui::Call([&](HWND dialog) {
                              opened = true;
                              HWND combo = GetDlgItem(dialog, kTotalMemory);
                              const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
                              ASSERT_GE(count, 2);
                              const int next = static_cast<int>((SendMessageW(combo, CB_GETCURSEL, 0, 0) + 1) % count);
                              char16_t entry[64] = {};
                              SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(next), reinterpret_cast<LPARAM>(entry));
                              picked = entry;
                              winsim::testing::QueueUiActions({ui::Select(kTotalMemory, next), ui::Click(closing)});
                            })});
                       SendMessageW(GetDlgItem(CurrentPage(sheet), kOptionsButton), BM_CLICK, 0, 0);
                       winsim::testing::QueueUiActions({ui::Click(IDOK)});
                     }));
      EXPECT_TRUE(opened) << "the option page opens";
      ASSERT_FALSE(picked.empty());
      EXPECT_NE(picked, before);
      EXPECT_EQ(MemoryShown(p.name), closing == IDOK ? picked : before) << (closing == IDOK ? "OK" : "Cancel");
    }
  }
}

// The option page's own buttons open the extensions and the About box, whose driver line names
// the driver the printer is set up with; its tray table's paper size and type lists have entries.
TEST_F(DeviceButtons, TheOptionPagesButtonsOpenTheirDialogsAndItsTrayListsHaveEntries) {
  constexpr int kExtensions = 3628, kAbout = 3640, kTrayPaper = 2168, kTrayMedia = 2170, kDriverLine = 4320;
  struct Case {
    int button;
    int shown;  // a control of the dialog the button opens
  } cases[] = {{kExtensions, 0}, {kAbout, kDriverLine}};
  const char16_t* drivers[] = {kSampleDriver, u"ORVEN pelora TK H4810 ZEMA"};
  size_t printer = 0;
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    for (const Case& c : cases) {
      bool opened = false;
      std::u16string line;
      size_t paper = 0, media = 0;
      RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                       ASSERT_TRUE(ShowPageWith(sheet, kOptionsButton));
                       PumpMessages();
                       winsim::testing::QueueUiActions({ui::Call([&](HWND options) {
                         paper = static_cast<size_t>(SendMessageW(GetDlgItem(options, kTrayPaper), CB_GETCOUNT, 0, 0));
                         media = static_cast<size_t>(SendMessageW(GetDlgItem(options, kTrayMedia), CB_GETCOUNT, 0, 0));
                         winsim::testing::QueueUiActions({ui::Call([&](HWND dialog) {
                           opened = true;
                           if (c.shown) line = TextOf(GetDlgItem(dialog, c.shown));
                           winsim::testing::QueueUiActions({ui::Key(VK_ESCAPE)});
                         })});
                         SendMessageW(GetDlgItem(options, c.button), BM_CLICK, 0, 0);
                         winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                       })});
                       SendMessageW(GetDlgItem(CurrentPage(sheet), kOptionsButton), BM_CLICK, 0, 0);
                       winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                     }));
      EXPECT_TRUE(opened) << c.button;
      EXPECT_GE(paper, 2u);
      EXPECT_GE(media, 2u);
      if (c.shown == kDriverLine) {
        EXPECT_EQ(line, drivers[printer]);
      }
    }
    ++printer;
  }
}

}  // namespace device_buttons_test
}  // namespace zema::testing
