// The rows of the user presets and watermark modules: the libraries without dialogs answer no
// control message and no event of theirs, the user-interface library's hooks take the rows'
// places in table order, and the watermark save action stores the entry being edited.
#include <gtest/gtest.h>

#include <vector>

#include "../storage/storage_fixture.h"
#include "context/context_basic.h"
#include "context/driver_context.h"
#include "features/watermarks/watermark_action.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "modules/module_handlers.h"
#include "modules/module_registry.h"
#include "storage/paths.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

// Which installed hook answered a broadcast, in order, and which of them answers non-zero.
std::vector<int>* heard = nullptr;
int answering_row = -1;

INT_PTR PresetsHear(DriverContext*, int, int, UINT, WPARAM, LPARAM, void*) {
  heard->push_back(kModulePresets);
  return answering_row == kModulePresets ? 1 : 0;
}
int PresetsEvent(DriverContext*, int, void*, void*) {
  heard->push_back(kModulePresets);
  return answering_row == kModulePresets ? 1 : 0;
}
INT_PTR WatermarksHear(DriverContext*, int, int, UINT, WPARAM, LPARAM, void*) {
  heard->push_back(kModuleWatermarks);
  return answering_row == kModuleWatermarks ? 1 : 0;
}
int WatermarksEvent(DriverContext*, int, void*, void*) {
  heard->push_back(kModuleWatermarks);
  return answering_row == kModuleWatermarks ? 1 : 0;
}

class ModuleRowsTest : public ::testing::Test {
 protected:
  void SetUp() override { heard = &heard_; }
  void TearDown() override {
    ModuleRemoveDialogHooks();
    SetCoreVariant(CoreVariant::Ui);
    heard = nullptr;
    answering_row = -1;
  }
  std::vector<int> heard_;
};

TEST_F(ModuleRowsTest, TheRowsWithoutDialogsAnswerNothingOfTheirOwn) {
  for (CoreVariant variant : {CoreVariant::Gr, CoreVariant::Exc, CoreVariant::Ui}) {
    SetCoreVariant(variant);
    int count = 0;
    const UiModule* table = GetUiModuleTable(&count);
    ASSERT_EQ(count, 10);
    for (int row : {kModulePresets, kModuleWatermarks}) {
      EXPECT_EQ(table[row].control, &ModuleNoUiControlHook) << row;
      EXPECT_EQ(table[row].event, &ModuleNoUiEventHook) << row;
      EXPECT_EQ(table[row].control(nullptr, 1003, 2406, WM_COMMAND, 2406, 0, nullptr), 0);
      EXPECT_EQ(table[row].event(nullptr, 3, nullptr, nullptr), 0);
    }
    EXPECT_EQ(table[kModulePresets].action, &ModuleNoAction);
    EXPECT_EQ(table[kModuleWatermarks].action, &WatermarkAction);
  }
}

// The user-interface library installs its hooks; the other libraries keep the rows without
// dialogs, and a broadcast reaches the rows in table order until one answers.
TEST_F(ModuleRowsTest, InstalledHooksAnswerInTableOrder) {
  ASSERT_EQ(ModuleInstallDialogHooks(kModulePresets, PresetsHear, PresetsEvent), 1);
  ASSERT_EQ(ModuleInstallDialogHooks(kModuleWatermarks, WatermarksHear, WatermarksEvent), 1);
  EXPECT_EQ(ModuleInstallDialogHooks(10, PresetsHear, PresetsEvent), 0);
  EXPECT_EQ(ModuleInstallDialogHooks(kModulePresets, nullptr, PresetsEvent), 0);

  SetCoreVariant(CoreVariant::Exc);
  int count = 0;
  EXPECT_EQ(GetUiModuleTable(&count)[kModulePresets].control, &ModuleNoUiControlHook);

  SetCoreVariant(CoreVariant::Ui);
  DriverContext* context = ContextCreateFromTemplate();
  ASSERT_NE(context, nullptr);
  struct Case {
    int answering;
    std::vector<int> heard;
    INT_PTR control_answer;
  } cases[] = {{-1, {kModulePresets, kModuleWatermarks}, 0},
               {kModulePresets, {kModulePresets}, 1},
               {kModuleWatermarks, {kModulePresets, kModuleWatermarks}, 1}};
  for (const Case& c : cases) {
    answering_row = c.answering;
    heard_.clear();
    EXPECT_EQ(ModuleDispatchControlMessage(context, 1003, 2089, WM_COMMAND, 2089, 0), c.control_answer);
    EXPECT_EQ(heard_, c.heard) << "control message, answering row " << c.answering;
    heard_.clear();
    // Event 41 is answered by no row of the core, so only the installed hooks decide.
    ModuleBroadcastEvent(context, 41, nullptr);
    std::vector<int> events = heard_;
    EXPECT_EQ(events, c.heard) << "event, answering row " << c.answering;
  }
  ContextDestroyFromTemplate(context);
}

class WatermarkActionTest : public testing::StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    std::filesystem::create_directories(Host(PathGetSettingsIni(context_)).parent_path());
  }
  DriverContext* context_ = nullptr;
};

// Action 327 stores the watermark items into the selected entry only while watermark printing
// is on and the entry is in the list; it always stops the broadcast, other codes never do.
TEST_F(WatermarkActionTest, TheSaveActionStoresTheSelectedEntryOnly) {
  ASSERT_EQ(UserListSaveStamp(context_, 0), 1);
  ASSERT_EQ(UserListSaveStamp(context_, 1), 1);
  const int count = UserListGetStampCount(context_);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(WatermarkAction(context_, 326, nullptr), 0);
  struct Case {
    int on;
    int entry;
    bool stored;
  } cases[] = {{0, 0, false}, {1, count, false}, {1, 0, true}};
  for (const Case& c : cases) {
    UserListLoadStamp(context_, 0);
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmChar), u"before");
    UserListSaveStamp(context_, 0);
    ItemDescSetString(context_, ItemFind(context_, item::wdmWmChar), u"CONFIDENTIAL");
    ItemSetValue(context_, item::zdmFuncSelectWaterMark, c.on);
    ItemSetUiValue(context_, item::zdmWmID, c.entry);
    EXPECT_EQ(WatermarkAction(context_, kActionSaveWatermark, nullptr), 1);
    EXPECT_EQ(UserListGetStampCount(context_), count) << "no entry is added past the list";
    UserListLoadStamp(context_, 0);
    char16_t text[64] = {};
    ItemDescGetString(context_, ItemFind(context_, item::wdmWmChar), text, 64);
    EXPECT_EQ(std::u16string(text), c.stored ? u"CONFIDENTIAL" : u"before") << c.on << " " << c.entry;
  }
}

}  // namespace
}  // namespace zema
