#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "context/context_open.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "context/devmode_sizes.h"
#include "devmode/byte_fields.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "storage/admin_defaults.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/settings_file.h"
#include "storage/version_convert.h"
#include "storage_fixture.h"
#include "winsim/user_script.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace settings_file_test {

using testing::StorageTest;

constexpr char16_t kFile[] = u"C:\\settings.zst";

class SettingsFileTest : public StorageTest {
 protected:
  std::string File() { return HostText(kFile); }
  void Replace(const std::string& from, const std::string& to) {
    std::string text = File();
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(Host(kFile), std::ios::binary) << text;
  }
  // The key's value in the file, the key added at the head of the first section when the file
  // lacks it.
  void SetKey(const std::string& key, const std::string& value) {
    std::string text = File();
    const auto at = text.find("\n" + key + "=");
    if (at == std::string::npos) {
      const auto line = text.find('\n');
      ASSERT_NE(line, std::string::npos);
      text.insert(line + 1, key + "=" + value + "\r\n");
    } else {
      const auto end = text.find_first_of("\r\n", at + 1);
      text.replace(at + 1, end - at - 1, key + "=" + value);
    }
    std::ofstream(Host(kFile), std::ios::binary | std::ios::trunc) << text;
  }
  std::vector<std::uint8_t> Settings(DriverContext* context) {
    return {context->working_devmode, context->working_devmode + DevmodeGetWorkSize()};
  }
};

TEST_F(SettingsFileTest, ASavedFileLoadsIntoAnotherPrinterAndHoldsNoSecret) {
  HANDLE other = machine_.AddPrinter(u"Other [2]");
  DriverContext* from = Open();
  ItemSetValue(from, item::dmCopies, 7);                                     // dmCopies
  ItemSetValue(from, item::zdmScaleH, 150);                                  // zdmScaleH
  ItemDescSetString(from, ItemFind(from, item::zdmHFString), u"Page head");  // zdmHFString
  const std::u16string secrets[] = {u"JobSecret1", u"StoreSecret", u"AuthUserX", u"AuthPassX", u"NetKeyX", u"UCode42"};
  ItemDescSetString(from, ItemFind(from, item::zdmJOBPassword), u"JobSecret1");
  ItemDescSetString(from, ItemFind(from, item::wdmJOBPassword), u"JobSecret1");
  ItemDescSetString(from, ItemFind(from, item::zdmStoredPassword), u"StoreSecret");
  ItemDescSetString(from, ItemFind(from, item::wdmAuthenticationUserName), u"AuthUserX");
  ItemDescSetString(from, ItemFind(from, item::wdmAuthenticationPassword), u"AuthPassX");
  ItemDescSetString(from, ItemFind(from, item::wdmAuthenticationNetworkKey), u"NetKeyX");
  ItemDescSetString(from, ItemFind(from, item::zdmUserCode), u"UCode42");
  ItemDescSetString(from, ItemFind(from, item::zdmDllLogCode), u"UCode42");
  // Every save mode, the quiet one too, and both stores of the printer.
  for (std::uint32_t flags : {0u, 0x8000u, 0x4u, 0x20004u}) EXPECT_EQ(SettingsFileSave(printer_, kFile, flags, from), 1) << flags;
  EXPECT_EQ(SettingsFileSave(printer_, u"C:\\copy.zst", kZstCopy, from), 1);
  EXPECT_EQ(PrnDataSaveItems(printer_, from, 2, kSaveForced), 1);
  std::filesystem::create_directories(Host(PathGetSettingsIni(from)).parent_path());
  EXPECT_EQ(PrnDataSaveUserSections(from), 1);
  EXPECT_EQ(PrnDataSyncDefaultSettings(from), 1);  // the administrator's default section
  ASSERT_EQ(SettingsFileSave(printer_, kFile, 0, from), 1);
  EXPECT_NE(File().find("[ORVEN pelora TK H3210 ZEMA]"), std::string::npos);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_.root())) {
    // The links to the system components lead out of the machine, to the winsim library.
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::u16string& secret : secrets) {
      const std::string narrow(secret.begin(), secret.end());
      const std::string wide(reinterpret_cast<const char*>(secret.data()), secret.size() * 2);
      EXPECT_EQ(bytes.find(narrow), std::string::npos) << entry.path() << " holds " << narrow;
      EXPECT_EQ(bytes.find(wide), std::string::npos) << entry.path() << " holds " << narrow;
    }
  }

  DriverContext* to = ContextOpenMode(other, other, kModeNoAdminCheck, kClassSheets);
  ASSERT_NE(to, nullptr);
  opened_.push_back(to);
  ItemDescSetString(to, ItemFind(to, item::zdmJOBPassword), u"");
  EXPECT_EQ(SettingsFileLoad(other, kFile, 0, to), 1);
  EXPECT_EQ(SettingsFileGetLastStatus(to), kZstStatusRan);
  // Every item a plain load takes has the saved value (the load's own follow-up steps aside).
  for (int id = 35; id <= 1336; ++id) {
    const ModelItem* item = ItemFind(to, id);
    if (!item || SettingsFileSkipsItem(to, kZstRead, id - 1, id, id) || id == 6 || id == 37 || id == 730) continue;
    if ((id >= 27 && id <= 28) || id == 172) continue;  // set again by the load's locale and colour steps
    const std::uint8_t* a = ItemDescGetValuePtr(from, ItemFind(from, id));
    const std::uint8_t* b = ItemDescGetValuePtr(to, item);
    if (!a || !b) continue;
    const std::size_t bytes = ItemIsBitKind(ItemKind(*item)) ? 0 : ItemSize(*item);
    if (bytes)
      EXPECT_EQ(std::memcmp(a, b, bytes), 0) << id;
    else
      EXPECT_EQ(ItemDescGetValue(from, ItemFind(from, id)), ItemDescGetValue(to, item)) << id;
  }
  EXPECT_EQ(static_cast<std::uint8_t>(ItemGetValue(to, item::zdmPresetNo, nullptr)), 255);
  char16_t text[8] = {};
  ItemDescGetString(to, ItemFind(to, item::zdmJOBPassword), text, 8);
  EXPECT_EQ(std::u16string(text), u"");
}

