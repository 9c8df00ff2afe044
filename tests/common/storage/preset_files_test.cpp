#include "storage/preset_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "items/item_ids.h"
#include "system/services.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "storage/folders.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/preset_printer_keys.h"
#include "storage/settings_file.h"
#include "storage_fixture.h"
#include "winsim/testing.h"
#include "../narrow_text.h"

namespace zema {
namespace {

using testing::kDriverFolder;
using testing::kSampleDriver;
using testing::kSamplePrinter;
using testing::StorageTest;

// The source keeps its settings under the language code and the target under the printer's name,
// so a key written by hand has to go into the section that fits its file.
constexpr char16_t kSource[] = u"C:\\package\\set1.zsd";
constexpr char16_t kTarget[] = u"C:\\lists\\user0000.zst";

class PresetFilesTest : public StorageTest {
 protected:
  // The base set-up comes first, since opening the context depends on it. A failed assertion here
  // keeps the test body from running, so the tests use context_ without a check of their own.
  void SetUp() override {
    StorageTest::SetUp();
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    // Writing a profile string creates a missing file but not a missing folder, so each folder has
    // to exist before the first write.
    for (const char16_t* file : {kSource, kTarget}) std::filesystem::create_directories(Host(file).parent_path());
    std::filesystem::create_directories(Host(PathGetSettingsIni(context_)).parent_path());
  }
  static std::u16string Read(const char16_t* file, const char16_t* section, const char16_t* key) {
    char16_t value[MAX_PATH] = {};
    GetPrivateProfileStringW(section, key, u"<none>", value, MAX_PATH, file);
    return value;
  }
  // A null value deletes the key instead of writing it. A failed assertion ends only this helper,
  // and the calling test runs on.
  static void Write(const char16_t* file, const char16_t* section, const char16_t* key, const char16_t* value) {
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, file));
  }
  std::u16string Printer() { return ContextGetPrinterName(context_); }
  std::u16string Language() { return ContextGetLanguageCode(context_); }
  std::u16string SettingsIni() { return PathGetSettingsIni(context_); }
  std::u16string Setting(const char16_t* key) { return Read(SettingsIni().c_str(), Printer().c_str(), key); }
  // Copies the whole work area rather than pointing into it, so that a snapshot taken before a
  // call can be compared with the state after it.
  std::vector<std::uint8_t> Settings() {
    return {context_->working_devmode, context_->working_devmode + DevmodeGetWorkSize()};
  }
  // A package preset file: settings in the language section, sort on.
  void MakeSource() {
    // Sort is 1 only while the file is saved. Afterwards the context holds 0 and the file 1, which
    // lets a later load show where its value came from.
    ItemSetValue(context_, item::zdmFuncSelectSort, 1);
    ASSERT_EQ(SettingsFileSave(printer_, kSource, kZstPreset | kZstLanguageSection, context_), 1);
    ItemSetValue(context_, item::zdmFuncSelectSort, 0);
  }

  DriverContext* context_ = nullptr;
};

// Follows a copy from a language-section source to a printer-section target. Readonly, for
// example, is written under the language code in the source and is found under the printer's name
// in the target.
TEST_F(PresetFilesTest, ACopyTakesTheSettingsAndMarksAndLeavesTheWorkingSettingsAlone) {
  MakeSource();
  Write(kSource, u"condition", u"ConditionOption0_0", u"Opt_Duplex");
  Write(kSource, Language().c_str(), u"Readonly", u"1");
  // The target's own condition and disable sections go: the source has no disable section.
  Write(kTarget, u"condition", u"ConditionOption0_1", u"Opt_HDD");
  Write(kTarget, u"disable", u"Some Driver", u"1");
  const auto before = Settings();

  EXPECT_EQ(PresetCopyFile(kTarget, kSource, kZstPreset, context_), 1);
  // The copy works with the context but must not leave the source's values in it: sort is still 0
  // here, although the file just copied says 1.
  EXPECT_EQ(Settings(), before);
  EXPECT_EQ(Read(kTarget, u"condition", u"ConditionOption0_0"), u"Opt_Duplex");
  // The condition section is replaced, not merged: the source has only ConditionOption0_0, so the
  // target's own ConditionOption0_1 may not survive beside it.
  EXPECT_EQ(Read(kTarget, u"condition", u"ConditionOption0_1"), u"<none>");
  EXPECT_EQ(Read(kTarget, u"disable", u"Some Driver"), u"<none>");
  EXPECT_EQ(Read(kTarget, Printer().c_str(), u"Readonly"), u"1");
  // The header check tells the two forms apart: the copy passes as a file with a header, while the
  // package form it was made from does not.
  EXPECT_TRUE(PresetFileHasHeader(kTarget, context_));
  EXPECT_FALSE(PresetFileHasHeader(kSource, context_));
  // The target now loads as the printer's own preset with the source's setting.
  ASSERT_EQ(SettingsFileLoad(printer_, kTarget, kZstPreset | kZstQuiet, context_), 1);
  // The return value alone is not enough, because a load can return 1 even though it refused the
  // file, as the quality file test below shows. The status shows that this file was taken.
  EXPECT_EQ(SettingsFileGetLastStatus(context_), kZstStatusRan);
  EXPECT_EQ(ItemGetValue(context_, item::zdmFuncSelectSort, nullptr), 1);
}

