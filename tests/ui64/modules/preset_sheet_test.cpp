// The user presets in the document sheet of each sample model, driven as a person drives them:
// the current settings saved as a preset, listed in the preset combo, changed, and given back
// when the preset manager closes on the selected preset; a preset file added from a file and
// deleted again; the presets the driver package brings a new printer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/commdlg.h"
#include "winsim/testing.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace preset_sheet_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

// The zoom is typed with Scale on and the Zoom scale type, the only scale its field is open for.
constexpr int kScaleCheck = 3521, kScaleEdit = 3519, kScaleType = 2070, kZoomType = 1, kPresetCombo = 2036,
              kManagerButton = 2037;
constexpr int kDelete = 2140, kAddFromFile = 2142, kClose = 8;
constexpr int kSaveName = 2452, kSavePreset = 2080;
constexpr int kIconList = 2001, kManageButton = 2002, kChangeButton = 2003, kManagerList = 2139;
constexpr int kMenuChange = 20002, kMenuManage = 20003;
constexpr int kRestoreDefaults = 2034, kPortrait = 2026, kLandscape = 2027, kPresetsCopies = 3502;
constexpr int kPaperCombo = 2017, kCopiesEdit = 3524;
// The Layout page's two-sided box and its Restore Defaults; the Layout and Finishing pages' preset
// lists.
constexpr int kTwoSided = 3550, kLayoutRestore = 2093;
constexpr int kLayoutPresetCombo = 2078, kFinishingPresetCombo = 2095;
// Where the devmode keeps the function switches (combining pages is bit 1) and the number of
// pages per sheet (1: two).
constexpr int kFunctionsAt = 436, kNupKindAt = 446;

// The actions that save the current settings as a preset named `name`, then `more`.
std::vector<UiAction> SaveAsPreset(const char16_t* name, std::vector<UiAction> more) {
  std::vector<UiAction> actions{ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kSavePreset)); }),
                                ui::Click(kSavePreset), ui::Type(kSaveName, name), ui::Click(IDOK)};
  for (UiAction& action : more) actions.push_back(std::move(action));
  return actions;
}

UiAction PickPreset(int list, const char16_t* name);

TEST_F(SheetScriptTest, ASavedPresetGivesItsSettingsBack) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    std::vector<std::u16string> entries;
    std::u16string scale_changed, scale_after_pick;
    UINT checked_after_pick = 0;
    std::vector<UiAction> actions{
        ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kManagerButton)); }),
        ui::Check(kScaleCheck, BST_CHECKED),
        ui::Select(kScaleType, kZoomType),
        ui::Type(kScaleEdit, u"150"),
        ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kSavePreset)); }),
        ui::Click(kSavePreset),  // the save-preset dialog opens
        ui::Type(kSaveName, u"Large print"),
        ui::Click(IDOK),
        ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kManagerButton)); }),
        ui::Call([&](HWND sheet) {
          HWND page = CurrentPage(sheet);
          entries = ComboEntries(GetDlgItem(page, kPresetCombo));
          int row = -1;
          for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == u"Large print") row = static_cast<int>(i);
          ASSERT_GE(row, 0);
          winsim::testing::QueueUiActions({ui::Type(kScaleEdit, u"80"), ui::Click(kScaleCheck),
                                           ui::Call([&](HWND s) {
                                             char16_t text[16] = {};
                                             GetDlgItemTextW(CurrentPage(s), kScaleEdit, text, 16);
                                             scale_changed = text;
                                           }),
                                           // The settings left the preset, so no list names it: picking
                                           // it again gives its settings back.
                                           PickPreset(kPresetCombo, u"Large print"),
                                           ui::Call([&](HWND s) {
                                             char16_t text[16] = {};
                                             GetDlgItemTextW(CurrentPage(s), kScaleEdit, text, 16);
                                             scale_after_pick = text;
                                             checked_after_pick = IsDlgButtonChecked(CurrentPage(s), kScaleCheck);
                                           }),
                                           ui::Click(IDOK)});
        })};
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name, std::move(actions), out), IDOK);
    EXPECT_EQ(scale_changed, u"80");
    EXPECT_EQ(scale_after_pick, u"150");
    EXPECT_EQ(checked_after_pick, static_cast<UINT>(BST_CHECKED));
  }
}

