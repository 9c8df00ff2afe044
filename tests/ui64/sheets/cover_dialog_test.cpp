// The Covers and Chapters dialog on each sample model: what the printer cannot use (the back
// cover and inside cover without a back-cover unit, the paper type of inserted sheets, chapters
// without chapter slots) is hidden; the slip sheets offer the trays the covers offer; Restore
// Defaults is there to press only once something differs from the defaults, and puts it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

namespace ui = winsim::testing::ui;

constexpr int kCoversButton = 3533, kCoverOn = 2071, kRestore = 3955;
constexpr int kCoverDialog = 3940, kCoverTray = 2440, kSlipDialog = 3946, kSlipTray = 2443, kSlipMedia = 2863;
constexpr int kHiddenHere[] = {3941, 3942, 3943, 3944, 2726, 3945, 2813};

bool Shown(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control && IsWindowVisible(control);
}

bool Enabled(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control && IsWindowEnabled(control);
}

TEST_F(SheetScriptTest, TheCoversDialogOffersWhatThePrinterCanUse) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name)));
    winsim::testing::ResetUserScript();
    std::vector<int> shown_but_unusable;
    bool restore_at_defaults = true, restore_after_change = false, restore_after_restore = true;
    UINT cover_after_restore = BST_CHECKED;
    std::vector<std::u16string> cover_trays, slip_trays;
    bool slip_media_shown = true;
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kCoversButton)); }),
                   ui::Click(kCoversButton), ui::Call([&](HWND dialog) {
                     for (int id : kHiddenHere)
                       if (Shown(dialog, id)) shown_but_unusable.push_back(id);
                     restore_at_defaults = Enabled(dialog, kRestore);
                   }),
                   ui::Click(kCoverDialog),
                   ui::Call([&](HWND dialog) { cover_trays = ComboEntries(GetDlgItem(dialog, kCoverTray)); }),
                   ui::Click(IDCANCEL), ui::Click(kSlipDialog), ui::Call([&](HWND dialog) {
                     slip_trays = ComboEntries(GetDlgItem(dialog, kSlipTray));
                     slip_media_shown = Shown(dialog, kSlipMedia);
                   }),
                   ui::Click(IDCANCEL), ui::Check(kCoverOn, BST_CHECKED),
                   ui::Call([&](HWND dialog) { restore_after_change = Enabled(dialog, kRestore); }),
                   ui::Click(kRestore), ui::Call([&](HWND dialog) {
                     cover_after_restore = IsDlgButtonChecked(dialog, kCoverOn);
                     restore_after_restore = Enabled(dialog, kRestore);
                   }),
                   ui::Click(IDOK), ui::Click(IDOK)},
                  out),
              IDOK);
    EXPECT_EQ(shown_but_unusable, std::vector<int>{});
    EXPECT_FALSE(slip_media_shown);
    EXPECT_FALSE(cover_trays.empty());
    EXPECT_EQ(slip_trays, cover_trays);
    EXPECT_FALSE(restore_at_defaults);
    EXPECT_TRUE(restore_after_change);
    EXPECT_EQ(cover_after_restore, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(restore_after_restore);
  }
}

}  // namespace
}  // namespace zema::testing
