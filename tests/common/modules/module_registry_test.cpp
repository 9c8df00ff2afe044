/*
 * Exercises the table of UI modules that a driver context carries: the copying of its rows, the
 * broadcast of events and actions, the dispatch of control messages and the teardown. The routing
 * tests put recording handlers into chosen rows through Listen; these log into the fixture's
 * Calls, reached through a global pointer, and give the answers preset there. The later tests
 * leave the rows' own handlers in place and read their replies from the event structs or from the
 * items.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "context/context_basic.h"
#include "context/driver_context.h"
#include "clients/page_services.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "items/item_access.h"
#include "modules/module_registry.h"
#include "winsim/testing.h"

namespace zema {
namespace {

// What the handlers of a test's module rows saw, and which rows answer non-zero.
struct Calls {
  // Row numbers in the order the handlers ran, which is what proves the order of a broadcast and
  // where it stopped.
  std::vector<int> rows;
  std::vector<int> events;
  // Indexed by row number, so it needs one entry for each of the ten rows; true makes that row's
  // handler answer non-zero.
  std::vector<bool> answers = std::vector<bool>(10, false);
};
// The handlers are plain functions and get no pointer to the fixture, so they find the running
// test's log here. It is set from SetUp to TearDown.
Calls* calls = nullptr;

// Each row's private data holds its row number, so a handler knows which row it is.
int RowOf(void* data) { return *static_cast<int*>(data); }

int RecordEvent(DriverContext*, int event, void*, void* data) {
  calls->rows.push_back(RowOf(data));
  calls->events.push_back(event);
  return calls->answers[RowOf(data)];
}
int RecordAction(DriverContext*, int code, void* data) {
  calls->rows.push_back(RowOf(data));
  calls->events.push_back(code);
  return calls->answers[RowOf(data)];
}
// A handled message answers 100 plus the row number, so the result names the row that gave it and
// is non-zero even for row 0. The message itself is not logged.
INT_PTR RecordControl(DriverContext*, int, int, UINT, WPARAM, LPARAM, void* data) {
  calls->rows.push_back(RowOf(data));
  return calls->answers[RowOf(data)] ? 100 + RowOf(data) : 0;
}

class ModuleRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = &calls_;
    context_ = ContextCreateFromTemplate();
    ASSERT_NE(context_, nullptr);
  }
  // The context goes first: a recording handler that runs while it is destroyed still writes
  // through the global pointer.
  void TearDown() override {
    ContextDestroyFromTemplate(context_);
    calls = nullptr;
  }
  // Gives the listed rows of this context recording handlers.
  void Listen(std::initializer_list<int> rows) {
    ModuleState& state = context_->work->modules;
    for (int row : rows) {
      // Rows without private data get some, which the modules' end frees with the rest.
      if (!state.rows[row].private_data) state.rows[row].private_data = MemAllocZero(sizeof(int));
      *static_cast<int*>(state.rows[row].private_data) = row;
      // The chapters row's own handlers must be replaced along with its data: they take the
      // private bytes for a pointer to free at the end, and here those bytes hold a row number.
      state.rows[row].event = RecordEvent;
      state.rows[row].action = RecordAction;
      state.rows[row].control = RecordControl;
    }
  }

  Calls calls_;
  DriverContext* context_ = nullptr;
};

// The shared table holds just the size, 8 bytes, with a null pointer; the memory belongs to a
// context's copy, so two contexts never share it. A row without private data, such as presets,
// stays null in the copy too, which is why Listen checks before it writes.
TEST_F(ModuleRegistryTest, EachContextCopiesTheTenRowsWithPrivateDataOfItsOwn) {
  int count = 0;
  const UiModule* table = GetUiModuleTable(&count);
  ASSERT_EQ(count, 10);
  EXPECT_EQ(table[kModuleChapters].private_size, 8);
  EXPECT_EQ(table[kModuleChapters].private_data, nullptr);
  DriverContext* other = ContextCreateFromTemplate();
  ASSERT_NE(other, nullptr);
  const ModuleState& mine = context_->work->modules;
  const ModuleState& theirs = other->work->modules;
  ASSERT_EQ(mine.count, 10);
  EXPECT_NE(mine.rows[kModuleChapters].private_data, nullptr);
  EXPECT_NE(mine.rows[kModuleChapters].private_data, theirs.rows[kModuleChapters].private_data);
  EXPECT_EQ(mine.rows[kModulePresets].private_data, nullptr);
  ContextDestroyFromTemplate(other);
}

// The result is the number of rows in the table, 10, whether or not a row answered and however
// many were called. With chapters answering, three handlers run and font substitution is not
// reached, yet the result is still 10.
TEST_F(ModuleRegistryTest, ABroadcastStopsAtTheFirstModuleThatAnswers) {
  Listen({kModulePresets, kModuleWatermarks, kModuleChapters, kModuleFontSubstitution});
  calls_.answers[kModulePresets] = true;
  EXPECT_EQ(ModuleBroadcastEvent(context_, 3, nullptr), 10);
  EXPECT_EQ(calls_.rows, std::vector<int>({kModulePresets}));

  // Assigning a new value keeps the address of the log, so the global pointer stays good, and it
  // clears the preset answers along with the records.
  calls_ = Calls{};
  calls_.answers[kModuleChapters] = true;
  EXPECT_EQ(ModuleBroadcastEvent(context_, 3, nullptr), 10);
  EXPECT_EQ(calls_.rows, std::vector<int>({kModulePresets, kModuleWatermarks, kModuleChapters}));

  calls_ = Calls{};
  EXPECT_EQ(ModuleBroadcastAction(context_, 312), 10);
  EXPECT_EQ(calls_.rows, std::vector<int>({kModulePresets, kModuleWatermarks, kModuleChapters, kModuleFontSubstitution}));
  EXPECT_EQ(calls_.events, std::vector<int>(4, 312));
}

// Unlike a broadcast, the dispatch hands back the handler's own result. With no taker all three
// rows are asked and the result is 0; once custom sizes answers, job type is not asked.
TEST_F(ModuleRegistryTest, AControlMessageGoesToTheFirstModuleThatHandlesIt) {
  Listen({kModuleColour, kModuleCustomSizes, kModuleJobType});
  EXPECT_EQ(ModuleDispatchControlMessage(context_, 1001, 2003, 273, 0, 0), 0);
  EXPECT_EQ(calls_.rows, std::vector<int>({kModuleColour, kModuleCustomSizes, kModuleJobType}));
  calls_ = Calls{};
  calls_.answers[kModuleCustomSizes] = true;
  EXPECT_EQ(ModuleDispatchControlMessage(context_, 1001, 2003, 273, 0, 0), 100 + kModuleCustomSizes);
  EXPECT_EQ(calls_.rows, std::vector<int>({kModuleColour, kModuleCustomSizes}));
}

// The ending event has to go out while the rows still exist, and it is sent once. Afterwards the
// row pointer is null and the broadcasts return 0 instead of 10, so late calls find no handler to
// run.
TEST_F(ModuleRegistryTest, TheEndOfTheModulesIsAnnouncedAndLeavesNothingToCall) {
  Listen({kModuleChapters});
  ModuleEndAll(context_);
  EXPECT_EQ(calls_.events, std::vector<int>({kEventModulesEnding}));
  EXPECT_EQ(context_->work->modules.rows, nullptr);
  calls_ = Calls{};
  EXPECT_EQ(ModuleBroadcastEvent(context_, 3, nullptr), 0);
  EXPECT_EQ(ModuleBroadcastAction(context_, 312), 0);
  EXPECT_EQ(ModuleDispatchControlMessage(context_, 1001, 2003, 273, 0, 0), 0);
  EXPECT_TRUE(calls_.rows.empty());
}

TEST_F(ModuleRegistryTest, OnlyModuleConditionsReachTheModules) {
  ItemSetValue(context_, item::dmCopies, 1);
  ItemSetValue(context_, item::zdmSeparationSheetCycle, 3);  // fewer copies than the separation-sheet cycle
  // 1379 holds with no colour profile selected: none counts as a built-in one.
  struct {
    int condition;
    int answer;
  } cases[] = {{1378, 0}, {1379, 1}, {1394, 0}, {1395, 0}, {1490, 0}, {1491, 1}, {1506, 0}, {1507, 0}};
  for (const auto& c : cases) EXPECT_EQ(EvalModuleCondition(context_, c.condition), c.answer) << c.condition;
  // Condition 1491 compares strictly: 1 copy against a cycle of 3 holds, while 3 against 3 does
  // not.
  ItemSetValue(context_, item::dmCopies, 3);
  EXPECT_EQ(EvalModuleCondition(context_, 1491), 0);
}

// What the core relies on from the rows before the modules' own handlers exist.
TEST_F(ModuleRegistryTest, TheLockCaptureActionKeepsTheLockedSettingsCurrentValues) {
  // Each row pairs an item that receives a value with the item it is taken from: with item 13 set
  // to 7, the action leaves 7 in item 1236.
  struct {
    int info;
    int source;
    ItemValue value;
  } cases[] = {{1236, 13, 7}, {1237, 54, 3}, {1238, 91, 2}, {1241, 209, 5}, {1242, 10442, 6}, {1243, 15, 2}};
  for (const auto& c : cases) ItemSetValue(context_, c.source, c.value);
  ControlRunAction(context_, kActionLockCapture);
  for (const auto& c : cases) EXPECT_EQ(ItemGetValue(context_, c.info, nullptr), c.value) << c.info;
}

// Items 1018 and 1033 lie just outside the module's own items and are vetoed; 1019 and 1032, the
// outermost ones tested inside, are let through. That holds for saving and loading alike once the
// list counts as loaded.
TEST_F(ModuleRegistryTest, TheChaptersModuleKeepsEveryOtherItemFromItsPrinterDataPass) {
  struct {
    int item;
    std::uint32_t veto;
  } cases[] = {{12, 1}, {1018, 1}, {1019, 0}, {1025, 0}, {1032, 0}, {1033, 1}};
  // A list never loaded is not saved over the one the printer keeps.
  ModuleItemEvent unread{2, ItemFind(context_, 1019), 7};
  ModuleBroadcastEvent(context_, kEventSaveItem, &unread);
  EXPECT_EQ(unread.veto, 1u);
  context_->work->chapter_loaded = 1;
  for (int event : {kEventSaveItem, kEventLoadItem}) {
    for (const auto& c : cases) {
      // A new query for every item, so a veto given to one cannot carry over to the next.
      ModuleItemEvent query{2, ItemFind(context_, c.item), 7};
      ASSERT_NE(query.item, nullptr) << c.item;
      ModuleBroadcastEvent(context_, event, &query);
      EXPECT_EQ(query.veto, c.veto) << "event " << event << " item " << c.item;
    }
  }
  context_->work->chapter_loaded = 0;
  ModuleDeferredLoadEvent load{0};
  ModuleBroadcastEvent(context_, kEventDeferredLoad, &load);
  EXPECT_EQ(load.answer, 1);
}

// Paper fit types 2 and 4 give output size 1, while 0, 1 and 3 give 2.
TEST_F(ModuleRegistryTest, TheJobTypeModuleHidesNoResolutionsAndPicksTheAutomaticOutputSize) {
  ModuleResolutionsEvent resolutions{1, 0};
  ModuleBroadcastEvent(context_, kEventAllResolutions, &resolutions);
  EXPECT_EQ(resolutions.all_resolutions, 0);
  struct {
    ItemValue fit;
    std::int64_t size;
  } cases[] = {{0, 2}, {1, 2}, {2, 1}, {3, 2}, {4, 1}};
  for (const auto& c : cases) {
    ItemSetValue(context_, item::zdmPaperFitType, c.fit);
    ModuleAutoPaperSizeEvent query{0};
    ModuleBroadcastEvent(context_, kEventAutoPaperSize, &query);
    EXPECT_EQ(query.answer, c.size) << c.fit;
  }
}

TEST_F(ModuleRegistryTest, TheChaptersModuleFreesWhatItsPrivatePointerHolds) {
  // Counted after SetUp, so the context's row copy and private data are already included. The test
  // adds one block and the end frees three, the held block, the private data and the row copy:
  // start + 1 - 3 = start - 2.
  const SIZE_T start = winsim::testing::LiveMemoryBlocks();
  void* held = MemAllocZero(16);
  void* data = context_->work->modules.rows[kModuleChapters].private_data;
  ASSERT_NE(data, nullptr);
  // The private data is raw bytes, so the pointer is copied in as such; from here on the module
  // owns the held block.
  std::memcpy(data, &held, sizeof(held));
  ModuleEndAll(context_);
  // The held block goes with the private data and the row copy.
  EXPECT_EQ(winsim::testing::LiveMemoryBlocks(), start - 2);
}

}  // namespace
}  // namespace zema