// A new printer of each sample model lists the presets of the driver package in the Presets
// page's icon list and the Basic page's combo.
TEST_F(SheetScriptTest, ANewPrinterListsThePackagesPresets) {
  const std::vector<std::u16string> expected{u"Standard", u"Two-sided", u"Landscape", u"2 pages per sheet"};
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    std::vector<std::u16string> combo;
    LRESULT icons = -1;
    std::vector<UiAction> actions{ui::Call([&](HWND sheet) {
                                    ASSERT_TRUE(ShowPageWith(sheet, kIconList));
                                    icons = SendMessageW(GetDlgItem(CurrentPage(sheet), kIconList), LB_GETCOUNT, 0, 0);
                                    ASSERT_TRUE(ShowPageWith(sheet, kPresetCombo));
                                    combo = ComboEntries(GetDlgItem(CurrentPage(sheet), kPresetCombo));
                                  }),
                                  ui::Click(IDOK)};
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name, std::move(actions), out), IDOK);
    EXPECT_EQ(combo, expected);
    EXPECT_EQ(icons, static_cast<LRESULT>(expected.size()));
  }
}

int FindEntry(HWND combo, const std::u16string& text) {
  const std::vector<std::u16string> entries = ComboEntries(combo);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == text) return static_cast<int>(i);
  return -1;
}

// Picking a preset of the driver package in the Basic page's combo gives every setting its file
// holds, whatever the sheet showed before: each holds A4, one copy, its orientation, its duplex
// and whether pages are combined. The sheet is first set to A5, three copies and the other
// orientation, from another preset.
TEST_F(SheetScriptTest, EachPackagePresetGivesEverySettingItHolds) {
  struct Case {
    int row;
    const char* name;
    short orientation, duplex;
    bool two_per_sheet;
  };
  const Case cases[] = {
      {0, "Standard", DMORIENT_PORTRAIT, DMDUP_SIMPLEX, false},
      {1, "Two-sided", DMORIENT_PORTRAIT, DMDUP_VERTICAL, false},
      {2, "Landscape", DMORIENT_LANDSCAPE, DMDUP_SIMPLEX, false},
      {3, "2 pages per sheet", DMORIENT_PORTRAIT, DMDUP_SIMPLEX, true},
  };
  for (const SamplePrinter& p : Printers()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(NarrowText(p.name) + ", " + c.name);
      winsim::testing::ResetUserScript();
      std::u16string shown;
      const int other_orientation = c.orientation == DMORIENT_PORTRAIT ? kLandscape : kPortrait;
      std::vector<UiAction> actions{ui::Call([&](HWND sheet) {
        ASSERT_TRUE(ShowPageWith(sheet, kPresetCombo));
        const int a5 = FindEntry(GetDlgItem(CurrentPage(sheet), kPaperCombo), u"A5");
        ASSERT_GE(a5, 0);
        winsim::testing::QueueUiActions(
            {ui::Select(kPresetCombo, (c.row + 1) % 4), ui::Select(kPaperCombo, a5), ui::Type(kCopiesEdit, u"3"),
             ui::Click(other_orientation), ui::Select(kPresetCombo, c.row), ui::Call([&](HWND s) {
               char16_t text[64] = {};
               GetDlgItemTextW(CurrentPage(s), kPaperCombo, text, 64);
               shown = text;
             }),
             ui::Click(IDOK)});
      })};
      Buffer out;
      ASSERT_EQ(Run(p.handle, p.name, std::move(actions), out), IDOK);
      EXPECT_EQ(shown, u"A4") << "the Basic page shows the preset's paper";
      EXPECT_EQ(Devmode(out)->dmPaperSize, DMPAPER_A4);
      EXPECT_EQ(Devmode(out)->dmCopies, 1);
      EXPECT_EQ(Devmode(out)->dmOrientation, c.orientation);
      EXPECT_EQ(Devmode(out)->dmDuplex, c.duplex);
      EXPECT_EQ((out[kFunctionsAt] & 0x2) != 0, c.two_per_sheet);
      if (c.two_per_sheet) {
        EXPECT_EQ(out[kNupKindAt], 1);
      }
    }
  }
}