TEST_F(PresetFilesTest, ASourceThatIsMissingOrCannotBeReadLeavesTheTargetAsItWas) {
  MakeSource();
  Write(kSource, u"condition", u"ConditionOption0_0", u"Opt_Duplex");
  Write(kTarget, u"condition", u"ConditionOption0_0", u"Opt_HDD");
  Write(kTarget, Printer().c_str(), u"zdmFuncSelectSort", u"0");
  // The target is compared as whole text, so a section cleared too early or a key added before the
  // source proved readable would show up.
  const std::string target = HostText(kTarget);
  const auto before = Settings();

  EXPECT_EQ(PresetCopyFile(kTarget, u"C:\\package\\missing.zsd", kZstPreset, context_), 0);
  EXPECT_EQ(HostText(kTarget), target);
  // The source is there, but its read fails.
  winsim::testing::InjectFault("CreateFileW", ERROR_SHARING_VIOLATION, 1, 1);
  EXPECT_EQ(PresetCopyFile(kTarget, kSource, kZstPreset, context_), 0);
  // The fault has to go before the last copy below; otherwise a 0 caused by the target's path
  // could not be told from one caused by the failing open.
  winsim::testing::ClearFaults();
  EXPECT_EQ(HostText(kTarget), target);
  EXPECT_EQ(Settings(), before);
  // The source can be read again, so this 0 is due to the target, whose path has neither a drive
  // nor a root.
  EXPECT_EQ(PresetCopyFile(u"lists\\user0000.zst", kSource, kZstPreset, context_), 0);
}

TEST_F(PresetFilesTest, ACopyForTheSubModelLeavesNoPaperCodeButThePrintersPaper) {
  MakeSource();
  // 9 differs from the def_paper value 4 set below, so a code copied as it stands would be
  // noticed.
  Write(kSource, Language().c_str(), u"zdmBodyPrint", u"9");
  Write(kSource, Language().c_str(), u"zdmPfectBindFinSize", u"0");
  context_->record->sub_model = 1;
  context_->work->def_paper = 4;
  ASSERT_EQ(PresetCopyFile(kTarget, kSource, kZstPreset, context_), 1);
  // A paper code the source sets becomes the printer's paper; one it leaves at 0 stays 0.
  EXPECT_EQ(testing::NarrowText(Read(kTarget, Printer().c_str(), u"zdmBodyPrint")), "4");
  EXPECT_EQ(testing::NarrowText(Read(kTarget, Printer().c_str(), u"zdmPfectBindFinSize")), "0");
}

