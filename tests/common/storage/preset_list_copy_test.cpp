/*
 * Tests how the custom size and watermark lists are copied from one INI to another and repaired
 * from the driver INI. A list is a count in the language section plus one section per entry, named
 * by kind, entry number and language code, so count and entries can disagree, and many cases set
 * them apart on purpose. The copy tests pass their own file paths, while the repair tests build on
 * the same fixture but fill the context's own settings and driver INIs, because the validation
 * takes nothing but the context.
 */
#include "storage/preset_list_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "items/item_access.h"
#include "storage/paths.h"
#include "storage/user_lists.h"
#include "storage_fixture.h"
#include "winsim/testing.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace preset_list_copy_test {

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
  // The tests name items by number and get the key's spelling from the context, so the INI keys
  // match those the code under test uses.
  std::u16string Key(int id) { return ItemGetName(context_, id); }
  // Entry 1 of the sizes gives "FreeSize1" followed by the language code. The number is a single
  // character, so only entries 0 to 9 can be named; 10 would come out as a colon.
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
  // The entries are incomplete on purpose: entry 0 has an empty key and no version, and entry 1
  // has a version and just one item. The count is passed as text, so a test can make it disagree
  // with the two entries written.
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

// Item keys the source lacks, such as 942, arrive as empty values, while a missing ZstVersion is
// not written at all. The count of 2 limits the copy to entries 0 and 1.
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
  // The source never had this key; the copy writes it empty instead of leaving it out.
  EXPECT_EQ(Read(kTarget, language_, u"bIsBIDISupportForZEMAFont"), u"");

  // A target of the model's own settings generation is left as it is.
  const std::string version = std::to_string(context_->record->settings_file_version / 100 * 100);
  Write(kTarget, language_, u"ZstVersion", std::u16string(version.begin(), version.end()).c_str());
  Write(kSource, Section(u"FreeSize", 0), Key(938), u"Other");
  // Returns 1 although nothing is copied: the name stays "Card" and does not become "Other".
  EXPECT_EQ(UserListCopyLists(kTarget, kSource, context_), 1);
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), Key(938)), u"Card");
  // The version copy does not stop at a target of the model's own generation and replaces its
  // number with the source's 901.
  EXPECT_EQ(UserListCopyVersion(kTarget, kSource, context_), 1);
  EXPECT_EQ(Read(kTarget, language_, u"ZstVersion"), u"901");
}

// 11 is more than the size table holds, so neither the count nor an entry of that list is copied.
// The lists are judged one by one, and the watermark still arrives.
TEST_F(ListCopyTest, ACountBeyondItsTableCopiesNoEntry) {
  FillSource(u"11");
  EXPECT_EQ(UserListCopyLists(kTarget, kSource, context_), 1);
  EXPECT_EQ(Read(kTarget, language_, u"FreeSizeCount"), u"<none>");
  EXPECT_EQ(Read(kTarget, Section(u"FreeSize", 0), Key(938)), u"<none>");
  EXPECT_EQ(Read(kTarget, Section(u"Stamp", 0), Key(954)), u"DRAFT");
}

// The count comes from the driver INI, not from the package: it is 1, so the package's second size
// is left behind. Unlike the list copy, a key the package lacks keeps the target's value and is
// not emptied.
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
  // Reading the mark opens the file as well, so the fault has to be cleared first. The mark was
  // set back to "0" before the failing call, so a "1" here would be a new one.
  winsim::testing::ClearFaults();
  EXPECT_EQ(Read(driver_ini, u"BatchInstallDone", u"BatchInstallDone"), u"0");
  // Without a default package nothing happens.
  EXPECT_EQ(UserListCopyPackageFreeSizes(kTarget, driver_ini, context_, 0), 0);
}

class ListRepairTest : public ListCopyTest {
 protected:
  // The base set-up opens the context, and both INI paths are taken from it, so it has to run
  // first.
  void SetUp() override {
    ListCopyTest::SetUp();
    settings_ = PathGetSettingsIni(context_);
    driver_ = PathGetDriverIni(context_);
    std::filesystem::create_directories(Host(settings_).parent_path());
  }
  // Fills four keys in every entry of the table, whatever the count says. Calling it again also
  // restores a key that a test has emptied.
  void CompleteSizes() {
    for (int i = 0; i < kFreeSizeTable; ++i)
      for (int id : {939, 940, 941, 942}) Write(settings_.c_str(), Section(u"FreeSize", i), Key(id), u"1");
  }
  // A character watermark with every key but the picture's.
  void CharacterStamp(int entry, const char16_t* kind) {
    // The kind goes under 117, where "1" stands for a character watermark, and all the other keys
    // get "1". Passing "2" makes the same entry an incomplete picture watermark, because the
    // picture's keys are not written.
    for (int id : {117, 958, 959, 960, 961, 962, 963, 964, 965, 966, 967,  118, 968,
                   969, 970, 971, 972, 973, 974, 975, 952, 954, 956, 1113, 1130})
      Write(settings_.c_str(), Section(u"Stamp", entry), Key(id), id == 117 ? kind : u"1");
  }
  std::u16string settings_, driver_;
};

