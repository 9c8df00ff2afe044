// The Covers and Chapters dialog on each sample model: what the printer cannot use (the back
// cover and inside cover without a back-cover unit, the paper type of inserted sheets, chapters
// without chapter slots, which only the H4810's printers have) is hidden; the slip sheets offer the trays the covers offer; Restore
// Defaults is there to press only once something differs from the defaults, and puts it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace cover_dialog_test {

namespace ui = winsim::testing::ui;

constexpr int kCoversButton = 3533, kCoverOn = 2071, kRestore = 3955;
constexpr int kCoverDialog = 3940, kCoverTray = 2440, kSlipDialog = 3946, kSlipTray = 2443, kSlipMedia = 2863;
// The back cover and inside cover (no back-cover unit on either printer) and the chapters, which
// only the H4810's package gives slots: the check box, its button, the list with its caption, its
// column headings and the line that sets it apart.
constexpr int kBackCoverParts[] = {3941, 3942, 3943, 3944};
constexpr int kChapterParts[] = {2726, 3945, 2813, 3947, 3948, 3949, 3950, 3951, 3952, 3953};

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
    const bool chapters = std::u16string(p.name).find(u"4810") != std::u16string::npos;
    std::vector<int> shown_but_unusable, chapters_hidden;
    bool restore_at_defaults = true, restore_after_change = false, restore_after_restore = true;
    UINT cover_after_restore = BST_CHECKED;
    std::vector<std::u16string> cover_trays, slip_trays;
    bool slip_media_shown = true;
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kCoversButton)); }),
                   ui::Click(kCoversButton), ui::Call([&](HWND dialog) {
                     for (int id : kBackCoverParts)
                       if (Shown(dialog, id)) shown_but_unusable.push_back(id);
                     for (int id : kChapterParts) {
                       if (chapters && !Shown(dialog, id)) chapters_hidden.push_back(id);
                       if (!chapters && Shown(dialog, id)) shown_but_unusable.push_back(id);
                     }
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
    EXPECT_EQ(chapters_hidden, std::vector<int>{});
    EXPECT_FALSE(slip_media_shown);
    EXPECT_FALSE(cover_trays.empty());
    EXPECT_EQ(slip_trays, cover_trays);
    EXPECT_FALSE(restore_at_defaults);
    EXPECT_TRUE(restore_after_change);
    EXPECT_EQ(cover_after_restore, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(restore_after_restore);
  }
}

// The H4810's printers have chapter slots from the package: with chapters on, the Chapters
// dialog opens and offers its kinds and trays, a chapter is added there, and the covers dialog's
// list shows its lines.
TEST_F(SheetScriptTest, TheH4810OffersChaptersFromThePackage) {
  constexpr int kChapterOn = 2726, kChapterButton = 3945, kChapterList = 2813;
  constexpr int kPageEdit = 2776, kAdd = 3981, kKind = 3972, kTray = 2771;
  std::vector<std::u16string> kinds, trays;
  LRESULT listed = 0;
  Buffer out;
  EXPECT_EQ(Run(second_, u"Zema Sample 4810",
                {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kCoversButton)); }),
                 ui::Click(kCoversButton), ui::Check(kChapterOn, BST_CHECKED), ui::Click(kChapterButton),
                 ui::Call([&](HWND dialog) {
                   kinds = ComboEntries(GetDlgItem(dialog, kKind));
                   trays = ComboEntries(GetDlgItem(dialog, kTray));
                 }),
                 ui::Type(kPageEdit, u"3"), ui::Click(kAdd), ui::Click(IDOK),
                 ui::Call([&](HWND dialog) { listed = SendMessageW(GetDlgItem(dialog, kChapterList), LB_GETCOUNT, 0, 0); }),
                 ui::Click(IDOK), ui::Click(IDOK)},
                out),
            IDOK);
  EXPECT_FALSE(kinds.empty());
  EXPECT_FALSE(trays.empty());
  EXPECT_GT(listed, 0);
}

