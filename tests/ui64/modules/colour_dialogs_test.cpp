// The colour-matching profiles and the user quality sets driven through their dialogs: a profile
// registered in the add dialog from a file of the user's is installed into the colour folder,
// listed and selected; a file that is not a profile of the family keeps the dialog open with
// its message; a quality set saved with per-object adjustments is there for a new process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../child_process.h"
#include "library/attach.h"
#include "../sheet_script.h"
#include "feature_dialogs.h"
#include "features/colour/colour_profiles.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "modules/colour_ui.h"
#include "storage/ini_access.h"
#include "storage/user_lists.h"

namespace zema::testing {
namespace {

namespace ui_script = winsim::testing::ui;

constexpr int kNameField = 2823, kPathField = 2825;
constexpr char16_t kColorFolder[] = u"C:\\Windows\\System32\\spool\\drivers\\color";

std::vector<char> ProfileBytes(int broken_at = -1) {
  std::vector<char> data(132, 0);
  data[3] = static_cast<char>(132);
  const struct {
    int at;
    const char* text;
  } marks[] = {{4, "ZCMS"}, {12, "prtr"}, {20, "RGB "}, {36, "acsp"}, {48, "ORVE"}};
  for (const auto& mark : marks) std::memcpy(data.data() + mark.at, mark.text, 4);
  if (broken_at >= 0) data[broken_at] = 'x';
  return data;
}

class ColourDialogs : public FeatureDialogTest {
 protected:
  std::u16string ProfileName(int index) {
    char16_t section[64] = {}, name[260] = {};
    ColorFormatProfileSection(context_, section, index);
    IniReadString(section, u"zdmColorMatchingMode", u"", name, 260, PathGetSettingsIni(context_));
    return name;
  }
};

// The add dialog takes a name and a file of the user's; on OK the add command of the rules
// registers the file in the colour folder, lists the profile after the others and the
// colour-matching setting of the quality dialog selects it.
TEST_F(ColourDialogs, AProfileIsRegisteredAndSelected) {
  WriteFile(u"C:\\Users\\Public\\Documents\\office.icc", ProfileBytes());
  ASSERT_EQ(Run(context_, kProfileAddPage,
                {ui_script::Type(kNameField, u"Office colours"),
                 ui_script::Type(kPathField, u"C:\\Users\\Public\\Documents\\office.icc"), ui_script::Click(IDOK)}),
            IDOK);
  ControlRunAction(context_, 108);  // the quality dialog binds its controls to the general items
  ControlRunAction(context_, 123);
  ASSERT_EQ(ColorGetProfileCount(context_), 1);
  EXPECT_EQ(ProfileName(0), u"Office colours");
  EXPECT_TRUE(std::filesystem::exists(Host(std::u16string(kColorFolder) + u"\\office.icc")));
  EXPECT_EQ(ItemGetValue(context_, item::zdmColorMatchingMode, nullptr), kProfileValueBase + 0)
      << "the new profile is the selected one";
  // The modify dialog shows the profile's name and its file by the name of the colour folder.
  std::u16string name, path;
  ColorLoadProfile(context_, 0);
  Run(context_, kProfileEditPage, {ui_script::Call([&](HWND dialog) {
                                     name = ui::ControlText(GetDlgItem(dialog, kNameField));
                                     path = ui::ControlText(GetDlgItem(dialog, kPathField));
                                   }),
                                   ui_script::Click(IDCANCEL)});
  EXPECT_EQ(name, u"Office colours");
  EXPECT_EQ(path, u"office.icc");
}

// A file whose header is not a profile of this family is refused with its message and the add
// dialog stays open; cancelled, nothing is listed.
TEST_F(ColourDialogs, AFileThatIsNoProfileKeepsTheDialogOpen) {
  WriteFile(u"C:\\Users\\Public\\Documents\\other.icc", ProfileBytes(50));
  EXPECT_EQ(Run(context_, kProfileAddPage,
                {ui_script::Type(kNameField, u"Other"),
                 ui_script::Type(kPathField, u"C:\\Users\\Public\\Documents\\other.icc"), ui_script::Click(IDOK),
                 ui_script::Click(IDCANCEL)}),
            IDCANCEL);
  const auto boxes = winsim::testing::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(u"profile"), std::u16string::npos) << std::string(boxes[0].text.begin(), boxes[0].text.end());
  EXPECT_EQ(ColorGetProfileCount(context_), 0);
  EXPECT_FALSE(std::filesystem::exists(Host(std::u16string(kColorFolder) + u"\\other.icc")));
}

// The profile page's add, modify and delete buttons run their rules in the sample model: add
// opens the add dialog and lists the new profile selected, modify renames it in the modify
// dialog, delete removes it; the combo lists the profiles after each step.
TEST_F(ColourDialogs, TheProfileButtonsRunTheirRulesInTheModel) {
  // A printer without built-in profiles: every profile of the list is the user's.
  char16_t section[64] = {};
  ColorFormatProfileSection(context_, section, 0);
  ASSERT_TRUE(IniWriteString(section + std::char_traits<char16_t>::length(u"ColorMatching0"), u"CmmDefault", u"0",
                             PathGetSettingsIni(context_)));
  WriteFile(u"C:\\Users\\Public\\Documents\\office.icc", ProfileBytes());
  std::vector<std::u16string> added, renamed, deleted;
  LRESULT selected = -1;
  // The page opens in a sheet of its grouped pages: the script's window is that sheet.
  const auto page_of = [](HWND front) {
    const auto page = reinterpret_cast<HWND>(SendMessageW(front, PSM_GETCURRENTPAGEHWND, 0, 0));
    return page ? page : front;
  };
  const auto rows = [page_of](std::vector<std::u16string>* out) {
    return ui_script::Call(
        [out, page_of](HWND front) { *out = ComboEntries(GetDlgItem(page_of(front), kColorMatchingCombo)); });
  };
  // The page is a page of the user-quality set's own sheet: it opens here over a window of its
  // own and is shown as that sheet would show it.
  HWND owner = CreateWindowExW(0, u"STATIC", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  winsim::testing::QueueUiActions(
      {ui_script::Call([](HWND page) { ShowWindow(page, SW_SHOW); }),
       ui_script::Click(2827),  // the add dialog
       ui_script::Type(kNameField, u"Office colours"),
       ui_script::Type(kPathField, u"C:\\Users\\Public\\Documents\\office.icc"), ui_script::Click(IDOK), rows(&added),
       ui_script::Call([&](HWND front) {
         selected = SendMessageW(GetDlgItem(page_of(front), kColorMatchingCombo), CB_GETCURSEL, 0, 0);
       }),
       ui_script::Click(2829),  // the modify dialog
       ui_script::Type(kNameField, u"Office proofs"), ui_script::Click(IDOK), rows(&renamed),
       ui_script::Click(2828), rows(&deleted),
       ui_script::Call([](HWND page) { SendMessageW(page, WM_COMMAND, IDCANCEL, 0); })});
  ui::PageOpenSubDialog(context_, 4, kProfileModesPage, owner);
  DestroyWindow(owner);
  for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
  EXPECT_EQ(added, std::vector<std::u16string>{u"Office colours"});
  EXPECT_EQ(selected, 0) << "the new profile is selected";
  EXPECT_EQ(renamed, std::vector<std::u16string>{u"Office proofs"});
  EXPECT_TRUE(deleted.empty());
  EXPECT_EQ(ColorGetProfileCount(context_), 0);
}

// Binding the quality dialog's controls to the general or an object's items marks those rows
// changed so the next refresh shows them; a revert's clear of the change states goes through the
// listed rows only, so the marks must be listed too or the rows stay changed after the clear.
TEST_F(ColourDialogs, ObjectBindingsAreClearedByARevert) {
  const struct {
    int action;
    int item;  // one item the action binds
  } cases[] = {{107, item::zdmDitherType}, {101, item::wdmDitherTypeText}, {102, item::wdmDitherTypeLine},
               {103, item::wdmDitherTypeImage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    ItemClearChangeStates(context_);
    ControlRunAction(context_, c.action);
    const ModelItem* bound = ItemFind(context_, c.item);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->state & kItemStateChangedMask, 1u) << "the bound row is shown again";
    ItemClearChangeStates(context_);
    for (int row = 0; row < context_->items->count; ++row)
      EXPECT_EQ(context_->items->rows[row].state & kItemStateChangedMask, 0u) << "row " << row;
  }
}

constexpr char kQualityChildVariable[] = "ZEMA_QUALITY_SET_CHILD";

// The child: the first quality set of the sample printer comes back with its name and its
// per-object adjustments in a process of its own.
TEST(QualitySetChild, Role) {
  if (!std::getenv(kQualityChildVariable)) GTEST_SKIP() << "runs only as the child of another test";
  CoreProcessAttach(CoreVariant::Ui);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, nullptr));
  DriverContext* context = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(UserListApplyQuality(context, 0), 1);
  char16_t name[64] = {};
  ItemDescGetString(context, ItemFind(context, item::wdmUserSetName), name, 64);
  EXPECT_EQ(std::u16string(name), u"Photos bright");
  EXPECT_EQ(ItemGetValue(context, item::zdmAdjustMode, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context, item::zdmAdjustObject, nullptr), 2);
  EXPECT_EQ(ItemGetValue(context, item::wdmBrightnessImage, nullptr), 7);
  EXPECT_EQ(ItemGetValue(context, item::wdmContrastText, nullptr), 3);
  ContextRelease(context, kReleaseDestroy);
  ClosePrinter(printer);
  CoreProcessDetach();
}

