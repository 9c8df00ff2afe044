// What the devmode requests ask of the rest of the driver: the print-notification and preset-list
// modifiers from their API levels on, and the quality set a validation stores, which keeps the
// name the user gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../api_machine.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "features/presets/preset_list.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "../../common/narrow_text.h"

namespace zema::testing {
namespace {

constexpr std::int32_t kValidate = 4, kNotification = 0x20, kPresets = 0x40;

class DevmodeRequestTest : public ApiMachineTest {
 protected:
  void SetUp() override {
    ApiMachineTest::SetUp();
    SetPrinterApiLevel(22);
    // The settings folder that the printer's initialisation makes on a real machine.
    std::filesystem::create_directories(machine_.root() / "drive/c/_zema");
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    CallerInfo info{sizeof(CallerInfo), 22};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
  }
  void TearDown() override { ZEMADrvDisable(handle_); }
  DriverContext* Context() { return DrvApiFindHandle(handle_); }
  std::int32_t Value(int id) { return static_cast<std::int32_t>(ItemGetValue(Context(), id, nullptr)); }
  std::int32_t Request(std::int32_t flags) { return ZEMADrvGetDevmode(handle_, flags, nullptr); }

  std::u16string Key(const std::u16string& key) {
    char16_t value[MAX_PATH] = {};
    IniReadString(ContextGetPrinterSection(Context()), key.c_str(), u"", value, MAX_PATH, PathGetSettingsIni(Context()));
    return value;
  }
  void SetKey(const std::u16string& key, const std::u16string& value) {
    IniWriteString(ContextGetPrinterSection(Context()), key.c_str(), value.c_str(), PathGetSettingsIni(Context()));
  }
  // The machine's file behind a Windows path of drive C.
  std::filesystem::path HostPath(const std::u16string& path) {
    std::string rest = NarrowText(path.substr(3));
    for (char& c : rest)
      if (c == '\\') c = '/';
    return machine_.root() / "drive/c" / rest;
  }
  std::u16string SettingsFolder() {
    const std::u16string ini = PathGetSettingsIni(Context());
    return ini.substr(0, ini.rfind(u'\\') + 1);
  }

  std::uint32_t handle_ = 0;
};

// The print-notification library is not installed on this machine: asked, it switches both
// notification capabilities off. Below API level 10 the modifier is not read.
TEST_F(DevmodeRequestTest, ThePrintNotificationModifierAsksTheLibraryFromLevelTen) {
  const struct {
    std::int32_t level;
    std::int32_t flags;
    std::int32_t support;  // of both capabilities after the request
  } cases[] = {
      {22, kValidate, 1},
      {22, kValidate | kNotification, 0},
      {10, kValidate | kNotification, 0},
      {9, kValidate | kNotification, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", flags " << c.flags);
    DrvApiSetLevel(c.level);
    ItemSetValue(Context(), item::zdmSupportFunc2SelectJobComplete, 1);
    ItemSetValue(Context(), item::zdmSupportFunc2SelectJobErr, 1);
    ASSERT_EQ(Request(c.flags), 1236);
    EXPECT_EQ(Value(item::zdmSupportFunc2SelectJobComplete), c.support);
    EXPECT_EQ(Value(item::zdmSupportFunc2SelectJobErr), c.support);
  }
}

// A package of two presets in the driver folder, named as the printer's default package, and a
// preset list that holds neither: the refresh adds what the package newly offers (its first
// entry is the package's own settings, which the printer starts from), without a question.
TEST_F(DevmodeRequestTest, ThePresetModifierRefreshesTheListFromTheDefaultPackageFromLevelEleven) {
  const char* names[] = {"PackOwn", "PackNew"};
  std::string package = "[" + NarrowText(ContextGetLanguageCode(Context())) + "]\r\nNumDeficonfiles=2\r\n";
  for (int i = 0; i < 2; ++i) {
    const std::u16string name(names[i], names[i] + std::strlen(names[i]));
    ASSERT_EQ(PresetAppendEntry(Context(), u"", name.c_str(), u""), 1);
    char16_t file[MAX_PATH] = {};
    ASSERT_EQ(PresetEnsureFileName(Context(), i, file), 1);
    ASSERT_EQ(PresetWriteFile(Context(), i), 1);
    const std::u16string listed = u"Pack" + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u".zsd";
    char16_t placed[MAX_PATH] = {};
    std::copy(listed.begin(), listed.end(), placed);
    ASSERT_EQ(PathExpandUserFile(placed, MAX_PATH, Context()), 1);
    std::filesystem::copy_file(HostPath(file), HostPath(placed), std::filesystem::copy_options::overwrite_existing);
    package += "Deficonfiles" + std::to_string(i + 1) + "=" + NarrowText(listed) + "\r\n";
  }
  std::ofstream(machine_.DriverFolder() / "office.zst", std::ios::binary) << package;
  ASSERT_EQ(PresetClearList(Context()), 1);
  SetKey(u"DefaultZst", u"office.zst");

  const struct {
    std::int32_t level;
    std::int32_t flags;
    int count;
  } cases[] = {
      {22, kValidate, 0},
      {10, kValidate | kPresets, 0},
      {11, kValidate | kPresets, 1},
      {22, kValidate | kPresets, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << ", flags " << c.flags);
    if (PresetGetCount(Context()) != 0) {
      ASSERT_EQ(PresetClearList(Context()), 1);
    }
    DrvApiSetLevel(c.level);
    ASSERT_EQ(Request(c.flags), 1236);
    ASSERT_EQ(PresetGetCount(Context()), c.count);
    if (c.count == 1) {
      const std::u16string path = Key(u"PresetList0");
      EXPECT_NE(path.find(u"Pack2"), std::u16string::npos) << NarrowText(path);
    }
  }
}

// A validation with the API's own colour macro stores the settings as the API's quality set;
// the name the set carries in the settings INI stays, whatever set name the settings hold.
TEST_F(DevmodeRequestTest, StoringTheApisQualitySetKeepsItsName) {
  const std::u16string file = SettingsFolder() + u"apiset.zsq";
  SetKey(u"QualityList128", file);
  SetKey(u"QualityList128Name", u"Kept name");
  ItemDescSetString(Context(), ItemFind(Context(), item::wdmUserSetName), u"Another set");
  ItemSetValue(Context(), item::zdmUseUserMacro, 1);
  ItemSetValue(Context(), item::zdmUserPrintMacro, 160);
  std::filesystem::remove(HostPath(file));
  ASSERT_EQ(Request(kValidate), 1236);
  EXPECT_TRUE(std::filesystem::exists(HostPath(file))) << "the set was stored";
  EXPECT_EQ(Key(u"QualityList128Name"), u"Kept name");

  // A user's set stored through this library keeps its name the same way.
  const std::u16string mine = SettingsFolder() + u"mine.zsq";
  SetKey(u"QualityList0", mine);
  SetKey(u"QualityList0Name", u"Mine");
  ASSERT_EQ(UserListSaveQuality(Context(), 0), 1);
  EXPECT_TRUE(std::filesystem::exists(HostPath(mine)));
  EXPECT_EQ(Key(u"QualityList0Name"), u"Mine");
}

}  // namespace
}  // namespace zema::testing