// Presets saved from one sheet (which is then cancelled) are listed by the next sheet, opened
// from the printer's defaults, and picking one there gives its settings back.
TEST_F(SheetScriptTest, APresetSavedFromTheSheetServesTheNextSheet) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  SaveAsPreset(u"Plain", {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kScaleCheck)); }),
                                          ui::Check(kScaleCheck, BST_CHECKED), ui::Select(kScaleType, kZoomType),
                                          ui::Type(kScaleEdit, u"150"),
                                          ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kSavePreset)); }),
                                          ui::Click(kSavePreset), ui::Type(kSaveName, u"Large print"),
                                          ui::Click(IDOK), ui::Click(IDCANCEL)}),
                  out),
              IDCANCEL);
    std::vector<std::u16string> listed;
    std::u16string scale_before, scale_after;
    std::vector<UiAction> actions{ui::Call([&](HWND sheet) {
      ASSERT_TRUE(ShowPageWith(sheet, kPresetCombo));
      HWND page = CurrentPage(sheet);
      listed = ComboEntries(GetDlgItem(page, kPresetCombo));
      char16_t text[16] = {};
      GetDlgItemTextW(page, kScaleEdit, text, 16);
      scale_before = text;
      int row = -1;
      for (size_t i = 0; i < listed.size(); ++i)
        if (listed[i] == u"Large print") row = static_cast<int>(i);
      winsim::testing::QueueUiActions({ui::Select(kPresetCombo, row), ui::Call([&](HWND s) {
                                         char16_t now[16] = {};
                                         GetDlgItemTextW(CurrentPage(s), kScaleEdit, now, 16);
                                         scale_after = now;
                                       }),
                                       ui::Click(IDOK)});
    })};
    EXPECT_EQ(Run(p.handle, p.name, std::move(actions), out), IDOK);
    EXPECT_NE(std::find(listed.begin(), listed.end(), u"Large print"), listed.end());
    EXPECT_EQ(scale_before, u"100");
    EXPECT_EQ(scale_after, u"150");
  }
}

// A save the dialog let through but that the save itself refused (here: no preset file could be
// made once the dialog had closed, as when another sheet took the last place or the folder
// refused the file) is told in words, and nothing new is listed.
TEST_F(SheetScriptTest, ASaveRefusedAfterTheDialogClosedIsToldInWords) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    std::vector<std::u16string> listed;
    std::vector<UiAction> actions{ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kSavePreset)); }),
                                  ui::Click(kSavePreset), ui::Type(kSaveName, u"Refused"),
                                  ui::Call([](HWND) { winsim::testing::InjectFault("CreateFileW", ERROR_ACCESS_DENIED, 100000); }),
                                  ui::Click(IDOK),
                                  ui::Call([&](HWND sheet) {
                                    winsim::testing::ClearFaults();
                                    ASSERT_TRUE(ShowPageWith(sheet, kPresetCombo));
                                    listed = ComboEntries(GetDlgItem(CurrentPage(sheet), kPresetCombo));
                                  }),
                                  ui::Click(IDCANCEL)};
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name, std::move(actions), out), IDCANCEL);
    winsim::testing::ClearFaults();
    EXPECT_EQ(std::find(listed.begin(), listed.end(), u"Refused"), listed.end());
    bool told = false;
    for (const auto& box : winsim::testing::MessageBoxLog())
      told = told || box.text.find(u"The preset could not be saved.") != std::u16string::npos;
    EXPECT_TRUE(told) << "the refusal is told";
  }
}

// The Windows path of the first file of the machine's drive C with this name; empty when none.
std::u16string FindOnDriveC(const std::filesystem::path& root, const std::string& name) {
  const std::filesystem::path drive = root / "drive/c";
  for (const auto& file : std::filesystem::recursive_directory_iterator(drive)) {
    if (file.path().filename() != name) continue;
    const std::string relative = std::filesystem::relative(file.path(), drive).string();
    std::u16string out = u"C:\\";
    for (char c : relative) out.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
    return out;
  }
  return u"";
}