TEST_F(ListRepairTest, CompleteListsAreLeftAlone) {
  // Ten complete sizes are kept even though the driver INI's eight would count as none.
  CompleteSizes();
  Write(settings_.c_str(), language_, u"FreeSizeCount", u"10");
  Write(driver_.c_str(), language_, u"FreeSizeCount", u"8");
  Write(settings_.c_str(), language_, u"StampCount", u"1");
  CharacterStamp(0, u"1");
  // A needless repair would show: the driver INI's eight sizes would turn the count of 10 into 0.
  EXPECT_EQ(UserListValidateLists(context_), 1);
  EXPECT_EQ(Read(settings_.c_str(), language_, u"FreeSizeCount"), u"10");
  EXPECT_EQ(Read(settings_.c_str(), language_, u"StampCount"), u"1");
}

// An empty value counts as a missing key, so the emptied size sends the count of 7 to the driver
// INI: its 8 becomes 0 and its 10 stays 10. The watermark count is judged apart from the sizes:
// kind 1 is complete and keeps 1, while kind 2 lacks the picture keys and takes the driver's 3.
TEST_F(ListRepairTest, AnEntryWithoutAKeyItNeedsIsRepairedFromTheDriverIni) {
  struct Case {
    const char* what;
    const char16_t* driver_sizes;
    const char16_t* settings_sizes;  // after the repair
    const char16_t* stamp_kind;      // the entry's kind; a picture watermark needs the picture keys
    const char16_t* stamps;          // after the repair
  } cases[] = {
      {"eight defaults count as none", u"8", u"0", u"1", u"1"},
      {"ten defaults", u"10", u"10", u"2", u"3"},
  };
  for (const auto& c : cases) {
    // Both rounds use the same files, so the sizes are made whole again before one key is emptied.
    CompleteSizes();
    Write(settings_.c_str(), Section(u"FreeSize", 4), Key(941), u"");
    // The emptied entry 4 lies below this count; the seven entries counted are 0 to 6.
    Write(settings_.c_str(), language_, u"FreeSizeCount", u"7");
    Write(driver_.c_str(), language_, u"FreeSizeCount", c.driver_sizes);
    Write(settings_.c_str(), language_, u"StampCount", u"1");
    Write(driver_.c_str(), language_, u"StampCount", u"3");
    CharacterStamp(0, c.stamp_kind);
    EXPECT_EQ(UserListValidateLists(context_), 1) << c.what;
    EXPECT_EQ(Read(settings_.c_str(), language_, u"FreeSizeCount"), c.settings_sizes) << c.what;
    EXPECT_EQ(Read(settings_.c_str(), language_, u"StampCount"), c.stamps) << c.what;
  }
}

// The watermark list reads a count of stray characters as no entries at all, so the repair must
// too: the list is refilled from the driver INI instead of staying empty on the sheet.
TEST_F(ListRepairTest, AWatermarkCountTheListCannotReadIsRepaired) {
  // The sizes and the watermark entry itself are complete, which leaves the unreadable count "1x"
  // as the one reason for a repair.
  CompleteSizes();
  Write(settings_.c_str(), language_, u"FreeSizeCount", u"10");
  Write(settings_.c_str(), language_, u"StampCount", u"1x");
  Write(driver_.c_str(), language_, u"StampCount", u"3");
  CharacterStamp(0, u"1");
  // Pins down the starting point: the list reads "1x" as 0 and not as 1.
  ASSERT_EQ(UserListGetStampCount(context_), 0);
  EXPECT_EQ(UserListValidateLists(context_), 1);
  EXPECT_EQ(Read(settings_.c_str(), language_, u"StampCount"), u"3");
  EXPECT_EQ(UserListGetStampCount(context_), 3);
}

}  // namespace preset_list_copy_test
}  // namespace zema