// A plain save, quiet or not, keeps out the job's own file names and the disk space: they belong
// to the job being printed, not to settings that another printer starts from.
TEST_F(SettingsFileTest, APlainSaveQuietOrNotLeavesOutTheJobsFileNamesAndDiskSpace) {
  DriverContext* context = Open();
  for (int id : {item::zdmPausePrintFileName, item::zdmSavePrintFileName, item::zdmPrintAndSaveFileName})
    ItemDescSetString(context, ItemFind(context, id), u"JobFileX");
  ItemSetValue(context, item::zdmDiskSpace, 4321);
  for (std::uint32_t flags : {0u, std::uint32_t{kZstQuiet}}) {
    SCOPED_TRACE(flags);
    std::filesystem::remove(Host(kFile));
    ASSERT_EQ(SettingsFileSave(printer_, kFile, flags, context), 1);
    const std::string text = File();
    EXPECT_NE(text.find("\ndmCopies="), std::string::npos);
    EXPECT_EQ(text.find("JobFileX"), std::string::npos);
    for (const char* key : {"zdmPausePrintFileName=", "zdmSavePrintFileName=", "zdmPrintAndSaveFileName=", "zdmDiskSpace="})
      EXPECT_EQ(text.find(key), std::string::npos) << key;
  }
}

// A settings file is outside input whatever section holds it: every public field is checked
// after the load, whatever dmFields the file names, and the items that describe the devmode
// itself stay the context's own.
TEST_F(SettingsFileTest, ALoadedFileIsCheckedWhateverItsSectionAndItsFields) {
  DriverContext* context = Open();
  const std::string model_section = "[ORVEN pelora TK H3210 ZEMA]", own_section = "[Zema Sample]";
  const struct {
    const char* what;
    bool own;  // kept under the printer's own section rather than the model's
    std::vector<std::pair<std::string, std::string>> keys;
  } cases[] = {
      {"model section", false, {{"dmCopies", "0"}, {"dmOrientation", "9"}}},
      {"printer's own section", true, {{"dmCopies", "0"}, {"dmOrientation", "9"}}},
      {"no field named", false, {{"dmFields", "0"}, {"dmCopies", "0"}, {"dmOrientation", "9"}}},
      {"no field named, own section", true, {{"dmFields", "0"}, {"dmCopies", "-3"}, {"dmOrientation", "0"}}},
      {"another driver type", false, {{"zdmDriverType", "1"}, {"zdmMachineID", "7"}, {"dmSize", "188"}}},
      {"another driver type, own section", true, {{"zdmDriverType", "1"}, {"dmDriverExtra", "12"}}},
  };
  for (const auto& c : cases) {
    ItemSetValue(context, item::dmCopies, 2);
    ASSERT_EQ(SettingsFileSave(printer_, kFile, 0, context), 1);
    for (const auto& [key, value] : c.keys) SetKey(key, value);
    if (c.own) Replace(model_section, own_section);
    EXPECT_EQ(SettingsFileLoad(printer_, kFile, 0, context), 1) << c.what;
    EXPECT_EQ(SettingsFileGetLastStatus(context), kZstStatusRan) << c.what;
    const std::uint8_t* w = context->working_devmode;
    EXPECT_GE(ReadField<std::int16_t>(w, 86), 1) << c.what << ": copies";
    const std::int16_t orientation = ReadField<std::int16_t>(w, 76);
    EXPECT_TRUE(orientation == 1 || orientation == 2) << c.what << ": orientation " << orientation;
    EXPECT_TRUE(DevmodeIsSameModelAndSize(w)) << c.what;
    EXPECT_TRUE(DevmodeIsCurrentVersion(w)) << c.what;
    EXPECT_EQ(ReadField<std::uint16_t>(w, 68), DevmodeGetPublicSize()) << c.what;
    EXPECT_EQ(ReadField<std::uint16_t>(w, 70), DevmodeGetPrivateSize()) << c.what;
  }
}