std::u16string IniText(const std::u16string& ini, const char16_t* section, const char16_t* key) {
  char16_t text[260] = {};
  GetPrivateProfileStringW(section, key, u"", text, 260, ini.c_str());
  return text;
}

// A preset file added from the manager takes the file's name when it names no preset, becomes
// the selected last entry, and is deleted again from the manager; on each sample model.
TEST_F(SheetScriptTest, APresetFileIsAddedAndDeleted) {
  std::filesystem::create_directories(machine_.root() / "drive/c/in");
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name, SaveAsPreset(u"Base", {ui::Click(IDOK)}), out),
              IDOK);
    const std::u16string ini = FindOnDriveC(machine_.root(), "zemacfg.ini");
    ASSERT_FALSE(ini.empty());
    // "Base" follows the presets the printer started with.
    const int base = std::stoi(NarrowText(IniText(ini, p.name, u"Count").c_str())) - 1;
    ASSERT_GE(base, 0);
    auto key = [](int entry, const char* part) {
      return u"PresetList" + std::u16string(1, static_cast<char16_t>(u'0' + entry)) +
             std::u16string(part, part + std::char_traits<char>::length(part));
    };
    ASSERT_EQ(IniText(ini, p.name, key(base, "Name").c_str()), u"Base");
    const std::u16string saved = IniText(ini, p.name, key(base, "").c_str());
    ASSERT_FALSE(saved.empty());
    ASSERT_TRUE(CopyFileW(saved.c_str(), u"C:\\in\\Office.zst", FALSE));
    WritePrivateProfileStringW(p.name, u"wdmPresetName", u"", u"C:\\in\\Office.zst");

    std::u16string count_after_import, name_after_import;
    EXPECT_EQ(Run(p.handle, p.name,
                  {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kManagerButton)); }),
                   ui::Click(kManagerButton), ui::Click(kAddFromFile), ui::Type(edt1, u"C:\\in\\Office.zst"),
                   ui::Click(IDOK), ui::Call([&](HWND) {
                     count_after_import = IniText(ini, p.name, u"Count");
                     name_after_import = IniText(ini, p.name, key(base + 1, "Name").c_str());
                   }),
                   ui::Click(kDelete), ui::Click(kClose), ui::Click(IDOK)},
                  out),
              IDOK);
    EXPECT_EQ(count_after_import, std::u16string(1, static_cast<char16_t>(u'0' + base + 2)));
    EXPECT_EQ(name_after_import, u"Office");
    EXPECT_EQ(IniText(ini, p.name, u"Count"), std::u16string(1, static_cast<char16_t>(u'0' + base + 1)));
    EXPECT_EQ(IniText(ini, p.name, key(base, "Name").c_str()), u"Base");
    EXPECT_EQ(IniText(ini, p.name, key(base + 1, "").c_str()), u"");
  }
}

// The preset icon list's context menu and double click press the page's buttons: "Manage..." opens
// the preset manager, "Change..." and a double click reach the page as the change button's
// command; a right click selects the row under the pointer before the menu shows.
TEST_F(SheetScriptTest, TheIconListsMenuAndDoubleClickPressThePageButtons) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    bool manager_opened = false;
    int change_commands_after_menu = -1;
    int change_commands_in_all = -1;
    auto change_commands = [] {
      int n = 0;
      for (const auto& record : winsim::testing::MessageLogRecords())
        if (record.message == WM_COMMAND && LOWORD(record.wparam) == kChangeButton) ++n;
      return n;
    };
    const POINT row{20, 8};
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  SaveAsPreset(u"Plain",
                               {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kIconList)); }),
                                ui::Mouse(kIconList, WM_RBUTTONDOWN, row), ui::Menu(kMenuManage),
                                ui::Call([&](HWND dialog) { manager_opened = GetDlgItem(dialog, kManagerList) != nullptr; }),
                                ui::Click(kClose), ui::Call([](HWND) { winsim::testing::StartMessageLog(); }),
                                ui::Mouse(kIconList, WM_RBUTTONDOWN, row), ui::Menu(kMenuChange),
                                // The change button opens the detailed settings, closed again.
                                ui::Call([&](HWND) { change_commands_after_menu = change_commands(); }),
                                ui::Click(IDCANCEL),
                                ui::Mouse(kIconList, WM_LBUTTONDBLCLK, row), ui::Call([&](HWND) {
                                  change_commands_in_all = change_commands();
                                  winsim::testing::StopMessageLog();
                                }),
                                ui::Click(IDCANCEL), ui::Click(IDCANCEL)}),
                  out),
              IDCANCEL);
    EXPECT_TRUE(manager_opened);
    EXPECT_EQ(change_commands_after_menu, 1);
    EXPECT_EQ(change_commands_in_all, 2);
  }
}

