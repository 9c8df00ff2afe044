// The pictures of the device page's Sort and Rotation dialogs: each shows what its caption or
// its radio button names, and no two of a dialog show the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

namespace ui = winsim::testing::ui;

struct DialogPictures {
  const char* dialog;
  int button;  // on the device page
  std::vector<int> pictures;
};

const DialogPictures kDialogs[] = {
    {"Sort (standard, rotation, shift)", 3602, {3669, 3670, 3671}},
    {"Rotation (portrait, landscape)", 3600, {3664, 3665}},
};

class DialogPicturesTest : public SheetScriptTest {};

TEST_F(DialogPicturesTest, SortAndRotationPicturesShowEachItsOwnDrawing) {
  for (const SamplePrinter& p : Printers()) {
    for (const DialogPictures& d : kDialogs) {
      SCOPED_TRACE(std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name)) + " " + d.dialog);
      std::vector<winsim::testing::WindowPicture> shown;
      RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                       ASSERT_TRUE(ShowPageWith(sheet, d.button));
                       PumpMessages();
                       winsim::testing::QueueUiActions({ui::Call([&](HWND dialog) {
                         for (int id : d.pictures) {
                           HWND picture = GetDlgItem(dialog, id);
                           ASSERT_TRUE(picture && IsWindowVisible(picture)) << id;
                           shown.push_back(winsim::testing::PaintWindowPicture(picture));
                         }
                         winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                       })});
                       SendMessageW(GetDlgItem(CurrentPage(sheet), d.button), BM_CLICK, 0, 0);
                       winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                     }));
      ASSERT_EQ(shown.size(), d.pictures.size());
      for (size_t i = 0; i < shown.size(); ++i) {
        const auto& pixels = shown[i].pixels;
        ASSERT_FALSE(pixels.empty()) << d.pictures[i];
        // A control that draws nothing holds its background only.
        EXPECT_FALSE(std::ranges::all_of(pixels, [&](COLORREF c) { return c == pixels.front(); }))
            << d.pictures[i] << " draws nothing";
        for (size_t j = 0; j < i; ++j)
          EXPECT_NE(pixels, shown[j].pixels) << d.pictures[i] << " shows what " << d.pictures[j] << " shows";
      }
    }
  }
}

}  // namespace
}  // namespace zema::testing
