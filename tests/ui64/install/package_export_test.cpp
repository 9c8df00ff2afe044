// A save with its batch-install package killed at any instant leaves the saved file, the list
// file and every package folder as a reader may find them: absent, or whole. The next save
// removes what the killed one was building.
#include <winsim/testing.h>
#include <winsim/testing_files.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../kill_loop.h"

#include "install/package_export.h"
#include "install_fixture.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/attach.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace package_export_test {

constexpr char16_t kSaved[] = u"C:\\saved\\office.zst";
constexpr char16_t kList[] = u"C:\\saved\\office.lst";
constexpr char kRoleVariable[] = "ZEMA_PACKAGE_EXPORT_KILLED_WRITER";
// The local time of the child's first save in each round (100 ns since 1601), a day apart.
constexpr ULONGLONG kFirstSave = 133000000000000000ULL, kRoundApart = 864000000000ULL;

std::u16string Get(const std::u16string& file, const char16_t* section, const char16_t* key) {
  char16_t value[MAX_PATH] = {};
  GetPrivateProfileStringW(section, key, u"", value, MAX_PATH, file.c_str());
  return value;
}

// A file of the package holds its header, which is written last, and what its kind carries.
bool WholePackageFile(const std::u16string& file, const char16_t* language) {
  if (Get(file, u"ScenarioInstallData", u"DrvInst").empty()) return false;
  const std::u16string extension = file.size() > 3 ? file.substr(file.size() - 3) : u"";
  if (extension == u"zsb")
    return Get(file, u"ScenarioInstallData", u"DefaultZstName") == kSaved && !Get(file, language, u"StampCount").empty();
  if (extension == u"zsd") return !Get(file, language, u"setname").empty();
  return extension == u"zsq" && !Get(file, language, u"qualityname").empty();
}

// The child, on the machine of the test below (its root is in the environment): saves the
// settings with their package again and again, each save a second after the one before, so
// that each has its own package folder. A save takes long, so the child reports once before
// the first, and the kill falls somewhere inside the saves after it.
TEST(PackageExportKilledWriterChild, Role) {
  const char* role = std::getenv(kRoleVariable);
  if (!role) GTEST_SKIP() << "runs only as the child of another test";
  zema_test::CommitReporter reporter(role);
  winsim::testing::FreezeClock(1000, kFirstSave + reporter.round() * kRoundApart);
  CoreProcessAttach(CoreVariant::Ui);
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), &printer, nullptr));
  DriverContext* context = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(context, nullptr);
  ASSERT_TRUE(reporter.Report(0));
  for (int number = 1; number < 100000; ++number) {
    ItemSetValue(context, item::dmCopies, 1 + number % 9);
    ASSERT_TRUE(InstallSaveSettingsWithPackage(printer, kSaved, context));
    ASSERT_TRUE(reporter.Report(number));
    winsim::testing::AdvanceClock(1000);
  }
}

class PackageExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host_.Init(kInstallLocal), 1);
    context_ = host_.Open();
    ASSERT_NE(context_, nullptr);
    std::filesystem::create_directories(host_.HostPath(kSaved).parent_path());
    // One preset and one quality set: the package is a main file and two more.
    char16_t file[MAX_PATH] = {};
    ASSERT_EQ(PresetAppendEntry(context_, u"", u"Mine", u""), 1);
    ASSERT_EQ(PresetEnsureFileName(context_, 0, file), 1);
    ASSERT_EQ(PresetWriteFile(context_, 0), 1);
    const std::u16string quality = std::u16string(file).substr(0, std::u16string(file).rfind(u'\\') + 1) + u"q0.zsq";
    ASSERT_EQ(UserListAppendQuality(context_, quality.c_str(), u"Fine"), 1);
    ASSERT_EQ(UserListWriteQualityFile(context_, 0), 1);
    char16_t shared[MAX_PATH] = {};
    ASSERT_GT(PathGetSharedDir(shared, MAX_PATH, context_), 0);
    zema_ = std::u16string(shared) + u"\\zema";
  }

  // What a reader may find: the saved file absent or with its settings; the list absent or
  // naming a whole package; every package folder whole, with its three files.
  void ExpectAbsentOrWhole() {
    const char16_t* language = ContextGetLanguageCode(context_);
    if (std::filesystem::exists(host_.HostPath(kSaved))) {
      const std::string text = InstallMachine::Read(host_.HostPath(kSaved));
      EXPECT_NE(text.find("DrvInst="), std::string::npos) << "a saved file of " << text.size() << " bytes";
      EXPECT_NE(text.find("dmCopies="), std::string::npos) << "a saved file of " << text.size() << " bytes";
    }
    if (std::filesystem::exists(host_.HostPath(kList))) {
      EXPECT_TRUE(WholePackageFile(Get(kList, u"ScenarioInstallData", u"DefaultZst"), language));
      for (const char16_t* key : {u"OtherFiles1", u"OtherFiles2"})
        EXPECT_TRUE(WholePackageFile(Get(kList, u"ScenarioInstallData", key), language)) << "the list's file";
      EXPECT_EQ(Get(kList, u"ScenarioInstallData", u"OtherFiles3"), u"");
    }
    if (!std::filesystem::exists(host_.HostPath(zema_))) return;
    for (const auto& folder : std::filesystem::directory_iterator(host_.HostPath(zema_))) {
      const std::string name = folder.path().filename().string();
      if (name[0] == '~') continue;  // where a killed save was building its package
      std::vector<std::u16string> files;
      for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
        const std::string leaf = file.path().filename().string();
        files.push_back(zema_ + u"\\" + std::u16string(name.begin(), name.end()) + u"\\" +
                        std::u16string(leaf.begin(), leaf.end()));
      }
      if (files.empty()) continue;  // made for a package that never came: no package
      EXPECT_EQ(files.size(), 3u) << name;
      for (const std::u16string& file : files)
        EXPECT_TRUE(WholePackageFile(file, language)) << name << " " << std::string(file.begin(), file.end());
    }
  }

  InstallMachine host_;
  DriverContext* context_ = nullptr;
  std::u16string zema_;
};