// Restore Defaults on the Presets page gives back the first preset's settings, whatever a person
// changed on the page before: the orientation and the copies shown and the devmode OK gives. It
// can be pressed only while something differs from the defaults.
TEST_F(SheetScriptTest, RestoreDefaultsGivesTheFirstPresetsSettingsBack) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    UINT portrait_changed = 9, portrait_restored = 9, landscape_restored = 9;
    std::u16string copies_restored;
    BOOL enabled_at_open = TRUE, enabled_after_change = FALSE, enabled_after_restore = TRUE;
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  {ui::Call([&](HWND sheet) {
                     ASSERT_TRUE(ShowPageWith(sheet, kRestoreDefaults));
                     enabled_at_open = IsWindowEnabled(GetDlgItem(CurrentPage(sheet), kRestoreDefaults));
                   }),
                   ui::Click(kLandscape), ui::Type(kPresetsCopies, u"3"),
                   ui::Call([&](HWND sheet) {
                     portrait_changed = IsDlgButtonChecked(CurrentPage(sheet), kPortrait);
                     enabled_after_change = IsWindowEnabled(GetDlgItem(CurrentPage(sheet), kRestoreDefaults));
                   }),
                   ui::Click(kRestoreDefaults), ui::Call([&](HWND sheet) {
                     HWND page = CurrentPage(sheet);
                     portrait_restored = IsDlgButtonChecked(page, kPortrait);
                     landscape_restored = IsDlgButtonChecked(page, kLandscape);
                     char16_t text[16] = {};
                     GetDlgItemTextW(page, kPresetsCopies, text, 16);
                     copies_restored = text;
                     enabled_after_restore = IsWindowEnabled(GetDlgItem(page, kRestoreDefaults));
                   }),
                   ui::Click(IDOK)},
                  out),
              IDOK);
    EXPECT_FALSE(enabled_at_open);
    EXPECT_TRUE(enabled_after_change);
    EXPECT_FALSE(enabled_after_restore);
    EXPECT_EQ(portrait_changed, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(portrait_restored, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(landscape_restored, static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(copies_restored, u"1");
    EXPECT_EQ(Devmode(out)->dmOrientation, DMORIENT_PORTRAIT);
    EXPECT_EQ(Devmode(out)->dmCopies, 1);
  }
}

// The text a preset list shows: a combo's own text, the icon list's selected row; empty when the
// list names no preset.
std::u16string ListShows(HWND page, int list) {
  HWND box = GetDlgItem(page, list);
  if (!box) return u"(no list)";
  if (list != kIconList) {
    char16_t text[260] = {};
    GetWindowTextW(box, text, 260);
    return text;
  }
  const LRESULT row = SendMessageW(box, LB_GETCURSEL, 0, 0);
  if (row < 0) return u"";
  char16_t text[260] = {};
  SendMessageW(box, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  return text;
}

// What every preset list of the sheet shows, page by page, as "list: text".
std::vector<std::string> ListsShow(HWND sheet) {
  std::vector<std::string> shown;
  for (int list : {kIconList, kPresetCombo, kLayoutPresetCombo, kFinishingPresetCombo}) {
    if (!ShowPageWith(sheet, list)) continue;
    PumpMessages();
    shown.push_back(std::to_string(list) + ": " + NarrowText(ListShows(CurrentPage(sheet), list)));
  }
  return shown;
}

// Picks the entry named `name` in the preset combo `list` (on its page) as a person picks it:
// the entry selected and the page told of the change, before the next action.
UiAction PickPreset(int list, const char16_t* name) {
  return ui::Call([list, name](HWND sheet) {
    ASSERT_TRUE(ShowPageWith(sheet, list));
    HWND page = CurrentPage(sheet), combo = GetDlgItem(page, list);
    const int row = FindEntry(combo, name);
    ASSERT_GE(row, 0) << NarrowText(name);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    PumpMessages();
  });
}

UiAction ShowPageOf(int control) {
  return ui::Call([control](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, control)); });
}

