// The spool-folder dialog, driven as a person drives it: it starts in the folder stored for all
// printers, else in this printer's, else in the Windows folder's temp; OK on a folder's name
// moves into it, OK on an empty name stores the folder shown (the default as an empty value) for
// this printer or, with the box checked, for all printers; Cancel stores nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "../modules/feature_dialogs.h"
#include "file_dialogs/spool_folder.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/printer_data.h"
#include "winsim/commdlg.h"

namespace zema::testing {
namespace {

namespace script = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kSpoolPage = 4015, kAllPrinters = 2897, kDefaultButton = 2887;
constexpr char16_t kValue[] = u"SpoolDirectory";

class SpoolFolder : public FeatureDialogTest {
 protected:
  void SetUp() override {
    FeatureDialogTest::SetUp();
    char16_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    temp_ = std::u16string(windows) + u"\\temp";
    MakeFolder(temp_);
    MakeFolder(u"C:\\Spool\\Jobs");
  }
  void MakeFolder(const std::u16string& folder) { std::filesystem::create_directories(Host(folder)); }
  // What is stored for this printer and for all printers; "-" when nothing is.
  std::u16string Printer() {
    char16_t text[1025] = {};
    return PrnDataReadValue(context_->printer, text, sizeof text, kValue) ? std::u16string(text) : u"-";
  }
  std::u16string AllPrinters() {
    char16_t text[1025] = {};
    return PrnDataReadDriverKey(kValue, text, sizeof text) ? std::u16string(text) : u"-";
  }
  // The folder levels the dialog's folder list shows.
  static UiAction ReadFolders(std::vector<std::u16string>& out) {
    return script::Call([&out](HWND dialog) {
      HWND list = GetDlgItem(dialog, lst2);
      ASSERT_NE(list, nullptr);
      out.clear();
      for (LRESULT i = 0; i < SendMessageW(list, LB_GETCOUNT, 0, 0); ++i) {
        char16_t entry[MAX_PATH] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
        out.emplace_back(entry);
      }
    });
  }
  std::u16string temp_;
};

TEST_F(SpoolFolder, StoresThePickedFolderForThisPrinterOrForAll) {
  struct Case {
    const char* what;
    std::vector<UiAction> actions;
    std::u16string printer, all;
  };
  std::vector<Case> cases;
  cases.push_back({"a folder moved into, then confirmed",
                   {script::Type(edt1, u"C:\\Spool\\Jobs"), script::Click(IDOK), script::Type(edt1, u""),
                    script::Click(IDOK)},
                   u"C:\\Spool\\Jobs", u""});
  cases.push_back({"the same for all printers",
                   {script::Check(kAllPrinters, BST_CHECKED), script::Type(edt1, u"C:\\Spool"), script::Click(IDOK),
                    script::Type(edt1, u"*.*"), script::Click(IDOK)},
                   u"", u"C:\\Spool"});
  cases.push_back({"the default folder, named in other case, is stored empty",
                   {script::Type(edt1, u"C:\\WINDOWS\\TEMP"), script::Click(IDOK), script::Click(IDOK)}, u"", u""});
  cases.push_back({"cancelled", {script::Type(edt1, u"C:\\Spool"), script::Click(IDOK), script::Click(IDCANCEL)}, u"",
                   u""});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrnDataWriteValue(context_->printer, u"", sizeof(char16_t), REG_SZ, kValue);
    PrnDataWriteDriverKey(kValue, u"", sizeof(char16_t));
    EXPECT_EQ(Run(context_, kSpoolPage, std::move(c.actions)), 0);
    EXPECT_EQ(Printer(), c.printer);
    EXPECT_EQ(AllPrinters(), c.all);
  }
}

// The name field shows the folder the dialog has chosen, as it opens and after a move; OK on it as
// shown takes that folder.
TEST_F(SpoolFolder, TheNameFieldShowsTheChosenFolder) {
  const auto read = [](std::u16string& out) {
    return script::Call([&out](HWND dialog) {
      char16_t text[1025] = {};
      GetDlgItemTextW(dialog, edt1, text, 1025);
      out = text;
    });
  };
  std::u16string opened, moved;
  EXPECT_EQ(Run(context_, kSpoolPage,
                {read(opened), script::Type(edt1, u"C:\\Spool\\Jobs"), script::Click(IDOK), read(moved),
                 script::Click(IDOK)}),
            0);
  EXPECT_EQ(opened, temp_);
  EXPECT_EQ(moved, u"C:\\Spool\\Jobs");
  EXPECT_EQ(Printer(), u"C:\\Spool\\Jobs");
}

TEST_F(SpoolFolder, StartsInTheStoredFolderAllPrintersFirst) {
  std::vector<std::u16string> fresh, own, all;
  // Nothing stored: the default folder, and both values are made (empty).
  EXPECT_EQ(Run(context_, kSpoolPage, {ReadFolders(fresh), script::Click(IDCANCEL)}), 0);
  EXPECT_EQ(Printer(), u"");
  EXPECT_EQ(AllPrinters(), u"");
  // Opens the dialog and answers whether its all-printers box is checked.
  auto open = [&](std::vector<std::u16string>& levels) {
    bool checked = false;
    auto read = script::Call([&](HWND dialog) { checked = IsDlgButtonChecked(dialog, kAllPrinters) == BST_CHECKED; });
    EXPECT_EQ(Run(context_, kSpoolPage, {ReadFolders(levels), read, script::Click(IDCANCEL)}), 0);
    return checked;
  };
  PrnDataWriteValue(context_->printer, u"C:\\Spool\\Jobs", sizeof u"C:\\Spool\\Jobs", REG_SZ, kValue);
  EXPECT_FALSE(open(own));
  PrnDataWriteDriverKey(kValue, u"C:\\Spool", sizeof u"C:\\Spool");
  EXPECT_TRUE(open(all));
  EXPECT_EQ(fresh, (std::vector<std::u16string>{u"C:\\", u"Windows", u"temp"}));
  EXPECT_EQ(own, (std::vector<std::u16string>{u"C:\\", u"Spool", u"Jobs"}));
  EXPECT_EQ(all, (std::vector<std::u16string>{u"C:\\", u"Spool"}));
}

// The default button moves the dialog to the default folder; confirmed, the printer's value
// becomes empty again. Without a temp folder the Windows folder is the default.
TEST_F(SpoolFolder, DefaultButtonMovesToTheDefaultFolder) {
  PrnDataWriteValue(context_->printer, u"C:\\Spool\\Jobs", sizeof u"C:\\Spool\\Jobs", REG_SZ, kValue);
  std::vector<std::u16string> moved;
  EXPECT_EQ(Run(context_, kSpoolPage, {script::Click(kDefaultButton), ReadFolders(moved), script::Click(IDOK)}), 0);
  EXPECT_EQ(moved, (std::vector<std::u16string>{u"C:\\", u"Windows", u"temp"}));
  EXPECT_EQ(Printer(), u"");
  char16_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  // The machine may spell the folder otherwise; the system finds it whatever the case.
  for (const auto& entry : std::filesystem::directory_iterator(Host(windows))) {
    std::string name = entry.path().filename().string();
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (name == "temp") std::filesystem::remove_all(entry.path());
  }
  ASSERT_EQ(GetFileAttributesW(temp_.c_str()), INVALID_FILE_ATTRIBUTES);
  char16_t fallback[MAX_PATH] = {};
  ui::SpoolFolderDefault(fallback, MAX_PATH);
  EXPECT_EQ(std::u16string(fallback), std::u16string(windows));
}

// The default button has something to do only away from the default folder: disabled there, it
// becomes usable once the dialog moved elsewhere and is disabled again once it brought it back.
TEST_F(SpoolFolder, DefaultButtonIsUsableOnlyAwayFromTheDefaultFolder) {
  std::vector<bool> usable;
  auto note = script::Call([&usable](HWND dialog) { usable.push_back(IsWindowEnabled(GetDlgItem(dialog, kDefaultButton)) != 0); });
  EXPECT_EQ(Run(context_, kSpoolPage,
                {note, script::Type(edt1, u"C:\\Spool\\Jobs"), script::Click(IDOK), note, script::Click(kDefaultButton),
                 note, script::Click(IDCANCEL)}),
            0);
  EXPECT_EQ(usable, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace zema::testing