// A load that answers 0 changes nothing: a file cut short (its later keys missing) leaves every
// setting as it was, the ones its first keys named too.
TEST_F(SettingsFileTest, AFileCutShortChangesNothing) {
  DriverContext* context = Open();
  ItemSetValue(context, item::dmCopies, 7);
  ItemSetValue(context, item::zdmScaleH, 150);
  ASSERT_EQ(SettingsFileSave(printer_, kFile, 0, context), 1);
  const std::string whole = File();
  ItemSetValue(context, item::dmCopies, 3);
  ItemSetValue(context, item::zdmScaleH, 100);
  for (double part : {0.3, 0.6, 0.9}) {
    std::ofstream(Host(kFile), std::ios::binary | std::ios::trunc) << whole.substr(0, static_cast<std::size_t>(whole.size() * part));
    context->work->changed = 0;
    const auto before = Settings(context);
    EXPECT_EQ(SettingsFileLoad(printer_, kFile, 0, context), 0) << part;
    EXPECT_TRUE(before == Settings(context)) << "a failed load changed the settings at " << part;
    EXPECT_EQ(context->work->changed, 0u) << part;
  }
  std::ofstream(Host(kFile), std::ios::binary | std::ios::trunc) << whole;
  EXPECT_EQ(SettingsFileLoad(printer_, kFile, 0, context), 1);
  EXPECT_EQ(ItemGetValue(context, item::dmCopies, nullptr), 7);
}

TEST_F(SettingsFileTest, AForeignHeaderIsRefusedWithItsMessageWhereThereIsSomeoneToSeeIt) {
  DriverContext* context = Open();
  ItemSetValue(context, item::dmCopies, 9);
  ASSERT_EQ(SettingsFileSave(printer_, kFile, 0, context), 1);
  ItemSetValue(context, item::dmCopies, 2);
  struct Case {
    const char* from;
    const char* to;
    std::uint32_t flags;
    bool accepted;
    bool message;
  } cases[] = {
      {"ZstVersion=335", "ZstVersion=340", 0, true, false},
      {"ZstVersion=335", "ZstVersion=435", 0, false, true},
      {"ZstMachine=65", "ZstMachine=66", 0, false, true},
      {"ZstMachine=65", "ZstMachine=66", kZstQuiet, false, false},
      {"ZstMachine=65", "ZstMachine=66", kZstQuality, false, false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SettingsFileSave(printer_, kFile, 0, context), 1);
    ItemSetValue(context, item::dmCopies, 9);
    SettingsFileSave(printer_, kFile, 0, context);
    ItemSetValue(context, item::dmCopies, 2);
    Replace(c.from, c.to);
    const std::size_t boxes = winsim::testing::MessageBoxLog().size();
    const auto before = Settings(context);
    SettingsFileLoad(printer_, kFile, c.flags, context);
    const auto log = winsim::testing::MessageBoxLog();
    EXPECT_EQ(log.size() - boxes, c.message ? 1u : 0u) << c.to;
    if (c.accepted) {
      EXPECT_EQ(SettingsFileGetLastStatus(context), kZstStatusRan) << c.to;
      EXPECT_EQ(ItemGetValue(context, item::dmCopies, nullptr), 9);
      ItemSetValue(context, item::dmCopies, 2);
    } else {
      EXPECT_EQ(SettingsFileGetLastStatus(context), kZstStatusHeaderRefused) << c.to;
      EXPECT_TRUE(before == Settings(context)) << "a refused file changed the settings: " << c.to;
    }
  }
  // A path without a drive letter is refused outright.
  EXPECT_EQ(SettingsFileLoad(printer_, u"\\\\server\\share\\s.zst", 0, context), 0);
  EXPECT_EQ(SettingsFileSave(printer_, u"\\\\server\\share\\s.zst", 0, context), 0);
}