// A quality set made with per-object adjustments is saved as the list's first set; a new
// process reads it back with its name and adjustments.
TEST_F(ColourDialogs, AQualitySetIsSavedAndReloadedInANewProcess) {
  ItemSetValue(context_, item::zdmAdjustMode, 1);
  ItemSetValue(context_, item::zdmAdjustObject, 2);
  ItemSetValue(context_, item::wdmBrightnessImage, 7);
  ItemSetValue(context_, item::wdmContrastText, 3);
  ItemDescSetString(context_, ItemFind(context_, item::wdmUserSetName), u"Photos bright");
  EXPECT_EQ(ui::ColorSaveUserSet(context_, 5), 0) << "a new set goes to the list's next place";
  ASSERT_EQ(UserListGetQualityCount(context_), 1);
  EXPECT_EQ(ui::ColorSaveUserSet(context_, 8), -1);
  EXPECT_TRUE(zema_test::ChildSucceeded(zema_test::StartChild("QualitySetChild.Role", kQualityChildVariable, "reader")));
}

// The save dialog's list of places shows each place's tile and, beside it, what the place holds
// (the name of the set saved there, or that nothing is), so that a person can tell them apart: the
// places' options have pictures and no names.
TEST_F(ColourDialogs, TheSaveDialogShowsEachPlacesTileAndWhatItHolds) {
  constexpr int kSavePage = 1033, kPlaces = 2457;
  constexpr COLORREF kTileInk = RGB(0x20, 0x30, 0x80);
  std::vector<int> inked, named;
  Run(context_, kSavePage, {ui_script::Call([&](HWND dialog) {
                              HWND list = GetDlgItem(dialog, kPlaces);
                              ASSERT_NE(list, nullptr);
                              const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
                              ASSERT_GT(count, 1);
                              for (LRESULT i = 0; i < count; ++i) {
                                // Each place scrolled to the top, so that a list shorter than its
                                // places shows every one of them.
                                SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
                                const auto picture = winsim::testing::PaintWindowPicture(list);
                                RECT row{};
                                SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&row));
                                int ink = 0;
                                for (LONG y = row.top; y < row.bottom; ++y)
                                  for (LONG x = row.left; x < row.right; ++x) ink += picture.At(x, y) == kTileInk;
                                inked.push_back(ink);
                                // Text right of the tile's square (as wide as the row is high, and
                                // ten pixels more), inside the focus frame: anything not of the
                                // row's background.
                                const COLORREF background = picture.At(row.right - 3, row.top + 2);
                                int text = 0;
                                for (LONG y = row.top + 2; y < row.bottom - 2; ++y)
                                  for (LONG x = row.left + (row.bottom - row.top) + 10; x < row.right - 3; ++x)
                                    text += picture.At(x, y) != background;
                                named.push_back(text);
                              }
                            }),
                            ui_script::Click(IDCANCEL)});
  ASSERT_FALSE(inked.empty());
  for (std::size_t i = 0; i < inked.size(); ++i) {
    EXPECT_GT(inked[i], 0) << "place " << i << " is a blank row";
    EXPECT_GT(named[i], 0) << "place " << i << " shows its tile alone";
  }
}

}  // namespace
}  // namespace zema::testing
