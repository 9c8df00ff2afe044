// The user presets in the document sheet of each sample model, driven as a person drives them:
// the current settings saved as a preset from the preset manager, changed, and given back by
// picking the preset; a preset file added from a file and deleted again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../ui_library.h"
#include "winsim/commdlg.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr LONG kDevmodeSize = 1236;
constexpr int kScaleCheck = 3521, kScaleEdit = 3519, kPresetCombo = 2036, kManagerButton = 2037;
constexpr int kManagerList = 2139, kDelete = 2140, kAddFromFile = 2142, kSave = 2705, kClose = 8;
constexpr int kSaveName = 2452, kSavePreset = 2080;

using Buffer = std::vector<BYTE>;
DEVMODEW* Devmode(Buffer& buffer) { return reinterpret_cast<DEVMODEW*>(buffer.data()); }

HWND CurrentPage(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }

bool ShowPageWith(HWND sheet, int control_id) {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const LRESULT count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
    if (GetDlgItem(CurrentPage(sheet), control_id)) return true;
  }
  return false;
}

std::vector<std::u16string> ComboEntries(HWND combo) {
  std::vector<std::u16string> out;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char16_t entry[260] = {};
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    out.emplace_back(entry);
  }
  return out;
}

class PresetSheets : public UiLibraryTest {
 protected:
  void SetUp() override {
    UiLibraryTest::SetUp();
    for (const char* file : {"ZEMA32us.DLL", "ZEMAC2XX.DLL"}) ASSERT_TRUE(CopyBuiltLibrary(file, machine_.DriverFolder()));
    ASSERT_TRUE(machine_.InstallDriver(u"ORVEN pelora TK H4810 ZEMA", "ZEMH4810"));
    second_ = machine_.AddPrinter(u"Zema Sample 4810", u"ORVEN pelora TK H4810 ZEMA");
    ASSERT_NE(second_, nullptr);
    winsim::testing::ResetUserScript();
  }
  void TearDown() override {
    winsim::testing::ResetUserScript();
    UiLibraryTest::TearDown();
  }

  LONG Run(HANDLE printer, const char16_t* name, std::vector<UiAction> actions, Buffer& out) {
    Buffer in(kDevmodeSize, 0);
    LPWSTR wide = const_cast<LPWSTR>(name);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, wide, Devmode(in), nullptr, DM_OUT_BUFFER), IDOK);
    out.assign(kDevmodeSize, 0);
    winsim::testing::QueueUiActions(std::move(actions));
    const LONG result = DocumentPropertiesW(nullptr, printer, wide, Devmode(out), Devmode(in),
                                            DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    return result;
  }

  HANDLE second_ = nullptr;
};

TEST_F(PresetSheets, ASavedPresetGivesItsSettingsBack) {
  struct Printer {
    HANDLE handle;
    const char16_t* name;
  } printers[] = {{printer_, kSamplePrinter}, {second_, u"Zema Sample 4810"}};
  for (const Printer& p : printers) {
    SCOPED_TRACE(std::string(p.name, p.name + 16));
    winsim::testing::ResetUserScript();
    std::vector<std::u16string> entries;
    std::u16string scale_changed, scale_after_pick;
    UINT checked_after_pick = 0;
    std::vector<UiAction> actions{
        ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kManagerButton)); }),
        ui::Check(kScaleCheck, BST_CHECKED),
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
                                           ui::Select(kPresetCombo, row),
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

}  // namespace
}  // namespace zema::testing