// Only the last part of a path is used and its folder is dropped: "..\..\Windows\set1.zst" still
// ends up as set1 inside the shared or settings folder. Refused are paths without a file name, a
// drive without a backslash, and names that still hold forward slashes or are just "..". The dot
// in "C:\dir.v2\set1" belongs to the folder and must not be taken for the start of an extension.
TEST_F(PresetFilesTest, CopyPathsKeepTheFileNameInsideTheirFolder) {
  char16_t shared[MAX_PATH] = {}, settings[MAX_PATH] = {};
  ASSERT_TRUE(PathGetSharedDir(shared, MAX_PATH, context_));
  ASSERT_TRUE(PathGetSettingsDir(settings, MAX_PATH, context_));
  struct Case {
    const char16_t* path;
    const char16_t* name;  // null: refused
  } cases[] = {
      {u"C:\\lists\\set1.zst", u"set1"},       {u"set1", u"set1"},        {u"C:\\dir.v2\\set1", u"set1"},
      {u"..\\..\\Windows\\set1.zst", u"set1"}, {u"C:\\lists\\", nullptr}, {u"C:set1.zst", nullptr},
      {u"lists/../../set1.zst", nullptr},      {u"..", nullptr},          {u"", nullptr},
  };
  for (const auto& c : cases) {
    // Starts with a character in it, so that the empty string expected after a refusal must have
    // been written by the call.
    char16_t out[MAX_PATH] = {u'x'};
    const int made = PresetMakeSharedQualityPath(out, c.path, MAX_PATH, context_);
    char16_t copy[MAX_PATH] = {u'x'};
    const int copied = PathMakeUserCopyPath(copy, c.path, MAX_PATH, context_);
    if (!c.name) {
      EXPECT_EQ(made, 0) << testing::NarrowText(c.path);
      EXPECT_EQ(out[0], u'\0');
      EXPECT_EQ(copied, 0) << testing::NarrowText(c.path);
      continue;
    }
    EXPECT_EQ(made, 1) << testing::NarrowText(c.path);
    // For "C:\lists\set1.zst" this is the shared folder plus "\set1.zsq", and the user's copy
    // below is the settings folder plus "\set1.zsr".
    EXPECT_EQ(std::u16string(out), std::u16string(shared) + u"\\" + c.name + u".zsq");
    EXPECT_EQ(copied, 1) << testing::NarrowText(c.path);
    EXPECT_EQ(std::u16string(copy), std::u16string(settings) + u"\\" + c.name + u".zsr");
  }
  char16_t out[MAX_PATH] = {};
  // The kind passed in picks the extension: a preset gets .zsd here, where the shared quality path
  // above got .zsq.
  EXPECT_EQ(PresetMakeSharedCopyPath(out, u"C:\\a\\set1.zst", MAX_PATH, kZstPreset, context_), 1);
  EXPECT_EQ(std::u16string(out), std::u16string(shared) + u"\\set1.zsd");
  // Unlike the copy paths, this keeps the folder and changes only what follows the last dot of the
  // file name, so "dir.v2" stays whole.
  EXPECT_EQ(PathSetQualityExtension(out, u"C:\\dir.v2\\set1.zst", MAX_PATH), 1);
  EXPECT_EQ(std::u16string(out), u"C:\\dir.v2\\set1.zsq");
  // The path has 13 characters and needs 14 with its terminator, so a buffer of 12 is refused
  // rather than filled with a shortened name.
  EXPECT_EQ(PathSetPresetExtension(out, u"C:\\a\\set1.zst", 12), 0);
  EXPECT_EQ(PathSetPresetExtension(out, u"", MAX_PATH), 0);
  // Three letters after the dot pass and four do not.
  EXPECT_EQ(PathCheckShortExtension(u"C:\\a\\set1.zst"), 1);
  EXPECT_EQ(PathCheckShortExtension(u"C:\\a\\set1.zsts"), 0);
}

