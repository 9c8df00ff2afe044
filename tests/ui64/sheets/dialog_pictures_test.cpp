// The pictures of the device page's Sort and Rotation dialogs: each shows what its caption or
// its radio button names, and no two of a dialog show the same; a picture of a way of sorting
// the printer does not offer (Shift without the finisher) is not shown.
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

struct Picture {
  int id;
  int choice;  // the radio button whose choice it shows, 0 for a picture over a caption
};

struct DialogPictures {
  const char* dialog;
  int button;  // on the device page
  std::vector<Picture> pictures;
};

const DialogPictures kDialogs[] = {
    {"Sort (standard, rotation, shift)", 3602, {{3669, 2184}, {3670, 2186}, {3671, 2185}}},
    {"Rotation (portrait, landscape)", 3600, {{3664, 0}, {3665, 0}}},
};

class DialogPicturesTest : public SheetScriptTest {};

TEST_F(DialogPicturesTest, SortAndRotationPicturesShowEachItsOwnDrawing) {
  for (const SamplePrinter& p : Printers()) {
    for (const DialogPictures& d : kDialogs) {
      SCOPED_TRACE(std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name)) + " " + d.dialog);
      std::vector<winsim::testing::WindowPicture> shown;
      std::vector<bool> offered;
      RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                       ASSERT_TRUE(ShowPageWith(sheet, d.button));
                       PumpMessages();
                       winsim::testing::QueueUiActions({ui::Call([&](HWND dialog) {
                         for (const Picture& p : d.pictures) {
                           HWND picture = GetDlgItem(dialog, p.id);
                           ASSERT_TRUE(picture && IsWindowVisible(picture)) << p.id;
                           shown.push_back(winsim::testing::PaintWindowPicture(picture));
                           offered.push_back(p.choice == 0 || IsWindowVisible(GetDlgItem(dialog, p.choice)));
                         }
                         winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                       })});
                       SendMessageW(GetDlgItem(CurrentPage(sheet), d.button), BM_CLICK, 0, 0);
                       winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                     }));
      ASSERT_EQ(shown.size(), d.pictures.size());
      for (size_t i = 0; i < shown.size(); ++i) {
        const int id = d.pictures[i].id;
        const auto& pixels = shown[i].pixels;
        ASSERT_FALSE(pixels.empty()) << id;
        // A control that draws nothing holds its background only.
        const bool flat = std::ranges::all_of(pixels, [&](COLORREF c) { return c == pixels.front(); });
        EXPECT_EQ(flat, !offered[i]) << id << (offered[i] ? " draws nothing" : " shows a choice not offered");
        for (size_t j = 0; j < i; ++j) {
          if (!offered[i] || !offered[j]) continue;
          EXPECT_NE(pixels, shown[j].pixels) << id << " shows what " << d.pictures[j].id << " shows";
        }
      }
    }
  }
}

}  // namespace
}  // namespace zema::testing