// The Cover Sheet and Slip Sheets dialogs picture the paper sources with the one the sheet is
// taken from picked out in light blue, and the picked one follows the tray chosen: tray 1 and 2
// where they lie beside the bypass tray, tray 3 under them, the bypass tray on the left.
TEST_F(SheetScriptTest, TheCoverAndSlipPicturesPickOutTheTrayChosen) {
  constexpr int kCoverPicture = 3869, kSlipPicture = 3880;
  constexpr COLORREF kPicked = RGB(0x99, 0xCC, 0xFF);
  struct Where {
    const char16_t* entry;
    RECT box;  // where the picked drawer lies in the picture
  };
  const Where places[] = {{u"Tray 1", {22, 0, 72, 18}},
                          {u"Tray 2", {22, 18, 72, 36}},
                          {u"Tray 3", {22, 36, 72, 54}},
                          {u"Bypass", {0, 0, 22, 36}}};
  struct Dialog {
    int button, combo, picture;
  };
  for (const SamplePrinter& p : Printers()) {
    const Dialog dialogs[] = {{kCoverDialog, kCoverTray, kCoverPicture}, {kSlipDialog, kSlipTray, kSlipPicture}};
    for (const Dialog& d : dialogs) {
      SCOPED_TRACE(std::to_string(d.button) + " " + NarrowText(p.name));
      winsim::testing::ResetUserScript();
      std::vector<std::u16string> entries;
      std::vector<RECT> picked;  // the picked pixels' extent for each entry in turn
      auto take = ui::Call([&](HWND dialog) {
        const auto picture = winsim::testing::PaintWindowPicture(GetDlgItem(dialog, d.picture));
        RECT extent{picture.width, picture.height, -1, -1};
        for (LONG y = 0; y < picture.height; ++y)
          for (LONG x = 0; x < picture.width; ++x)
            if (picture.At(x, y) == kPicked) {
              extent.left = std::min(extent.left, x), extent.top = std::min(extent.top, y);
              extent.right = std::max(extent.right, x + 1), extent.bottom = std::max(extent.bottom, y + 1);
            }
        picked.push_back(extent);
      });
      std::vector<winsim::testing::UiAction> actions{
          ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kCoversButton)); }), ui::Click(kCoversButton),
          ui::Click(d.button), ui::Call([&](HWND dialog) {
            entries = ComboEntries(GetDlgItem(dialog, d.combo));
            std::vector<winsim::testing::UiAction> each;
            for (size_t i = 0; i < entries.size(); ++i) {
              each.push_back(ui::Select(d.combo, static_cast<int>(i)));
              each.push_back(take);
            }
            each.push_back(ui::Click(IDCANCEL));
            each.push_back(ui::Click(IDCANCEL));
            each.push_back(ui::Click(IDCANCEL));
            winsim::testing::QueueUiActions(std::move(each));
          })};
      Buffer out;
      Run(p.handle, p.name, std::move(actions), out);
      ASSERT_FALSE(entries.empty());
      ASSERT_EQ(picked.size(), entries.size());
      for (size_t i = 0; i < entries.size(); ++i) {
        const Where* where = nullptr;
        for (const Where& w : places)
          if (entries[i].rfind(w.entry, 0) == 0) where = &w;
        ASSERT_NE(where, nullptr) << std::string(entries[i].begin(), entries[i].end());
        const RECT& r = picked[i];
        EXPECT_GT(r.right, r.left) << "something is picked out for entry " << i;
        EXPECT_GE(r.left, where->box.left) << i;
        EXPECT_GE(r.top, where->box.top) << i;
        EXPECT_LE(r.right, where->box.right) << i;
        EXPECT_LE(r.bottom, where->box.bottom) << i;
      }
    }
  }
}

}  // namespace cover_dialog_test
}  // namespace zema::testing