// Whether a message box since the sheet opened held `words`.
bool Told(const std::u16string& words) {
  for (const auto& box : winsim::testing::MessageBoxLog())
    if (box.text.find(words) != std::u16string::npos) return true;
  return false;
}

// A list names a preset only while the settings are that preset's: after the page's Restore
// Defaults takes a saved preset's setting away, no list of the sheet names the preset, and
// picking it gives the setting back.
TEST_F(SheetScriptTest, AListNamesAPresetOnlyWhileTheSettingsAreItsOwn) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    std::vector<std::string> after_save, after_restore, after_pick;
    UINT two_sided_after_pick = 9;
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  {ShowPageOf(kTwoSided), ui::Check(kTwoSided, BST_CHECKED), ui::Click(kSavePreset),
                   ui::Type(kSaveName, u"Mine"), ui::Click(IDOK),
                   ui::Call([&](HWND sheet) { after_save = ListsShow(sheet); }), ShowPageOf(kLayoutRestore),
                   ui::Click(kLayoutRestore), ui::Call([&](HWND sheet) { after_restore = ListsShow(sheet); }),
                   PickPreset(kPresetCombo, u"Mine"), ShowPageOf(kTwoSided), ui::Call([&](HWND sheet) {
                     two_sided_after_pick = IsDlgButtonChecked(CurrentPage(sheet), kTwoSided);
                     after_pick = ListsShow(sheet);
                   }),
                   ui::Click(IDOK)},
                  out),
              IDOK);
    EXPECT_EQ(two_sided_after_pick, static_cast<UINT>(BST_CHECKED));
    for (const std::string& shown : after_pick) EXPECT_TRUE(shown.ends_with(": Mine")) << shown;
    ASSERT_FALSE(after_save.empty());
    for (const std::string& shown : after_save) EXPECT_TRUE(shown.ends_with(": Mine")) << shown;
    for (const std::string& shown : after_restore) EXPECT_FALSE(shown.ends_with(": Mine")) << shown;
    EXPECT_NE(Devmode(out)->dmDuplex, DMDUP_SIMPLEX) << "the pick gives the preset's two-sided back";
  }
}

// A setting changed by hand leaves the preset the list named: picking the package's two-sided
// preset names it in every list, and turning two-sided off again, or combining two pages on a
// sheet, on the Layout page leaves no list naming it.
TEST_F(SheetScriptTest, ASettingChangedByHandUnnamesThePreset) {
  constexpr int kNupCheck = 3547;
  for (const SamplePrinter& p : Printers()) {
    for (const int box : {kTwoSided, kNupCheck}) {
      SCOPED_TRACE(NarrowText(p.name) + " box " + std::to_string(box));
      winsim::testing::ResetUserScript();
      std::vector<std::string> after_pick, after_change;
      Buffer out;
      EXPECT_EQ(Run(p.handle, p.name,
                    {PickPreset(kPresetCombo, u"Two-sided"), ui::Call([&](HWND sheet) { after_pick = ListsShow(sheet); }),
                     ShowPageOf(box), ui::Click(box), ui::Call([&](HWND sheet) { after_change = ListsShow(sheet); }),
                     ui::Click(IDOK)},
                    out),
                IDOK);
      ASSERT_FALSE(after_pick.empty());
      for (const std::string& shown : after_pick) EXPECT_TRUE(shown.ends_with(": Two-sided")) << shown;
      ASSERT_FALSE(after_change.empty());
      for (const std::string& shown : after_change) EXPECT_FALSE(shown.ends_with(": Two-sided")) << shown;
    }
  }
}

