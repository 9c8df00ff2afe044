#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "items/item_access.h"
#include "storage/paths.h"
#include "storage/preset_list_copy.h"
#include "storage_fixture.h"
#include "winsim/testing.h"

namespace zema {
namespace {

using testing::StorageTest;

constexpr char16_t kSource[] = u"C:\\old\\settings.ini";
constexpr char16_t kTarget[] = u"C:\\new\\settings.ini";

class ListCopyTest : public StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    language_ = ContextGetLanguageCode(context_);
    for (const char16_t* file : {kSource, kTarget}) std::filesystem::create_directories(Host(file).parent_path());
  }
  std::u16string Key(int id) { return ItemGetName(context_, id); }
  std::u16string Section(const char16_t* kind, int entry) { return kind + std::u16string(1, u'0' + entry) + language_; }
  static std::u16string Read(const char16_t* file, const std::u16string& section, const std::u16string& key) {
    char16_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", value, MAX_PATH, file);
    return value;
  }
  static void Write(const char16_t* file, const std::u16string& section, const std::u16string& key,
                    const char16_t* value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value, file));
  }
  void FillSource(const char16_t* sizes) {
    Write(kSource, language_, u"FreeSizeCount", sizes);
    Write(kSource, Section(u"FreeSize", 0), Key(938), u"Card");
    Write(kSource, Section(u"FreeSize", 0), Key(939), u"");
    Write(kSource, Section(u"FreeSize", 1), Key(941), u"2");
    Write(kSource, Section(u"FreeSize", 1), u"ZstVersion", u"901");
    Write(kSource, language_, u"StampCount", u"1");
    Write(kSource, Section(u"Stamp", 0), Key(954), u"DRAFT");
    Write(kSource, language_, u"ZstVersion", u"901");
    Write(kSource, language_, u"bIsBIDISupportForZEMA", u"1");
  }

  DriverContext* context_ = nullptr;
  std::u16string language_;
};

TEST_F(ListCopyTest, ListsGoToATargetOfAnotherVersionWithEveryKeyAsRead) {
  FillSource(u"2");
  EXPECT_EQ(UserListCopyLists(kTarget, kSource, context_), 1);
  EXPECT_EQ(Read(kTarget, language_, u"FreeSizeCount"), u"2");
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), Key(938)), u"Card");
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), Key(939)), u"");  // empty values too
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), Key(942)), u"");
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), u"ZstVersion"), u"<none>");
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 1), u"ZstVersion"), u"901");
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 1), Key(941)), u"2");
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 2), Key(938)), u"<none>");
  EXPECT_EQ(Read(kTarget, Section(u"Stamp", 0), Key(954)), u"DRAFT");
  EXPECT_EQ(Read(kTarget, language_, u"bIsBIDISupportForZEMA"), u"1");
  EXPECT_EQ(Read(kTarget, language_, u"bIsBIDISupportForZEMAFont"), u"");

  // A target of the model's own settings generation is left as it is.
  const std::string version = std::to_string(context_->record->settings_file_version / 100 * 100);
  Write(kTarget, language_, u"ZstVersion", std::u16string(version.begin(), version.end()).c_str());
  Write(kSource, Section(u"FreeSize", 0), Key(938), u"Other");
  EXPECT_EQ(UserListCopyLists(kTarget, kSource, context_), 1);
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), Key(938)), u"Card");
  EXPECT_EQ(UserListCopyVersion(kTarget, kSource, context_), 1);
  EXPECT_EQ(Read(kTarget, language_, u"ZstVersion"), u"901");
}

TEST_F(ListCopyTest, ACountBeyondItsTableCopiesNoEntry) {
  FillSource(u"11");
  EXPECT_EQ(UserListCopyLists(kTarget, kSource, context_), 1);
  EXPECT_EQ(Read(kTarget, language_, u"FreeSizeCount"), u"<none>");
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), Key(938)), u"<none>");
  EXPECT_EQ(Read(kTarget, Section(u"Stamp", 0), Key(954)), u"DRAFT");
}

TEST_F(ListCopyTest, PackageCustomSizesAreTakenKeyByKeyAndTheDriverIniMarked) {
  const char16_t* package = u"C:\\old\\package.ini";
  const char16_t* driver_ini = u"C:\\old\\driver.ini";
  Write(driver_ini, language_, u"FreeSizeCount", u"1");
  Write(package, Section(u"FreeSize", 0), Key(939), u"5000");
  Write(package, Section(u"FreeSize", 1), Key(939), u"6000");
  Write(kTarget, Section(u"FreeSize", 0), Key(940), u"7000");
  EXPECT_EQ(UserListCopyFreeSizesFrom(package, kTarget, driver_ini, context_, 1), 1);
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), Key(939)), u"5000");
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), Key(940)), u"7000");  // the package lacks it
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 1), Key(939)), u"<none>");
  EXPECT_EQ(Read(driver_ini, u"BatchInstallDone", u"BatchInstallDone"), u"1");
  // Strict: a driver INI that cannot be opened is not marked.
  Write(driver_ini, u"BatchInstallDone", u"BatchInstallDone", u"0");
  winsim::testing::InjectFault("CreateFileW", ERROR_SHARING_VIOLATION, 1);
  EXPECT_EQ(UserListCopyFreeSizesFrom(package, kTarget, driver_ini, context_, 1), 0);
  winsim::testing::ClearFaults();
  EXPECT_EQ(Read(driver_ini, u"BatchInstallDone", u"BatchInstallDone"), u"0");
  // Without a default package nothing happens.
  EXPECT_EQ(UserListCopyPackageFreeSizes(kTarget, driver_ini, context_, 0), 0);
}

}  // namespace
}  // namespace zema