// Runs a row of imports into one growing list. With kImportChecked a preset is left out if its
// disable section names this driver, or if the tint block is on and the preset either sets a
// watermark or is a .zst file. Without that flag even a disabled preset is added.
TEST_F(PresetFilesTest, ImportedPresetsAreAddedOnlyWhenTheyMayBeOfferedHere) {
  const std::u16string driver = kSampleDriver;
  const std::u16string language = Language();
  struct Case {
    const char* what;
    const char16_t* file;
    const char16_t* section;  // a key written into the file, or none
    const char16_t* key;
    const char16_t* value;
    // Value given to the tint block item before the import, 0 or 1.
    std::int64_t tint_block;
    std::uint32_t flags;
    // False means that no entry appears; the import call returns 1 all the same.
    bool added;
  } cases[] = {
      {"plain", u"C:\\package\\a.zsd", nullptr, nullptr, nullptr, 0, kImportChecked, true},
      {"disabled for this driver", u"C:\\package\\b.zsd", u"disable", driver.c_str(), u"1", 0, kImportChecked, false},
      {"disabled for another driver", u"C:\\package\\c.zsd", u"disable", u"Other Driver", u"1", 0, kImportChecked,
       true},
      {"disabled, added unchecked", u"C:\\package\\d.zsd", u"disable", driver.c_str(), u"1", 0, 0, true},
      {"watermark under the tint block", u"C:\\package\\e.zsd", language.c_str(), u"zdmFuncSelectWaterMark", u"1", 1,
       kImportChecked, false},
      {"no watermark under the tint block", u"C:\\package\\f.zsd", language.c_str(), u"zdmFuncSelectWaterMark", u"0", 1,
       kImportChecked, true},
      {"settings file under the tint block", u"C:\\package\\g.zst", nullptr, nullptr, nullptr, 1, kImportChecked,
       false},
  };
  // Counts the entries added so far, which is also the index the next one gets. A skipped preset
  // uses up no index: a becomes entry 0, b is skipped, c becomes 1, d becomes 2 and f becomes 3.
  int count = 0;
  for (const auto& c : cases) {
    if (c.section) Write(c.file, c.section, c.key, c.value);
    // Set in every round, since the context is shared and the value of the case before would
    // otherwise still apply.
    ItemSetValue(context_, item::zdmFunc2SelectTintBlockUI, c.tint_block);
    EXPECT_EQ(PresetAddImported(nullptr, c.file, u"", nullptr, c.flags, context_), 1) << c.what;
    char16_t key[32] = {};
    wsprintfW(key, u"PresetList%d", count);
    if (!c.added) {
      // Looks at the index the preset would have taken, which has to be free still for the next
      // one.
      EXPECT_EQ(Setting(key), u"<none>") << c.what;
      continue;
    }
    EXPECT_EQ(Setting(key), c.file) << c.what;
    // The import was given an empty text and a null one, and the entry still gets all its keys:
    // "NoName" as the name and an empty comment.
    EXPECT_EQ(Setting((std::u16string(key) + u"Name").c_str()), u"NoName");
    EXPECT_EQ(Setting((std::u16string(key) + u"Comment").c_str()), u"");
    ++count;
    const std::string text = std::to_string(count);
    EXPECT_EQ(Setting(u"Count"), std::u16string(text.begin(), text.end()));
  }
  // Qualities have their own keys and their own count: this one gets index 0 although four presets
  // are already listed.
  EXPECT_EQ(UserListAddImportedQuality(nullptr, u"C:\\package\\q.zsq", u"Fine", context_), 1);
  EXPECT_EQ(Setting(u"QualityList0"), u"C:\\package\\q.zsq");
  EXPECT_EQ(Setting(u"QualityList0Name"), u"Fine");
  EXPECT_EQ(Setting(u"QualityCount"), u"1");
  UserListClearQualities(context_);
  EXPECT_EQ(Setting(u"QualityCount"), u"0");
}

// The count in the INI is also the index of the next entry, so it must be checked before it is
// used. 15 still leaves the last place, index 15, while 16 is refused. Negative numbers and
// 4294967295, which turns into -1 in a signed 32-bit integer, are refused too.
TEST_F(PresetFilesTest, AListCountReadFromTheIniNeverReachesPastTheList) {
  const std::u16string ini = SettingsIni();
  struct Case {
    const char16_t* count;
    bool added;
  } cases[] = {{u"15", true}, {u"16", false}, {u"99999", false}, {u"-3", false}, {u"4294967295", false}};
  for (const auto& c : cases) {
    Write(ini.c_str(), Printer().c_str(), u"Count", c.count);
    Write(ini.c_str(), Printer().c_str(), u"QualityCount", c.count);
    EXPECT_EQ(PresetAppendEntry(context_, u"C:\\p.zst", u"P", u""), c.added ? 1 : 0) << testing::NarrowText(c.count);
    EXPECT_EQ(UserListAppendQuality(context_, u"C:\\q.zsq", u"Q"), c.added ? 1 : 0) << testing::NarrowText(c.count);
    if (!c.added) {
      // A refused count stays in the file as it was; the append does not correct it.
      EXPECT_EQ(Setting(u"Count"), c.count);
    }
  }
  // The entry added at count 15 is still there after the four refused rounds.
  EXPECT_EQ(Setting(u"PresetList15"), u"C:\\p.zst");
  EXPECT_EQ(Setting(u"Count"), u"4294967295");
}

