// The device sheet's buttons open their dialogs, and what a dialog's OK confirmed is what the
// sheet shows when it opens again.
#include <gtest/gtest.h>

#include <string>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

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
    SCOPED_TRACE(std::string(p.name, p.name + 16));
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

}  // namespace
}  // namespace zema::testing
