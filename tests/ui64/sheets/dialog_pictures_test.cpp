// The pictures of the dialogs: each shows what its caption or its radio button names, and no two
// of a dialog show the same; the picture of a choice the dialog does not offer (Shift without
// the finisher, the orientations of a roll whose tray is not the one chosen or that no setting
// stands behind) goes with its button. The Cover Sheet and Slip Sheets dialogs picture their
// sheets as the document lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace dialog_pictures_test {

namespace ui = winsim::testing::ui;

struct Picture {
  int id;
  int choice;  // the radio button whose choice it shows, 0 for a picture over a caption
};

struct DialogPictures {
  const char* dialog;
  int button;  // on a page of the device sheet
  std::vector<Picture> pictures;
};

const DialogPictures kDialogs[] = {
    {"Sort (standard, rotation, shift)", 3602, {{3669, 2184}, {3670, 2186}, {3671, 2185}}},
    {"Rotation (portrait, landscape)", 3600, {{3664, 0}, {3665, 0}}},
    {"Options (printer, tray portrait, tray landscape)", 2160, {{3626, 0}, {3638, 2173}, {3639, 2175}}},
    {"Tray Orientation (portrait, landscape)", 3604, {{4066, 0}, {4067, 0}}},
    {"Custom Paper Size (portrait, landscape, each roll's)",
     3608,
     {{3687, 2679}, {3688, 2680}, {3689, 3069}, {3690, 3070}, {3691, 3071}, {3692, 3072}}},
    {"Image Overlay (same direction, rotated, on each sheet)", 4105, {{4125, 0}, {4126, 0}, {4127, 0}, {4128, 0}}},
};

// Whether a control of the dialog draws anything: a control that draws nothing holds its
// background only.
bool Flat(const winsim::testing::WindowPicture& shown) {
  return std::ranges::all_of(shown.pixels, [&](COLORREF c) { return c == shown.pixels.front(); });
}

class DialogPicturesTest : public SheetScriptTest {};

TEST_F(DialogPicturesTest, DeviceSheetDialogPicturesShowEachItsOwnDrawing) {
  for (const SamplePrinter& p : Printers()) {
    for (const DialogPictures& d : kDialogs) {
      SCOPED_TRACE(std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name)) + " " + d.dialog);
      std::vector<winsim::testing::WindowPicture> shown;
      std::vector<bool> visible, offered;
      RunDeviceSheet(p.name, ui::Call([&](HWND sheet) {
                       ASSERT_TRUE(ShowPageWith(sheet, d.button));
                       PumpMessages();
                       winsim::testing::QueueUiActions({ui::Call([&](HWND dialog) {
                         for (const Picture& p : d.pictures) {
                           HWND picture = GetDlgItem(dialog, p.id);
                           ASSERT_NE(picture, nullptr) << p.id;
                           visible.push_back(IsWindowVisible(picture) != FALSE);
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
        EXPECT_EQ(visible[i], offered[i]) << id << (offered[i] ? " is hidden" : " shows a choice not offered");
        if (!visible[i]) continue;
        ASSERT_FALSE(shown[i].pixels.empty()) << id;
        EXPECT_FALSE(Flat(shown[i])) << id << " draws nothing";
        for (size_t j = 0; j < i; ++j) {
          if (!visible[j]) continue;
          EXPECT_NE(shown[i].pixels, shown[j].pixels) << id << " shows what " << d.pictures[j].id << " shows";
        }
      }
    }
  }
}

// The Basic page's orientation, its Covers and Chapters button and the Cover Sheet dialog's button
// there; the Slip Sheets button on the page opens its dialog straight away.
constexpr int kLandscape = 2027, kCoversButton = 3533, kCoverDialog = 3940, kSlipButton = 3534;

struct SheetPictures {
  const char* dialog;
  std::vector<int> opens;  // the buttons that open it, from the Basic page
  std::vector<int> pictures;
};

const SheetPictures kSheetDialogs[] = {
    {"Cover Sheet (blank, front, both sides, the job)", {kCoversButton, kCoverDialog}, {3873, 3874, 3875, 3877}},
    {"Slip Sheets (blank, front, the job)", {kSlipButton}, {3884, 3885, 3887}},
};

TEST_F(DialogPicturesTest, CoverAndSlipSheetPicturesShowTheirSheetsAsTheDocumentLies) {
  for (const SamplePrinter& p : Printers()) {
    for (const SheetPictures& d : kSheetDialogs) {
      SCOPED_TRACE(std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name)) + " " + d.dialog);
      // The pictures with the document upright, then on its side.
      std::vector<winsim::testing::WindowPicture> shown[2];
      for (int landscape = 0; landscape < 2; ++landscape) {
        std::vector<winsim::testing::UiAction> actions = {
            ui::Call([&](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kCoversButton)); })};
        if (landscape) actions.push_back(ui::Click(kLandscape));
        for (int button : d.opens) actions.push_back(ui::Click(button));
        actions.push_back(ui::Call([&, landscape](HWND dialog) {
          for (int id : d.pictures) {
            HWND picture = GetDlgItem(dialog, id);
            ASSERT_TRUE(picture && IsWindowVisible(picture)) << id;
            shown[landscape].push_back(winsim::testing::PaintWindowPicture(picture));
          }
        }));
        for (size_t i = 0; i < d.opens.size(); ++i) actions.push_back(ui::Click(IDCANCEL));
        actions.push_back(ui::Click(IDCANCEL));
        winsim::testing::ResetUserScript();
        Buffer out;
        Run(p.handle, p.name, actions, out);
        ASSERT_EQ(shown[landscape].size(), d.pictures.size());
      }
      for (size_t i = 0; i < d.pictures.size(); ++i) {
        const int id = d.pictures[i];
        for (const auto& lying : shown) {
          EXPECT_FALSE(Flat(lying[i])) << id << " draws nothing";
          for (size_t j = 0; j < i; ++j) EXPECT_NE(lying[i].pixels, lying[j].pixels) << id << " shows what " << d.pictures[j] << " shows";
        }
        EXPECT_NE(shown[0][i].pixels, shown[1][i].pixels) << id << " shows the same sheet for both orientations";
      }
    }
  }
}

}  // namespace dialog_pictures_test
}  // namespace zema::testing
