// The font substitution table page driven as a person drives it: the machine's TrueType faces
// listed with their substitutes (vertical faces left out), a device font picked for a face that
// goes into the table at once, a pick without a selected face that changes nothing, and the
// page's Cancel that gives back the table it opened with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devmode/private_devmode.h"
#include "feature_dialogs.h"
#include "features/font_subst/font_subst.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "winsim/user_script.h"

namespace zema::testing {
namespace {

namespace ui_script = winsim::testing::ui;
using namespace zema::item;

constexpr int kTablePage = 1009, kFaces = 2385, kDevices = 2384, kDefaults = 2386;

class FontSubstDialogs : public FeatureDialogTest {
 protected:
  void SetUp() override {
    FeatureDialogTest::SetUp();
    ContextSetEnvFlag(context_, EnvFlag::UserDefault, 1);  // the device sheet edits the printer's defaults
    ASSERT_GT(ItemCountDeviceFonts(context_), 1);
  }
  static std::vector<std::u16string> Lines(HWND list) {
    std::vector<std::u16string> lines;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char16_t text[128] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
    }
    return lines;
  }
  std::u16string Substitute(const std::u16string& face) { return ItemFindSubstituteFont(context_, face); }
  // The row of the face list that shows `face`, or -1.
  static int RowOf(HWND dialog, const std::u16string& face) {
    const auto lines = Lines(GetDlgItem(dialog, kFaces));
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (FontSubstLineFace(lines[i]) == face) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(FontSubstDialogs, APickedDeviceFontGoesIntoTheTableUntilCancel) {
  const std::u16string first = ItemGetDeviceFontName(context_, 0), second = ItemGetDeviceFontName(context_, 1);
  std::vector<std::u16string> listed;
  int sans = -1;
  std::u16string picked_line, substitute_while_open;
  EXPECT_EQ(Run(context_, kTablePage,
                {ui_script::Call([&](HWND dialog) {
                   listed = Lines(GetDlgItem(dialog, kFaces));
                   for (std::size_t i = 0; i < listed.size(); ++i)
                     if (FontSubstLineFace(listed[i]) == u"DejaVu Sans") sans = static_cast<int>(i);
                   ASSERT_GE(sans, 0);
                   winsim::testing::QueueUiActions(
                       {ui_script::Select(kFaces, sans), ui_script::Select(kDevices, 1),
                        ui_script::Call([&](HWND d) {
                          picked_line = Lines(GetDlgItem(d, kFaces))[static_cast<std::size_t>(sans)];
                          substitute_while_open = Substitute(u"DejaVu Sans");
                        }),
                        ui_script::Click(IDCANCEL)});
                 })}),
            IDCANCEL);
  ASSERT_FALSE(listed.empty());
  for (const std::u16string& line : listed) EXPECT_NE(line[0], u'@') << "vertical faces are not listed";
  EXPECT_EQ(listed[static_cast<std::size_t>(sans)], FontSubstListEntry(u"DejaVu Sans", first));
  EXPECT_EQ(picked_line, FontSubstListEntry(u"DejaVu Sans", second));
  EXPECT_EQ(substitute_while_open, second);
  EXPECT_EQ(Substitute(u"DejaVu Sans"), first) << "the Cancel gave the table back";
}

// The table opens as a pick of its first face leaves it: the printer font that prints that face
// chosen in its list, and every face whole in its half of the row, beside its printer font.
TEST_F(FontSubstDialogs, TheTableOpensWithTheFirstFacesPrinterFontChosenAndEveryFaceWhole) {
  std::u16string chosen, face_shown;
  std::vector<std::u16string> faces;
  LONG half = 0;
  std::vector<LONG> widths;
  EXPECT_EQ(Run(context_, kTablePage,
                {ui_script::Call([&](HWND dialog) {
                   HWND devices = GetDlgItem(dialog, kDevices), list = GetDlgItem(dialog, kFaces);
                   const LRESULT row = SendMessageW(devices, LB_GETCURSEL, 0, 0);
                   if (row >= 0) chosen = Lines(devices)[static_cast<std::size_t>(row)];
                   face_shown = FontSubstLineDevice(Lines(list)[0]);
                   RECT client{};
                   GetClientRect(list, &client);
                   half = (client.right - client.left) / 2 - 1;
                   HDC dc = GetDC(list);
                   HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
                   for (const std::u16string& line : Lines(list)) {
                     const std::u16string face = FontSubstLineFace(line);
                     SIZE size{};
                     GetTextExtentPoint32W(dc, face.c_str(), static_cast<int>(face.size()), &size);
                     faces.push_back(face);
                     widths.push_back(size.cx);
                   }
                   SelectObject(dc, old);
                   ReleaseDC(list, dc);
                   winsim::testing::QueueUiActions({ui_script::Click(IDCANCEL)});
                 })}),
            IDCANCEL);
  EXPECT_FALSE(chosen.empty()) << "a printer font is chosen";
  EXPECT_EQ(chosen, face_shown);
  ASSERT_NE(std::find(faces.begin(), faces.end(), u"DejaVu Sans Mono"), faces.end());
  for (std::size_t i = 0; i < faces.size(); ++i)
    EXPECT_LE(widths[i], half) << std::string(faces[i].begin(), faces[i].end()) << " is cut";
}

TEST_F(FontSubstDialogs, OkKeepsThePickedFont) {
  const std::u16string second = ItemGetDeviceFontName(context_, 1);
  EXPECT_EQ(Run(context_, kTablePage,
                {ui_script::Call([&](HWND dialog) {
                   const int row = RowOf(dialog, u"DejaVu Serif");
                   ASSERT_GE(row, 0);
                   winsim::testing::QueueUiActions(
                       {ui_script::Select(kFaces, row), ui_script::Select(kDevices, 1), ui_script::Click(IDOK)});
                 })}),
            IDOK);
  EXPECT_EQ(Substitute(u"DejaVu Serif"), second);
}

// The defaults button has something to do only while the table differs from the printer's
// default table: usable once a face has a device font of its own, disabled once it brought the
// default table back (here the printer keeps none: no face has a pair).
TEST_F(FontSubstDialogs, TheDefaultsButtonIsUsableOnlyWhileTheTableDiffersFromTheDefault) {
  std::vector<bool> usable;
  std::u16string substitute_after;
  auto note = ui_script::Call([&usable](HWND dialog) { usable.push_back(IsWindowEnabled(GetDlgItem(dialog, kDefaults)) != 0); });
  EXPECT_EQ(Run(context_, kTablePage,
                {ui_script::Call([&](HWND dialog) {
                   const int row = RowOf(dialog, u"DejaVu Sans");
                   ASSERT_GE(row, 0);
                   winsim::testing::QueueUiActions(
                       {ui_script::Select(kFaces, row), ui_script::Select(kDevices, 1), note, ui_script::Click(kDefaults), note,
                        ui_script::Call([&](HWND) { substitute_after = Substitute(u"DejaVu Sans"); }),
                        ui_script::Click(IDCANCEL)});
                 })}),
            IDCANCEL);
  EXPECT_EQ(usable, (std::vector<bool>{true, false}));
  EXPECT_EQ(substitute_after, ItemGetDeviceFontName(context_, 0));
}

}  // namespace
}  // namespace zema::testing
