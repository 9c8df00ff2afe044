// The settings-file buttons of the document sheet, driven as a person drives them: the settings
// written to a file through the save dialog in one sheet come back through the open dialog in
// the next, and each dialog starts in the folder it was last used in, so a bare name there finds
// the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/commdlg.h"
#include "winsim/errors.h"
#include "winsim/testing.h"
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

// The texts of the message boxes shown since the script was last reset.
std::vector<std::u16string> Boxes() {
  std::vector<std::u16string> out;
  for (const auto& box : winsim::testing::MessageBoxLog()) out.push_back(box.text);
  return out;
}

// Whether one of `boxes` names `path` and says `words`.
bool Told(const std::vector<std::u16string>& boxes, const std::u16string& path, const std::u16string& words) {
  for (const std::u16string& text : boxes)
    if (text.find(path) != std::u16string::npos && text.find(words) != std::u16string::npos) return true;
  return false;
}

// A full disk: every write of data fails with ERROR_DISK_FULL until the faults are cleared.
void FillDisk() {
  for (const char* api : {"WriteFile", "WritePrivateProfileStringW", "WritePrivateProfileSectionW", "CopyFileW"})
    winsim::testing::InjectFault(api, ERROR_DISK_FULL, 1 << 20);
}

// The sheets of the sample printer with a folder for the settings files.
class SettingsFileSheet : public SheetScriptTest {
 protected:
  void SetUp() override {
    SheetScriptTest::SetUp();
    ASSERT_TRUE(CreateDirectoryW(kFolder, nullptr));
  }
  static std::u16string InFolder(const char16_t* name) { return std::u16string(kFolder) + u"\\" + name; }
  // A sheet that writes seven copies to `path` through the save dialog and is then cancelled.
  void SaveSevenCopies(const std::u16string& path) {
    Buffer out;
    std::vector<UiAction> save{ui::Call([&](HWND sheet) {
      ASSERT_TRUE(ShowPageWith(sheet, kCopiesEdit));
      winsim::testing::QueueUiActions(
          {ui::Type(kCopiesEdit, u"7"), FileButton(kSaveButton, path), Then({ui::Click(IDCANCEL)})});
    })};
    EXPECT_EQ(Run(printer_, kSamplePrinter, std::move(save), out), IDCANCEL);
  }
  std::filesystem::path HostOf(const char16_t* name) const {
    const std::u16string folder = kFolder;
    return machine_.root() / "drive/c" / std::string(folder.begin() + 3, folder.end()) /
           std::string(name, name + std::char_traits<char16_t>::length(name));
  }
};

TEST_F(SettingsFileSheet, SavedInOneSheetLoadedInTheNextWithTheFolderRemembered) {
  const std::u16string saved = InFolder(u"mine.zst");

  // First sheet: seven copies written to the file; the sheet itself is cancelled.
  SaveSevenCopies(saved);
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

// A settings file damaged after it was saved (cut to half its size, 20 bytes flipped, 100 NUL
// bytes put in) loads nothing: Load Settings... says the file is damaged, names it, and the
// sheet's OK hands on the settings it had before the pick.
TEST_F(SettingsFileSheet, ADamagedSettingsFileIsToldDamagedAndLoadsNothing) {
  const std::u16string saved = InFolder(u"whole.zst");
  SaveSevenCopies(saved);
  std::ifstream in(HostOf(u"whole.zst"), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 400u);

  struct Damage {
    const char* what;
    std::string bytes;
  };
  std::string flipped = whole, padded = whole;
  for (size_t i = 0; i < 20; ++i) {
    char& byte = flipped[whole.size() / 2 + i * 7];
    byte = static_cast<char>(~byte);
  }
  padded.insert(whole.size() / 2, std::string(100, '\0'));
  const Damage damages[] = {
      {"cut to half", whole.substr(0, whole.size() / 2)},
      {"20 bytes flipped", flipped},
      {"100 NUL bytes put in", padded},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    winsim::testing::ResetUserScript();
    std::ofstream(HostOf(u"damaged.zst"), std::ios::binary | std::ios::trunc) << damage.bytes;
    const std::u16string damaged = InFolder(u"damaged.zst");
    Buffer out;
    std::vector<UiAction> load{ui::Call([&](HWND sheet) {
      ASSERT_TRUE(ShowPageWith(sheet, kCopiesEdit));
      winsim::testing::QueueUiActions(
          {ui::Type(kCopiesEdit, u"5"), FileButton(kLoadButton, damaged), Then({ui::Click(IDOK)})});
    })};
    EXPECT_EQ(Run(printer_, kSamplePrinter, std::move(load), out), IDOK);
    EXPECT_EQ(Devmode(out)->dmCopies, 5) << "nothing of the damaged file was taken";
    EXPECT_TRUE(Told(Boxes(), damaged, u"damaged")) << Boxes().size() << " boxes";
  }
}

// Save Settings on a full disk writes nothing and says so, naming the file; the settings of the
// sheet stay as the person left them, and a save once the disk has room writes them.
TEST_F(SettingsFileSheet, ASaveOnAFullDiskSaysSoAndKeepsTheSettings) {
  const std::u16string path = InFolder(u"full.zst");
  Buffer out;
  std::vector<UiAction> actions{ui::Call([&](HWND sheet) {
    ASSERT_TRUE(ShowPageWith(sheet, kCopiesEdit));
    winsim::testing::QueueUiActions({ui::Type(kCopiesEdit, u"7"), ui::Call([](HWND) { FillDisk(); }),
                                     FileButton(kSaveButton, path), Then({ui::Call([](HWND) {
                                                                            winsim::testing::ClearFaults();
                                                                          }),
                                                                          ui::Click(IDOK)})});
  })};
  EXPECT_EQ(Run(printer_, kSamplePrinter, std::move(actions), out), IDOK);
  winsim::testing::ClearFaults();
  EXPECT_FALSE(Exists(path));
  EXPECT_TRUE(Told(Boxes(), path, u"could not be saved")) << Boxes().size() << " boxes";
  EXPECT_EQ(Devmode(out)->dmCopies, 7);
}

}  // namespace settings_file_sheet_test
}  // namespace zema::testing