TEST_F(PresetFilesTest, AnEntryNamingItsOwnFileKeepsItAndThatFileIsWritten) {
  const std::u16string ini = SettingsIni();
  // This test writes no Count: the file name under PresetList0 is enough for entry 0 to be found
  // and written.
  Write(ini.c_str(), Printer().c_str(), u"PresetList0", kTarget);
  char16_t file[MAX_PATH] = {};
  EXPECT_EQ(PresetEnsureFileName(context_, 0, file), 1);
  EXPECT_EQ(std::u16string(file), kTarget);
  EXPECT_EQ(Setting(u"PresetList0"), kTarget);
  ItemSetValue(context_, item::zdmFuncSelectSort, 1);
  // Writes the current working settings, with sort on, into the file that entry 0 names. Setting
  // sort back to 0 before the load makes the final 1 proof of that write.
  EXPECT_EQ(PresetWriteFile(context_, 0), 1);
  EXPECT_EQ(PresetWriteFile(context_, 5), 0);  // no entry, no file
  ItemSetValue(context_, item::zdmFuncSelectSort, 0);
  ASSERT_EQ(SettingsFileLoad(printer_, kTarget, kZstPreset | kZstQuiet, context_), 1);
  EXPECT_EQ(ItemGetValue(context_, item::zdmFuncSelectSort, nullptr), 1);
}

TEST_F(PresetFilesTest, PrinterKeysAreCopiedAtInstallationAndClearedOnRefresh) {
  const std::u16string ini = SettingsIni();
  const std::u16string driver_ini = PathGetDriverIni(context_);
  // In the driver INI the folder keys end in "2k" in per-user mode and in "nt" otherwise. In the
  // settings INI the same key has no ending, while MergeKey is spelled alike in both.
  const std::u16string suffix = SysIsPerUserMode() ? u"2k" : u"nt";
  Write(driver_ini.c_str(), Language().c_str(), u"MergeKey", u"K");
  Write(driver_ini.c_str(), Language().c_str(), (u"DrvDefJobMergePath" + suffix).c_str(), u"C:\\merge");
  Write(ini.c_str(), Printer().c_str(), u"MergeSubKey", u"kept");

  ASSERT_EQ(PresetInitPrinterKeys(context_, kPrinterKeysInstall, nullptr), 1);
  EXPECT_EQ(Setting(u"MergeKey"), u"K");
  EXPECT_EQ(Setting(u"DrvDefJobMergePath"), u"C:\\merge");
  EXPECT_EQ(Setting(u"MergeSubKey"), u"");  // installation writes empty values too
  EXPECT_EQ(Setting(u"PresetRefresh"), u"0");
  // Installation takes PresetRefresh from the printer's own data: it wrote "0" while no such value
  // was stored and writes "1" once this one is.
  DWORD mark = 1;
  SetPrinterDataW(printer_, const_cast<LPWSTR>(u"PresetRefresh"), REG_DWORD, reinterpret_cast<BYTE*>(&mark),
                  sizeof(mark));
  ASSERT_EQ(PresetInitPrinterKeys(context_, kPrinterKeysInstall, nullptr), 1);
  EXPECT_EQ(Setting(u"PresetRefresh"), u"1");

  // The refresh clears what the driver INI has no value for and leaves the rest.
  Write(ini.c_str(), Printer().c_str(), u"DrvDefJobMergePath", u"C:\\mine");
  // The driver INI has a merge path but no preview path. The refresh therefore keeps "C:\mine",
  // without putting "C:\merge" in its place, and empties the preview path.
  Write(ini.c_str(), Printer().c_str(), u"DrvDefPreviewPath", u"C:\\preview");
  // The second installation left "1" here, so the key goes back to "0" to show that the refresh
  // itself sets it.
  Write(ini.c_str(), Printer().c_str(), u"PresetRefresh", u"0");
  EXPECT_EQ(UserListRefreshAll(printer_, context_), 1);
  EXPECT_EQ(Setting(u"DrvDefJobMergePath"), u"C:\\mine");
  EXPECT_EQ(Setting(u"DrvDefPreviewPath"), u"");
  EXPECT_EQ(Setting(u"PresetRefresh"), u"1");

  // The kinds that store a preset name need one: a null name gives 0, and so does the unknown kind
  // 7 below.
  EXPECT_EQ(PresetInitPrinterKeys(context_, kPrinterKeysDefault, nullptr), 0);
  EXPECT_EQ(PresetInitPrinterKeys(context_, kPrinterKeysDefault, u"a.zst"), 1);
  EXPECT_EQ(PresetInitPrinterKeys(context_, kPrinterKeysBatchInst, u"b.zst"), 1);
  EXPECT_EQ(Setting(u"DefaultZst"), u"a.zst");
  EXPECT_EQ(Setting(u"BatchInstZst"), u"b.zst");
  // This kind writes the one name to both keys, replacing the two different names stored just
  // before.
  EXPECT_EQ(PresetInitPrinterKeys(context_, kPrinterKeysPackages, u"c.zst"), 1);
  EXPECT_EQ(Setting(u"DefaultZst"), u"c.zst");
  EXPECT_EQ(Setting(u"BatchInstZst"), u"c.zst");
  EXPECT_EQ(PresetInitPrinterKeys(context_, 7, u"d.zst"), 0);
}

