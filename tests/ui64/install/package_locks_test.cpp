// A package exported while administrator locks are set carries each preset and quality set with
// the locked values, but without the Lock keys in which this printer keeps its users' own values.
#include <string>

#include "features/admin_lock/lock_files.h"
#include "features/admin_lock/lock_package.h"
#include "install/package_export.h"
#include "install_fixture.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/user_list_presets.h"
#include "tables/fixed_tables.h"

namespace zema::testing {
namespace {

constexpr char16_t kSaved[] = u"C:\\saved\\office.zst";

class PackageLocks : public ::testing::Test {
 protected:
  PackageLocks() {
    EXPECT_EQ(host_.Init(kInstallLocal), 1);
    context_ = host_.Open();
    std::filesystem::create_directories(host_.machine().root() / "drive/c/saved");
  }

  std::u16string Get(const std::u16string& file, const char16_t* section, const char16_t* key) {
    char16_t value[MAX_PATH] = {};
    IniReadString(section, key, u"\x01", value, MAX_PATH, file.c_str());
    return value;
  }
  std::u16string Entry(const char16_t* key) {
    return Get(PathGetSettingsIni(context_), ContextGetPrinterSection(context_), key);
  }
  // The package file of entry 0 with `extension`, read from the list file.
  std::u16string PackageFile(const char* extension) {
    for (int n = 1; n <= 2; ++n) {
      char16_t key[16] = {}, value[MAX_PATH] = {};
      wsprintfW(key, u"OtherFiles%d", n);
      GetPrivateProfileStringW(u"ScenarioInstallData", key, u"", value, MAX_PATH, u"C:\\saved\\office.lst");
      const std::u16string file = value;
      if (file.size() > 3 && std::string(file.end() - 3, file.end()) == extension) return file;
    }
    return {};
  }

  InstallMachine host_;
  DriverContext* context_ = nullptr;
};

TEST_F(PackageLocks, TheLockKeysStayWithThePrinterAndNeverReachThePackage) {
  ASSERT_NE(context_, nullptr);
  const ResolutionRow* row = ModelGetResolutionTable();
  ASSERT_NE(row, nullptr);
  // A preset and a quality set of the user's own, then the administrator locks media type and
  // resolution to other values.
  ItemSetValue(context_, item::zdmMediaType, 3);
  char16_t file[MAX_PATH] = {};
  ASSERT_EQ(PresetAppendEntry(context_, u"", u"Mine", u""), 1);
  ASSERT_EQ(PresetEnsureFileName(context_, 0, file), 1);
  ASSERT_EQ(PresetWriteFile(context_, 0), 1);
  const std::u16string quality = std::u16string(file).substr(0, std::u16string(file).rfind(u'\\') + 1) + u"q0.zsq";
  ASSERT_EQ(UserListAppendQuality(context_, quality.c_str(), u"Fine"), 1);
  ASSERT_EQ(UserListWriteQualityFile(context_, 0), 1);
  const std::u16string printer = ContextGetPrinterName(context_);
  IniWriteString(printer.c_str(), u"zdmDstResolutionBoth", u"9999", quality.c_str());
  ItemSetValue(context_, item::zdmMediaType, 5);
  ItemSetValue(context_, item::zdmDstResolutionBoth, row->code);
  ItemSetValue(context_, item::zdmLock000InfoBitMedia, 1);
  ItemSetValue(context_, item::zdmLock000InfoBitResolution, 1);
  LockApplyToPresets(context_);
  LockApplyToQualitySets(context_);
  ASSERT_EQ(Get(file, printer.c_str(), u"zdmMediaTypeLock"), u"3");
  ASSERT_EQ(Get(quality, printer.c_str(), u"zdmDstResolutionBothLock"), u"9999");

  ASSERT_TRUE(InstallSaveSettingsWithPackage(host_.printer(), kSaved, context_));
  const std::u16string preset_file = PackageFile("zsd"), quality_file = PackageFile("zsq");
  ASSERT_FALSE(preset_file.empty());
  ASSERT_FALSE(quality_file.empty());
  const char16_t* language = ContextGetLanguageCode(context_);
  EXPECT_EQ(Get(preset_file, language, u"zdmMediaType"), u"5");
  EXPECT_EQ(Get(preset_file, language, u"zdmMediaTypeLock"), u"\x01");
  EXPECT_NE(Get(quality_file, language, u"zdmDstResolutionBoth"), u"\x01");
  for (const char16_t* key : {u"zdmDstResolutionBothLock", u"zdmDstResolutionWLock", u"zdmDstResolutionHLock"})
    EXPECT_EQ(Get(quality_file, language, key), u"\x01");
  // The printer's own files keep theirs, so lifting the lock still gives the users' values back.
  EXPECT_EQ(Get(file, printer.c_str(), u"zdmMediaTypeLock"), u"3");
  EXPECT_EQ(Get(quality, printer.c_str(), u"zdmDstResolutionBothLock"), u"9999");
}

TEST_F(PackageLocks, APathNotOfAPackageTouchesNothing) {
  ASSERT_NE(context_, nullptr);
  ItemSetValue(context_, item::zdmLock000InfoBitResolution, 1);
  for (const char16_t* path : {u"", u"C:\\saved\\office.zst", u"C:\\saved\\xZ0000011.zsb", u"Z0000011_zsb"}) {
    EXPECT_EQ(LockStripPackagePresets(context_, path), 0);
    EXPECT_EQ(LockStripPackageQualitySets(context_, path), 0);
  }
  EXPECT_EQ(LockStripPackagePresets(context_, nullptr), 0);
}

}  // namespace
}  // namespace zema::testing
