// The settings-file buttons of the document sheet, driven as a person drives them: the settings
// written to a file through the save dialog in one sheet come back through the open dialog in
// the next, and each dialog starts in the folder it was last used in, so a bare name there finds
// the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/commdlg.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace settings_file_sheet_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kCopiesEdit = 3524, kSaveButton = 3241, kLoadButton = 3242;
constexpr char16_t kFolder[] = u"C:\\Zema settings";

// Presses a settings-file button on its page and answers the file dialog with `name`.
UiAction FileButton(int button, std::u16string name) {
  return ui::Call([button, name](HWND sheet) {
    ASSERT_TRUE(ShowPageWith(sheet, button));
    winsim::testing::QueueUiActions({ui::Click(button), ui::Type(edt1, name), ui::Click(IDOK)});
  });
}

UiAction Then(std::vector<UiAction> actions) {
  return ui::Call([actions](HWND) { winsim::testing::QueueUiActions(actions); });
}

bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The sheets of the sample printer with a folder for the settings files.
class SettingsFileSheet : public SheetScriptTest {
 protected:
  void SetUp() override {
    SheetScriptTest::SetUp();
    ASSERT_TRUE(CreateDirectoryW(kFolder, nullptr));
  }
  static std::u16string InFolder(const char16_t* name) { return std::u16string(kFolder) + u"\\" + name; }
};

TEST_F(SettingsFileSheet, SavedInOneSheetLoadedInTheNextWithTheFolderRemembered) {
  const std::u16string saved = InFolder(u"mine.zst");

  // First sheet: seven copies written to the file; the sheet itself is cancelled.
  Buffer first;
  std::vector<UiAction> save{ui::Call([&](HWND sheet) {
    ASSERT_TRUE(ShowPageWith(sheet, kCopiesEdit));
    winsim::testing::QueueUiActions({ui::Type(kCopiesEdit, u"7"), FileButton(kSaveButton, saved),
                                     Then({ui::Click(IDCANCEL)})});
  })};
  EXPECT_EQ(Run(printer_, kSamplePrinter, std::move(save), first), IDCANCEL);
  ASSERT_TRUE(Exists(saved));
  ASSERT_NE(Devmode(defaults_)->dmCopies, 7);

  // Second sheet: the file read back by its full path; OK hands its settings on.
  Buffer second;
  EXPECT_EQ(Run(printer_, kSamplePrinter, {FileButton(kLoadButton, saved), Then({ui::Click(IDOK)})}, second), IDOK);
  EXPECT_EQ(Devmode(second)->dmCopies, 7);

  // Third sheet: bare names land in the folders the dialogs remember.
  Buffer third;
  EXPECT_EQ(Run(printer_, kSamplePrinter,
                {FileButton(kSaveButton, u"again.zst"),
                 Then({FileButton(kLoadButton, u"mine.zst"), Then({ui::Click(IDOK)})})},
                third),
            IDOK);
  EXPECT_TRUE(Exists(InFolder(u"again.zst"))) << "the save dialog starts where it last saved";
  EXPECT_EQ(Devmode(third)->dmCopies, 7) << "the open dialog starts where it last opened";
}

// A cancelled save dialog writes nothing and leaves the sheet's settings as they were.
TEST_F(SettingsFileSheet, CancelledSaveWritesNothing) {
  const std::u16string path = InFolder(u"never.zst");
  Buffer out;
  std::vector<UiAction> actions{ui::Call([&](HWND sheet) {
    ASSERT_TRUE(ShowPageWith(sheet, kSaveButton));
    winsim::testing::QueueUiActions(
        {ui::Click(kSaveButton), ui::Type(edt1, path), ui::Click(IDCANCEL), Then({ui::Click(IDOK)})});
  })};
  EXPECT_EQ(Run(printer_, kSamplePrinter, std::move(actions), out), IDOK);
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(Devmode(out)->dmCopies, Devmode(defaults_)->dmCopies);
}

}  // namespace settings_file_sheet_test
}  // namespace zema::testing