TEST_F(PresetFilesTest, FolderKeysNameTheUsersMergeAndPreviewFolders) {
  char16_t ini[MAX_PATH] = {}, folder[MAX_PATH] = {};
  // Works from the printer handle alone, without the context, so the path is asked for here
  // instead of being taken from SettingsIni().
  ASSERT_TRUE(PathGetSettingsIniOf(ini, MAX_PATH, 1, printer_));
  std::filesystem::create_directories(Host(ini).parent_path());
  EXPECT_EQ(PresetWriteFolderKeys(printer_, nullptr), 1);
  ASSERT_TRUE(PathGetUserDirOfHandle(folder, MAX_PATH, printer_));
  EXPECT_EQ(Read(ini, kSamplePrinter, u"DrvDefJobMergePath"), std::u16string(folder) + u"\\ZMP");
  EXPECT_EQ(Read(ini, kSamplePrinter, u"DrvDefPreviewPath"), std::u16string(folder) + u"\\PREVIEW");
}

// The package INI lists file names and names a container INI under index 0. The container holds
// each file's content in sections whose names end in that file's name, so one INI can carry many
// files. Extraction writes every file to its own path under the plain section names.
TEST_F(PresetFilesTest, TheDefaultPackageIsSplitIntoItsFilesInsideTheirFolders) {
  const std::u16string folder = kDriverFolder;
  const std::u16string package = folder + u"default.ini", container = folder + u"sets.ini";
  const std::u16string language = Language();
  // Index 0 names the container, the Num key gives how many files follow, and these are numbered
  // from 1. Entries 2 and 3 carry folders of their own, which must not decide where anything is
  // written.
  const struct {
    const char16_t* key;
    const char16_t* value;
  } keys[] = {
      {u"Deficonfiles0", u"sets.ini"},           {u"NumDeficonfiles", u"4"},          {u"Deficonfiles1", u"set1.zsd"},
      {u"Deficonfiles2", u"C:\\evil\\set2.zsd"}, {u"Deficonfiles3", u"sub/set3.zsd"}, {u"Deficonfiles4", u"set4.zsd"},
      {u"Defqualityfiles0", u"sets.ini"},        {u"NumDefqualityfiles", u"1"},       {u"Defqualityfiles1", u"q1.zsq"},
  };
  for (const auto& key : keys) Write(package.c_str(), language.c_str(), key.key, key.value);
  for (const char16_t* name : {u"set1.zsd", u"set2.zsd", u"set3.zsd"}) {
    Write(container.c_str(), (language + name).c_str(), u"setname", name);
    Write(container.c_str(), (u"condition" + std::u16string(name)).c_str(), u"ConditionOption0_0", u"Opt_HDD");
  }
  Write(container.c_str(), (language + u"q1.zsq").c_str(), u"qualityname", u"Fine");
  // set4 has an empty condition section and no other: it is not created.
  Write(container.c_str(), u"conditionset4.zsd", u"ConditionOption0_0", nullptr);

  // Returns 1 even though set4 has no content and is not created, so the files themselves have to
  // be checked.
  EXPECT_EQ(PresetExtractPackage(package.c_str(), context_), 1);
  auto expanded = [&](const char16_t* name) {
    char16_t path[MAX_PATH] = {};
    lstrcpynW(path, name, MAX_PATH);
    EXPECT_EQ(PathExpandUserFile(path, MAX_PATH, context_), 1);
    return std::u16string(path);
  };
  const std::u16string set1 = expanded(u"set1.zsd");
  // The file name is gone from the section: what the container keeps under the language code plus
  // "set1.zsd" is found here under the language code alone.
  EXPECT_EQ(Read(set1.c_str(), language.c_str(), u"setname"), u"set1.zsd");
  EXPECT_EQ(Read(set1.c_str(), u"condition", u"ConditionOption0_0"), u"Opt_HDD");
  const std::u16string quality = expanded(u"q1.zsq");
  EXPECT_EQ(Read(quality.c_str(), language.c_str(), u"qualityname"), u"Fine");
  // The container has no condition section for q1.zsq, so the extracted file gets none.
  EXPECT_EQ(Read(quality.c_str(), u"condition", u"ConditionOption0_0"), u"<none>");
  EXPECT_FALSE(std::filesystem::exists(Host(u"C:\\evil\\set2.zsd")));
  EXPECT_FALSE(std::filesystem::exists(Host(expanded(u"set4.zsd"))));

  // A container named with a folder of its own is not read.
  std::filesystem::remove(Host(set1));
  Write(package.c_str(), language.c_str(), u"Deficonfiles0", u"..\\sets.ini");
  // set1.zsd was removed first, so finding it again would mean that the container had been read.
  // The call still returns 1.
  EXPECT_EQ(PresetExtractPackage(package.c_str(), context_), 1);
  EXPECT_FALSE(std::filesystem::exists(Host(set1)));
}

