// The common file dialogs of the file-dialog pages, driven as a person drives them over a
// context of the sample printer: settings saved to a file and loaded back, the folder of the
// last file remembered per kind, no setting left marked changed by a save (a drive root with its backslash, a vanished folder passed
// over), and every refused file (too long a path, a read-only preset, a bitmap that is none, a
// settings file that does not load) refused with its message and nothing changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../modules/feature_dialogs.h"
#include "context/context_open.h"
#include "file_dialogs/file_dialog.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pages/page_refresh.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "tables/model_tables.h"
#include "texts/strings.h"
#include "winsim/commdlg.h"
#include "winsim/errors.h"
#include "winsim/testing.h"

namespace zema::testing {
namespace {

namespace script = winsim::testing::ui;

constexpr int kOpenPage = 4001, kSavePage = 4002, kPicturePage = 4003, kOptionSavePage = 4007, kExportPage = 4009;
constexpr int kSaveButton = 3241, kRestoreButton = 3242, kPictureControl = 2341;

class FileDialogs : public FeatureDialogTest {
 protected:
  std::u16string Remembered(const char16_t* key) {
    char16_t text[MAX_PATH + 1] = {};
    IniReadString(ContextGetPrinterSection(context_), key, u"", text, MAX_PATH + 1, PathGetSettingsIni(context_));
    return text;
  }
  std::u16string Message(unsigned id) {
    char16_t text[1025] = {};
    ResLoadString(context_, id, text, 1025);
    return text;
  }
  // The texts of the message boxes shown since the last reset.
  std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> out;
    for (const auto& box : winsim::testing::MessageBoxLog()) out.push_back(box.text);
    return out;
  }
  // Opens a file-dialog page as if `button` had been pressed, types `name` and confirms.
  INT_PTR Pick(int page, int button, const std::u16string& name) {
    context_->work->file_dialog_command = static_cast<std::uint16_t>(button);
    return Run(context_, page, {script::Type(edt1, name), script::Click(IDOK)});
  }
  void MakeFolder(const std::u16string& folder) { std::filesystem::create_directories(Host(folder + u"\\x")); }
};

// The kind is the first file-dialog flag found in its order; the colour-matching flag alone
// makes no file dialog.
TEST(FileDialogKinds, TheFirstFlagInOrderNamesTheKind) {
  struct Case {
    std::uint16_t flags;
    std::uint16_t kind;
    const char16_t* pattern;
    const char16_t* key;
  } cases[] = {
      {0x100, 0x100, u"*.zst", u"OpenFilePath"},  {0x200, 0x200, u"*.zst", u"SaveFilePath"},
      {0x400, 0x400, u"*.bmp", u"RefFilePath"},   {0x4400, 0x4000, u"*.zcm", u"RefFile2Path"},
      {0x4000, 0, u"*.zst", nullptr},             {0x800, 0x800, u"*.zpo", nullptr},
      {0x1000, 0x1000, u"*.zpo", u"ZporefPath"},  {0x2000, 0x2000, u"*.zst", u"ZstSavePath"},
      {0x4, 0, u"*.zst", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    UiPage page{};
    page.page_id = 4100;
    page.flags = c.flags;
    EXPECT_EQ(ui::FileDialogKind(&page), c.kind);
    EXPECT_EQ(ui::PageIsFileDialog(&page), c.kind != 0);
    EXPECT_EQ(std::u16string(ui::PageGetFileNamePattern(&page)), c.pattern);
    const char16_t* key = ui::FileDialogFolderKey(&page);
    EXPECT_EQ(key ? std::u16string(key) : u"-", c.key ? std::u16string(c.key) : u"-");
  }
  UiPage overlay{};
  overlay.page_id = 1037;
  EXPECT_EQ(std::u16string(ui::PageGetFileNamePattern(&overlay)), u"*.zpo");
}

TEST(FileDialogKinds, TheExtensionMatchesInEitherCase) {
  UiPage page{};
  page.flags = 0x100;
  struct Case {
    const char16_t* tail;
    bool matches;
  } cases[] = {{u".zst", true}, {u".ZST", true}, {u".Zst", true}, {u".zsx", false}, {u"xzst", false}, {u"", false}};
  for (const Case& c : cases) EXPECT_EQ(ui::FileDialogHasDefaultExtension(&page, c.tail), c.matches) << std::string(c.tail, c.tail + 4);
}

TEST(FileDialogKinds, PickedNamesAreCountedUpToTheDoubleNul) {
  const char16_t one[] = u"C:\\a\\b.zst\0\0";
  const char16_t three[] = u"C:\\a\0b.zst\0c.zst\0\0";
  EXPECT_EQ(ui::FileDialogCountPicked(one, 12), 1);
  EXPECT_EQ(ui::FileDialogCountPicked(three, 19), 3);
  EXPECT_EQ(ui::FileDialogCountPicked(u"", 1), 0);
}

// Saved through the save dialog and loaded back through the open dialog: the settings come
// back, each dialog remembers its folder, and the next open dialog starts in that folder.
TEST_F(FileDialogs, SettingsSavedAndLoadedBackRememberTheirFolders) {
  MakeFolder(u"C:\\Users\\Public\\Keep");
  ItemSetValue(context_, item::dmCopies, 3);
  EXPECT_EQ(Pick(kSavePage, kSaveButton, u"C:\\Users\\Public\\Keep\\three.zst"), 1);
  ASSERT_TRUE(std::filesystem::exists(Host(u"C:\\Users\\Public\\Keep\\three.zst")));
  EXPECT_EQ(Remembered(u"SaveFilePath"), u"C:\\Users\\Public\\Keep");

  ItemSetValue(context_, item::dmCopies, 1);
  EXPECT_EQ(Pick(kOpenPage, kRestoreButton, u"C:\\Users\\Public\\Keep\\three.zst"), 1);
  EXPECT_EQ(ItemGetValue(context_, item::dmCopies, nullptr), 3);
  EXPECT_EQ(Remembered(u"OpenFilePath"), u"C:\\Users\\Public\\Keep");

  // A bare name is taken in the remembered folder.
  ItemSetValue(context_, item::dmCopies, 1);
  EXPECT_EQ(Pick(kOpenPage, kRestoreButton, u"three.zst"), 1);
  EXPECT_EQ(ItemGetValue(context_, item::dmCopies, nullptr), 3);
  EXPECT_TRUE(Boxes().empty());
}

// The settings just saved are the file's: a save leaves no setting marked changed since.
TEST_F(FileDialogs, ASavedSettingsFileLeavesNoSettingMarkedChanged) {
  MakeFolder(u"C:\\Users\\Public\\Keep");
  ItemSetValue(context_, item::dmCopies, 3);
  ASSERT_EQ(Pick(kSavePage, kSaveButton, u"C:\\Users\\Public\\Keep\\marks.zst"), 1);
  ASSERT_TRUE(std::filesystem::exists(Host(u"C:\\Users\\Public\\Keep\\marks.zst")));
  EXPECT_EQ(ui::PageAnyItemChanged(context_), 0);
}

// A save that fails (a full disk) says so, naming the file, and leaves the settings marked
// changed: they were saved nowhere.
TEST_F(FileDialogs, AFailedSaveSaysSoAndKeepsTheChangedMarks) {
  MakeFolder(u"C:\\Users\\Public\\Keep");
  const std::u16string path = u"C:\\Users\\Public\\Keep\\full.zst";
  ItemSetValue(context_, item::dmCopies, 3);
  for (const char* api : {"WriteFile", "WritePrivateProfileStringW", "WritePrivateProfileSectionW", "CopyFileW"})
    winsim::testing::InjectFault(api, ERROR_DISK_FULL, 1 << 20);
  Pick(kSavePage, kSaveButton, path);
  winsim::testing::ClearFaults();
  EXPECT_FALSE(std::filesystem::exists(Host(path)));
  std::u16string told = Message(10092);
  told.replace(told.find(u"%s"), 2, path);
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{told});
  EXPECT_EQ(ui::PageAnyItemChanged(context_), 1);
  EXPECT_EQ(ItemGetValue(context_, item::dmCopies, nullptr), 3);
}

// A drive root is remembered with its backslash; the option-file save dialog remembers none.
TEST_F(FileDialogs, ADriveRootKeepsItsBackslashAndOptionFilesKeepNoFolder) {
  ItemSetValue(context_, item::dmCopies, 2);
  EXPECT_EQ(Pick(kExportPage, 0, u"C:\\top.zst"), 1);
  EXPECT_TRUE(std::filesystem::exists(Host(u"C:\\top.zst")));
  EXPECT_EQ(Remembered(u"ZstSavePath"), u"C:\\");

  MakeFolder(u"C:\\Users\\Public\\Forms");
  EXPECT_EQ(Pick(kOptionSavePage, 0, u"C:\\Users\\Public\\Forms\\form.zpo"), 1);
  char16_t path[MAX_PATH] = {};
  ItemDescGetString(context_, ItemFind(context_, item::wdmOvlPath), path, MAX_PATH);
  EXPECT_EQ(std::u16string(path), u"C:\\Users\\Public\\Forms\\form.zpo");
  for (const char16_t* key : {u"OpenFilePath", u"SaveFilePath", u"RefFilePath", u"ZporefPath"})
    EXPECT_EQ(Remembered(key), u"") << std::string(key, key + 4);
}

// A remembered folder is used only while it still is a folder.
TEST_F(FileDialogs, AVanishedRememberedFolderIsPassedOver) {
  UiPage* page = PageFind(context_, kOpenPage);
  ASSERT_NE(page, nullptr);
  MakeFolder(u"C:\\Users\\Public\\Here");
  char16_t folder[MAX_PATH] = {};
  struct Case {
    const char16_t* stored;
    int length;
  } cases[] = {{u"C:\\Users\\Public\\Here", 20}, {u"C:\\Users\\Public\\Gone", 0}, {u"", 0}};
  for (const Case& c : cases) {
    IniWriteString(ContextGetPrinterSection(context_), u"OpenFilePath", c.stored, PathGetSettingsIni(context_));
    EXPECT_EQ(ui::FileDialogRecallFolder(context_, page, folder, MAX_PATH), c.length) << std::string(c.stored, c.stored + 4);
    EXPECT_EQ(std::u16string(folder), c.length ? std::u16string(c.stored) : u"");
  }
}

// Refused files: each shows its message, the dialog's result is 0, and what was stored stays.
TEST_F(FileDialogs, RefusedFilesChangeNothing) {
  MakeFolder(u"C:\\Users\\Public\\In");
  // A preset file marked read-only for this printer.
  const std::u16string locked = u"C:\\Users\\Public\\In\\locked.zst";
  WriteFile(locked, {});
  WritePrivateProfileStringW(ContextGetPrinterSection(context_), u"Readonly", u"1", locked.c_str());
  const std::string locked_before = HostText(locked);
  winsim::testing::QueueMessageBoxAnswers({IDYES});  // yes, replace it
  EXPECT_EQ(Pick(kSavePage, kSaveButton, locked), 0);
  EXPECT_EQ(HostText(locked), locked_before);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1], Message(374));
  EXPECT_EQ(Remembered(u"SaveFilePath"), u"");

  // A bitmap whose info header is not 40 bytes.
  winsim::testing::ResetUserScript();
  std::vector<char> core_header(26, 0);
  core_header[0] = 'B';
  core_header[1] = 'M';
  core_header[14] = 12;
  WriteFile(u"C:\\Users\\Public\\In\\old.bmp", core_header);
  ItemSetStringOfControl(context_, kPictureControl, u"");
  EXPECT_EQ(Pick(kPicturePage, 0, u"C:\\Users\\Public\\In\\old.bmp"), 0);
  char16_t picture[MAX_PATH] = {};
  ItemGetStringOfControl(context_, kPictureControl, picture, MAX_PATH);
  EXPECT_EQ(std::u16string(picture), u"");
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{Message(10043)});
  EXPECT_EQ(Remembered(u"RefFilePath"), u"");

  // A settings file that does not load: the working settings stay.
  winsim::testing::ResetUserScript();
  WriteFile(u"C:\\Users\\Public\\In\\broken.zst", {'n', 'o', 't', '\n'});
  ItemSetValue(context_, item::dmCopies, 4);
  EXPECT_EQ(Pick(kOpenPage, kRestoreButton, u"C:\\Users\\Public\\In\\broken.zst"), 0);
  EXPECT_EQ(ItemGetValue(context_, item::dmCopies, nullptr), 4);
  EXPECT_EQ(Remembered(u"OpenFilePath"), u"");

  // A path too long for a settings file.
  winsim::testing::ResetUserScript();
  const std::u16string deep = u"C:\\Users\\Public\\In\\" + std::u16string(240, u'd') + u".zst";
  EXPECT_EQ(Pick(kExportPage, 0, deep), 0);
  EXPECT_FALSE(std::filesystem::exists(Host(deep)));
  EXPECT_EQ(Boxes(), std::vector<std::u16string>{Message(10024)});
}

// A cancelled dialog stores nothing.
TEST_F(FileDialogs, ACancelledDialogStoresNothing) {
  context_->work->file_dialog_command = kSaveButton;
  EXPECT_EQ(Run(context_, kSavePage, {script::Type(edt1, u"C:\\never.zst"), script::Click(IDCANCEL)}), 0);
  EXPECT_FALSE(std::filesystem::exists(Host(u"C:\\never.zst")));
  EXPECT_EQ(Remembered(u"SaveFilePath"), u"");
}

}  // namespace
}  // namespace zema::testing