// Settings stored by hand are no preset's: the sheet opened again on them names no preset (the
// first, "Standard", stands for the defaults), and picking Standard gives the defaults' job.
TEST_F(SheetScriptTest, SettingsStoredByHandAreNotTheFirstPreset) {
  constexpr int kNupCheck = 3547;
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    Buffer stored;
    ASSERT_EQ(Run(p.handle, p.name,
                  {ShowPageOf(kTwoSided), ui::Check(kTwoSided, BST_CHECKED), ui::Check(kNupCheck, BST_CHECKED),
                   ui::Click(IDOK)},
                  stored),
              IDOK);
    ASSERT_NE(Devmode(stored)->dmDuplex, DMDUP_SIMPLEX);
    ASSERT_NE(stored[kFunctionsAt] & 0x2, 0);

    // The sheet opened again on what the first one handed out, as an application opens it.
    winsim::testing::ResetUserScript();
    std::vector<std::string> reopened;
    Buffer out(stored.size(), 0);
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) { reopened = ListsShow(sheet); }),
                                     PickPreset(kPresetCombo, u"Standard"), ui::Click(IDOK)});
    LPWSTR wide = const_cast<LPWSTR>(p.name);
    EXPECT_EQ(DocumentPropertiesW(nullptr, p.handle, wide, Devmode(out), Devmode(stored),
                                  DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    ASSERT_FALSE(reopened.empty());
    for (const std::string& shown : reopened) EXPECT_FALSE(shown.ends_with(": Standard")) << shown;
    EXPECT_EQ(Devmode(out)->dmDuplex, DMDUP_SIMPLEX) << "picking Standard gives the defaults";
    EXPECT_EQ(out[kFunctionsAt] & 0x2, 0) << "picking Standard gives one page a sheet";
  }
}

// The fixed first preset stands for the defaults and is never written over: Save... with its
// name says so, and the dialog stays open for another name, under which the settings are saved.
TEST_F(SheetScriptTest, TheFirstPresetsNameIsRefusedInWords) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    bool still_open = false;
    std::vector<std::u16string> listed;
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  {ShowPageOf(kTwoSided), ui::Check(kTwoSided, BST_CHECKED), ui::Click(kSavePreset),
                   ui::Type(kSaveName, u"Standard"), ui::Click(IDOK),
                   ui::Call([&](HWND dialog) { still_open = GetDlgItem(dialog, kSaveName) != nullptr; }),
                   ui::Type(kSaveName, u"Both sides"), ui::Click(IDOK), ui::Call([&](HWND sheet) {
                     ASSERT_TRUE(ShowPageWith(sheet, kPresetCombo));
                     listed = ComboEntries(GetDlgItem(CurrentPage(sheet), kPresetCombo));
                   }),
                   ui::Click(IDOK)},
                  out),
              IDOK);
    EXPECT_TRUE(Told(u"The first preset, Standard, stands for the printer's defaults and cannot be replaced."));
    EXPECT_FALSE(Told(u"The preset could not be saved.")) << "the refusal gives its own reason";
    EXPECT_TRUE(still_open) << "the dialog waits for another name";
    EXPECT_EQ(std::count(listed.begin(), listed.end(), u"Standard"), 1);
    EXPECT_NE(std::find(listed.begin(), listed.end(), u"Both sides"), listed.end());
  }
}