TEST_F(SettingsFileTest, TheRenderingAndSettingsApiLibrariesRefuseSilently) {
  DriverContext* context = Open();
  ASSERT_EQ(SettingsFileSave(printer_, kFile, 0, context), 1);
  Replace("ZstMachine=65", "ZstMachine=66");
  const std::size_t boxes = winsim::testing::MessageBoxLog().size();
  SetCoreVariant(CoreVariant::Exc);
  EXPECT_EQ(SettingsFileLoad(printer_, kFile, 0, context), 1);
  SetCoreVariant(CoreVariant::Ui);
  EXPECT_EQ(SettingsFileGetLastStatus(context), kZstStatusHeaderRefused);
  EXPECT_EQ(winsim::testing::MessageBoxLog().size(), boxes);
}

TEST_F(SettingsFileTest, ALockedValueThatDiffersRefusesThePlainLoad) {
  DriverContext* context = Open();
  const ItemValue tray = ItemGetValue(context, item::dmDefaultSource, nullptr);
  const ItemValue other = tray == 3 ? 1 : 3;  // tray 2 or tray 1: both hold the default paper
  ItemSetValue(context, item::dmDefaultSource, other);
  ASSERT_EQ(SettingsFileSave(printer_, kFile, 0, context), 1);
  ItemSetValue(context, item::dmDefaultSource, tray);
  ItemSetValue(context, item::zdmLock000InfoBitTray, 1);  // the tray lock
  const auto before = Settings(context);
  EXPECT_EQ(SettingsFileLoad(printer_, kFile, 0, context), 0);
  EXPECT_EQ(SettingsFileGetLastStatus(context), kZstStatusLocked);
  EXPECT_TRUE(before == Settings(context));
  EXPECT_EQ(winsim::testing::MessageBoxLog().size(), 1u);
  ItemSetValue(context, item::zdmLock000InfoBitTray, 0);
  EXPECT_EQ(SettingsFileLoad(printer_, kFile, 0, context), 1);
  EXPECT_EQ(ItemGetValue(context, item::dmDefaultSource, nullptr), other);
}

TEST_F(SettingsFileTest, AnOlderFileIsConvertedStepByStepByTheModelsRule) {
  struct Versions {
    std::uint32_t a, b;
    int answer;
  } versions[] = {{305, 335, 1}, {335, 335, 0}, {340, 335, 0}, {435, 335, 0}, {235, 335, 2}, {250, 260, 2}};
  for (const Versions& v : versions) EXPECT_EQ(ModelCompareVersion(v.a, v.b), v.answer) << v.a << " " << v.b;
  EXPECT_EQ(DevmodeCheckVersion(nullptr), -1);

  DriverContext* context = Open();
  ItemSetValue(context, item::dmCopies, 0);  // an older driver's "copies as the application asks"
  ASSERT_EQ(SettingsFileSave(printer_, kFile, 0, context), 1);
  ItemSetValue(context, item::dmCopies, 5);
  // Same step: nothing to convert, the rule does not run (the load's own checks may still
  // repair the value).
  ItemSetValue(context, item::wdmConvertVersion, 0);
  EXPECT_EQ(SettingsFileLoad(printer_, kFile, 0, context), 1);
  EXPECT_EQ(ItemGetValue(context, item::wdmConvertVersion, nullptr), 0);
  // An older step of the generation: the rule runs for each step 306 ... 335 over the loaded values.
  Replace("ZstVersion=335", "ZstVersion=305");
  ItemSetValue(context, item::wdmConvertVersion, 0);
  EXPECT_EQ(SettingsFileLoad(printer_, kFile, 0, context), 1);
  EXPECT_EQ(ItemGetValue(context, item::dmCopies, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context, item::wdmConvertVersion, nullptr), 335);

  // A devmode of an older step is converted the same way and stamped with the model's version.
  std::uint8_t* devmode = context->working_devmode;
  WriteU16(devmode, kDmSizeOffset, static_cast<std::uint16_t>(DevmodeGetPublicSize()));
  WriteU16(devmode, kDmSizeOffset + 2, static_cast<std::uint16_t>(DevmodeGetPrivateSize()));
  const std::size_t version_at = ReadU16(devmode, kDmSizeOffset) + 137;
  WriteField<std::uint32_t>(devmode, version_at, 305);
  ItemSetValue(context, item::dmCopies, 0);
  EXPECT_EQ(DevmodeCheckVersion(devmode), 1);
  EXPECT_EQ(DevmodeUpgradeVersion(devmode, context), 1);
  EXPECT_EQ(ItemGetValue(context, item::dmCopies, nullptr), 1);
  EXPECT_EQ(ReadField<std::uint32_t>(devmode, version_at), 335u);
  EXPECT_EQ(DevmodeCheckVersion(devmode), 0);
  EXPECT_EQ(DevmodeUpgradeVersion(devmode, context), 0);
}

}  // namespace settings_file_test
}  // namespace zema
