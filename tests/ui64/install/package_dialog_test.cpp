// The settings-file dialog's save writes a batch-install package beside the saved file, a save
// whose package cannot be written leaves no part of one behind, and deleting the settings file
// deletes its package.
#include <filesystem>
#include <string>

#include "../modules/feature_dialogs.h"
#include "features/presets/preset_list.h"
#include "file_dialogs/file_dialog.h"
#include "install/package_export.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "winsim/commdlg.h"

namespace zema::testing {
namespace {

namespace script = winsim::testing::ui;

constexpr int kSavePage = 4002, kSaveButton = 3241;
constexpr char16_t kSaved[] = u"C:\\Users\\Public\\Keep\\office.zst";
constexpr char16_t kList[] = u"C:\\Users\\Public\\Keep\\office.lst";

class PackageDialog : public FeatureDialogTest {
 protected:
  INT_PTR Save() {
    std::filesystem::create_directories(Host(kSaved).parent_path());
    context_->work->file_dialog_command = kSaveButton;
    return Run(context_, kSavePage, {script::Type(edt1, kSaved), script::Click(IDOK)});
  }
  std::u16string MainPackage() {
    char16_t main[MAX_PATH] = {};
    GetPrivateProfileStringW(u"ScenarioInstallData", u"DefaultZst", u"", main, MAX_PATH, kList);
    return main;
  }
  // The package folders of the shared client folder.
  int PackageFolders() {
    char16_t shared[MAX_PATH] = {};
    if (PathGetSharedDir(shared, MAX_PATH, context_) <= 0) return -1;
    const std::filesystem::path zema = Host(std::u16string(shared) + u"\\zema");
    if (!std::filesystem::exists(zema)) return 0;
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(zema)) ++count;
    return count;
  }
};

TEST_F(PackageDialog, ASavedSettingsFileGetsItsPackageAndLosesItWhenDeleted) {
  ItemSetValue(context_, item::dmCopies, 3);
  ASSERT_EQ(Save(), 1);
  EXPECT_TRUE(std::filesystem::exists(Host(kSaved)));
  const std::u16string main = MainPackage();
  ASSERT_FALSE(main.empty());
  EXPECT_TRUE(std::filesystem::exists(Host(main)));
  EXPECT_EQ(PackageFolders(), 1);

  ASSERT_TRUE(DeleteFileW(kSaved));
  EXPECT_TRUE(InstallDeleteBatchPackage(kSaved, context_));
  EXPECT_FALSE(std::filesystem::exists(Host(kList)));
  EXPECT_FALSE(std::filesystem::exists(Host(main).parent_path()));
  EXPECT_EQ(PackageFolders(), 0);
}

// The settings template, which new settings files start from, follows each saved file.
TEST_F(PackageDialog, ASavedSettingsFileIsWrittenAsTheSettingsTemplateToo) {
  char16_t settings_template[MAX_PATH] = {};
  ASSERT_NE(PathJoinSettingsDir(settings_template, MAX_PATH, u"orvtmpl.txt", context_), nullptr);
  ASSERT_FALSE(std::filesystem::exists(Host(settings_template)));
  ItemSetValue(context_, item::dmCopies, 3);
  ASSERT_EQ(Save(), 1);
  char16_t section[4096] = {};
  EXPECT_GT(GetPrivateProfileSectionW(u"ZEMARsdSection", section, 4096, settings_template), 0u);
}

TEST_F(PackageDialog, ASaveWhosePackageFailsStillSavesTheSettingsAndLeavesNoPackage) {
  // A registered preset whose file is gone cannot go into a package.
  ASSERT_EQ(PresetAppendEntry(context_, u"C:\\Users\\Public\\gone.zst", u"Gone", u""), 1);
  ASSERT_EQ(Save(), 1);
  EXPECT_TRUE(std::filesystem::exists(Host(kSaved)));
  EXPECT_FALSE(std::filesystem::exists(Host(kList)));
  EXPECT_EQ(PackageFolders(), 0);
  // Deleting a settings file without a package deletes nothing else.
  EXPECT_TRUE(InstallDeleteBatchPackage(kSaved, context_));
  EXPECT_TRUE(std::filesystem::exists(Host(kSaved)));
}

}  // namespace
}  // namespace zema::testing