// A printer whose preset list is empty (emptied by hand here) keeps its first entry for the
// defaults: the first preset a person saves follows an entry made from the printer's defaults,
// Restore Defaults gives the defaults back rather than the person's preset, and the person's
// preset can be saved into again.
TEST_F(SheetScriptTest, TheFirstSaveIntoAnEmptyListFollowsAnEntryForTheDefaults) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    const std::u16string ini = FindOnDriveC(machine_.root(), "zemacfg.ini");
    ASSERT_FALSE(ini.empty());
    ASSERT_TRUE(WritePrivateProfileStringW(p.name, u"Count", u"0", ini.c_str()));
    UINT portrait_restored = 9;
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  {ShowPageOf(kLandscape), ui::Click(kLandscape), ShowPageOf(kSavePreset), ui::Click(kSavePreset),
                   ui::Type(kSaveName, u"Mine"), ui::Click(IDOK), ShowPageOf(kRestoreDefaults),
                   ui::Click(kRestoreDefaults),
                   ui::Call([&](HWND sheet) { portrait_restored = IsDlgButtonChecked(CurrentPage(sheet), kPortrait); }),
                   ui::Click(IDOK)},
                  out),
              IDOK);
    EXPECT_EQ(IniText(ini, p.name, u"Count"), u"2");
    EXPECT_EQ(IniText(ini, p.name, u"PresetList0Name"), u"Standard");
    EXPECT_EQ(IniText(ini, p.name, u"PresetList1Name"), u"Mine");
    EXPECT_EQ(portrait_restored, static_cast<UINT>(BST_CHECKED)) << "Restore Defaults gives the defaults";
    EXPECT_EQ(Devmode(out)->dmOrientation, DMORIENT_PORTRAIT);

    // "Mine" is saved into again, three copies now, and picked gives them.
    winsim::testing::ResetUserScript();
    winsim::testing::QueueMessageBoxAnswers({IDYES});
    EXPECT_EQ(Run(p.handle, p.name,
                  {PickPreset(kPresetCombo, u"Mine"), ui::Type(kCopiesEdit, u"3"), ShowPageOf(kSavePreset),
                   ui::Click(kSavePreset), ui::Type(kSaveName, u"Mine"), ui::Click(IDOK),
                   PickPreset(kPresetCombo, u"Standard"), PickPreset(kPresetCombo, u"Mine"), ui::Click(IDOK)},
                  out),
              IDOK);
    EXPECT_FALSE(Told(u"The preset could not be saved."));
    EXPECT_EQ(IniText(ini, p.name, u"Count"), u"2");
    EXPECT_EQ(Devmode(out)->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(Devmode(out)->dmCopies, 3);
  }
}

// A preset whose file was cut to half its size is refused in words that say it is damaged, and
// the settings stay as the pick found them: two-sided from the preset picked before, which the
// sheet still names.
TEST_F(SheetScriptTest, ADamagedPresetFileIsRefusedAndTheSettingsStay) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    Buffer out;
    ASSERT_EQ(Run(p.handle, p.name, SaveAsPreset(u"Before", {ui::Click(IDOK)}), out), IDOK);
    const std::u16string ini = FindOnDriveC(machine_.root(), "zemacfg.ini");
    ASSERT_FALSE(ini.empty());
    std::u16string file;
    for (int entry = 0; entry < 16 && file.empty(); ++entry) {
      std::u16string key = u"PresetList";
      for (char digit : std::to_string(entry)) key.push_back(static_cast<char16_t>(digit));
      if (IniText(ini, p.name, (key + u"Name").c_str()) == u"Before") file = IniText(ini, p.name, key.c_str());
    }
    ASSERT_FALSE(file.empty());
    std::string relative = NarrowText(file).substr(3);
    std::ranges::replace(relative, '\\', '/');
    const std::filesystem::path host = machine_.root() / "drive/c" / relative;
    ASSERT_TRUE(std::filesystem::exists(host)) << host;
    std::filesystem::resize_file(host, std::filesystem::file_size(host) / 2);

    winsim::testing::ResetUserScript();
    std::u16string shown;
    EXPECT_EQ(Run(p.handle, p.name,
                  {PickPreset(kPresetCombo, u"Two-sided"), PickPreset(kPresetCombo, u"Before"), ui::Call([&](HWND sheet) {
                     PumpMessages();
                     shown = ListShows(CurrentPage(sheet), kPresetCombo);
                   }),
                   ui::Click(IDOK)},
                  out),
              IDOK);
    EXPECT_TRUE(Told(u"is damaged")) << "the refusal says the file is damaged";
    EXPECT_FALSE(Told(u"saved for another printer model"));
    EXPECT_EQ(shown, u"Two-sided");
    EXPECT_NE(Devmode(out)->dmDuplex, DMDUP_SIMPLEX);
  }
}

}  // namespace preset_sheet_test
}  // namespace zema::testing