// The list's file and its shared copy are saved with different toner values, 0 and 1, so the
// loaded value tells which of the two was read. The file is then given another machine number,
// which makes the load refuse it.
TEST_F(PresetFilesTest, AQualityFileOfAForeignHeaderIsRepairedFromItsSharedCopy) {
  constexpr char16_t kList[] = u"C:\\lists\\q1.zsq";
  char16_t shared[MAX_PATH] = {};
  ASSERT_EQ(PresetMakeSharedQualityPath(shared, kList, MAX_PATH, context_), 1);
  std::filesystem::create_directories(Host(shared).parent_path());
  ItemSetValue(context_, item::zdmFuncSelectTonerSave, 1);  // a quality setting
  ASSERT_EQ(SettingsFileSave(printer_, shared, kZstQuality | kZstLanguageSection, context_), 1);
  ItemSetValue(context_, item::zdmFuncSelectTonerSave, 0);
  ASSERT_EQ(SettingsFileSave(printer_, kList, kZstQuality, context_), 1);
  std::string text = HostText(kList);
  // The text replaced is 13 characters long and so is the new one, so only the machine number
  // changes and the rest of the file stays as saved.
  const auto at = text.find("ZstMachine=65");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 13, "ZstMachine=66");
  // The stream is a temporary that closes at the end of this statement, so the text is on disk
  // before the load opens the file.
  std::ofstream(Host(kList), std::ios::binary) << text;

  EXPECT_EQ(SettingsFileLoad(printer_, kList, kZstQuality, context_), 1);
  EXPECT_EQ(ItemGetValue(context_, item::zdmFuncSelectTonerSave, nullptr), 0);  // the refused file gave nothing
  // The first load only put the shared copy in place of the refused file; its value 1 reaches the
  // context with this second load.
  ASSERT_EQ(SettingsFileLoad(printer_, kList, kZstQuality, context_), 1);
  EXPECT_EQ(SettingsFileGetLastStatus(context_), kZstStatusRan);
  EXPECT_EQ(ItemGetValue(context_, item::zdmFuncSelectTonerSave, nullptr), 1);
}

}  // namespace
}  // namespace zema