TEST_F(PackageExport, ASaveKilledOnTheWayLeavesEachFileAndPackageAbsentOrWhole) {
  zema_test::RunKillLoop(
      "PackageExportKilledWriterChild.Role", kRoleVariable, 5,
      [&](int, const std::vector<zema_test::Committed>&) { ExpectAbsentOrWhole(); }, 1, 15'000'000);
  // The next save puts its own package in place and removes what the killed ones left.
  ASSERT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), kSaved, context_));
  ExpectAbsentOrWhole();
  EXPECT_TRUE(WholePackageFile(Get(kList, u"ScenarioInstallData", u"DefaultZst"), ContextGetLanguageCode(context_)));
  for (const auto& entry : std::filesystem::directory_iterator(host_.HostPath(zema_)))
    EXPECT_NE(entry.path().filename().string()[0], '~') << entry.path();
  for (const auto& entry : std::filesystem::directory_iterator(host_.HostPath(kSaved).parent_path()))
    EXPECT_EQ(entry.path().extension().string().find('~'), std::string::npos) << entry.path();
}

// Every file of an export is written once: the saved file, each file of the package, the list.
TEST_F(PackageExport, AnExportWritesEachOfItsFilesOnce) {
  winsim::testing::FreezeClock(1000, kFirstSave);
  winsim::testing::CountFileWrites(true);
  ASSERT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), kSaved, context_));
  const auto counts = winsim::testing::FileWriteCounts();
  winsim::testing::CountFileWrites(false);
  EXPECT_EQ(counts.count(u"C:\\SAVED\\OFFICE.ZST"), 1u);
  EXPECT_EQ(counts.count(u"C:\\SAVED\\OFFICE.LST"), 1u);
  EXPECT_GE(counts.size(), 5u) << "the saved file, the list and the package's three files";
  for (const auto& [path, count] : counts) EXPECT_EQ(count, 1) << std::string(path.begin(), path.end());
}

// A newer export of the same settings file, once whole, takes the place of the earlier one's
// package; a package no list of it names any more is gone, and a list that names a folder
// outside the exports' own folder does not make an export delete it.
TEST_F(PackageExport, ANewerExportRemovesThePackageTheListNamedBefore) {
  winsim::testing::FreezeClock(1000, kFirstSave);
  ASSERT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), kSaved, context_));
  const std::u16string first = Get(kList, u"ScenarioInstallData", u"DefaultZst");
  const auto first_folder = host_.HostPath(first).parent_path();
  ASSERT_TRUE(std::filesystem::exists(first_folder));
  winsim::testing::AdvanceClock(2000);
  ASSERT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), kSaved, context_));
  const std::u16string second = Get(kList, u"ScenarioInstallData", u"DefaultZst");
  EXPECT_NE(second, first);
  EXPECT_FALSE(std::filesystem::exists(first_folder));
  EXPECT_TRUE(WholePackageFile(second, ContextGetLanguageCode(context_)));
  // Two exports within the same second share their folder, which stays.
  ASSERT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), kSaved, context_));
  EXPECT_TRUE(WholePackageFile(Get(kList, u"ScenarioInstallData", u"DefaultZst"), ContextGetLanguageCode(context_)));

  std::filesystem::create_directories(host_.HostPath(u"C:\\keep"));
  std::ofstream(host_.HostPath(u"C:\\keep\\Z0000001.zsb")) << "[x]\r\n";
  ASSERT_TRUE(WritePrivateProfileStringW(u"ScenarioInstallData", u"DefaultZst", u"C:\\keep\\Z0000001.zsb", kList));
  winsim::testing::AdvanceClock(2000);
  ASSERT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), kSaved, context_));
  EXPECT_TRUE(std::filesystem::exists(host_.HostPath(u"C:\\keep\\Z0000001.zsb")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host_.HostPath(zema_)), {}), 2)
      << "the package before the list was edited, and the new one";
}

// Deleting a settings file deletes the package its list names only where exports make them: a
// list edited to name another folder, or one reached through "..", leaves that folder's files.
TEST_F(PackageExport, DeletingASettingsFileDeletesOnlyAPackageAnExportMade) {
  std::filesystem::create_directories(host_.HostPath(u"C:\\keep"));
  std::ofstream(host_.HostPath(u"C:\\keep\\Z0000001.zsb")) << "[x]\r\n";
  const std::u16string outside[] = {u"C:\\keep\\Z0000001.zsb", zema_ + u"\\..\\..\\keep\\Z0000001.zsb",
                                    zema_ + u"\\x\\..\\..\\..\\keep\\Z0000001.zsb"};
  for (const std::u16string& named : outside) {
    SCOPED_TRACE(std::string(named.begin(), named.end()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"ScenarioInstallData", u"DefaultZst", named.c_str(), kList));
    EXPECT_TRUE(InstallDeleteBatchPackage(kSaved, context_));
    EXPECT_TRUE(std::filesystem::exists(host_.HostPath(u"C:\\keep\\Z0000001.zsb")));
    EXPECT_FALSE(std::filesystem::exists(host_.HostPath(kList))) << "the list goes with its settings file";
  }
}

}  // namespace package_export_test
}  // namespace zema::testing
