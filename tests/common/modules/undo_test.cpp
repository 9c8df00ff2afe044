/*
 * Drives the stack of saved devmodes through pushes and pops and checks what the context holds
 * afterwards. A push stores the working devmode and the change mask; a pop called with true brings
 * the newest level back and clears the change marks, and one called with false keeps the working
 * devmode. The number of copies serves as the visible content of a level. Two tests step outside
 * this path: one looks at the pending font table, the other at snapshots of the item table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "context/context_basic.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "items/item_access.h"
#include "modules/module_registry.h"
#include "modules/undo.h"

namespace zema {
namespace {

// Shared by all tests of the program, since the handler gets no fixture pointer; SetUp empties it
// so that one test's events do not reach the next.
std::vector<int> undo_events;
// Other events pass through this handler as well, so it filters. It returns 0 because a non-zero
// answer would end the broadcast at this row.
int RecordUndoEvent(DriverContext*, int event, void*, void*) {
  if (event == kEventUndoPushed || event == kEventUndoPopped) undo_events.push_back(event);
  return 0;
}

class UndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ContextCreateFromTemplate();
    ASSERT_NE(context_, nullptr);
    context_->work->modules.rows[kModuleSummary].event = RecordUndoEvent;
    undo_events.clear();
  }
  void TearDown() override { ContextDestroyFromTemplate(context_); }

  std::vector<std::uint8_t> Devmode() const {
    return {context_->working_devmode, context_->working_devmode + DevmodeGetWorkSize()};
  }
  void SetCopies(int copies) { ItemSetValue(context_, item::dmCopies, copies); }
  ItemValue Copies() { return ItemGetValue(context_, item::dmCopies, nullptr); }

  DriverContext* context_ = nullptr;
};

// The pushes save 1, 2 and 3; the 4 is never pushed, so the first pop overwrites it with 3.
TEST_F(UndoTest, ThreeLevelsComeBackNewestFirst) {
  SetCopies(1);
  DevmodePushUndo(context_);
  SetCopies(2);
  DevmodePushUndo(context_);
  SetCopies(3);
  DevmodePushUndo(context_);
  SetCopies(4);
  for (int expected : {3, 2, 1}) {
    DevmodePopUndo(context_, true);
    EXPECT_EQ(Copies(), expected);
  }
  EXPECT_EQ(undo_events, std::vector<int>({26, 26, 26, 27, 27, 27}));
}

// Pops past the pushes keep giving the oldest level, and pushes after pops stack on what is
// left, each level with its own content.
TEST_F(UndoTest, MixedPushesAndPopsKeepEveryLevelApart) {
  struct Step {
    int set;      // copies set before a push, or 0 for a reverting pop
    int expected;  // the copies a reverting pop gives back
  };
  // Pushes of 1, 2 and 3 come back as 3, 2, 1, and one pop more gives 1 again. Then 4 and 5 go on
  // top, 5 comes off and 6 takes its place, so the last pops give 6, 4 and 1: the oldest level
  // kept its content throughout.
  const Step steps[] = {{1, 0}, {2, 0}, {3, 0}, {0, 3}, {0, 2}, {0, 1}, {0, 1},
                        {4, 0}, {5, 0}, {0, 5}, {6, 0}, {0, 6}, {0, 4}, {0, 1}};
  int at = 0;
  for (const Step& step : steps) {
    if (step.set) {
      SetCopies(step.set);
      DevmodePushUndo(context_);
    } else {
      // No step pushes 99, so a pop that restored nothing would show.
      SetCopies(99);
      DevmodePopUndo(context_, true);
      EXPECT_EQ(Copies(), step.expected) << "step " << at;
    }
    ++at;
  }
}

TEST_F(UndoTest, PopsWithoutRevertKeepTheWorkingDevmode) {
  SetCopies(5);
  const auto before = Devmode();
  for (int i = 0; i < 3; ++i) DevmodePushUndo(context_);
  for (int i = 0; i < 3; ++i) DevmodePopUndo(context_, false);
  EXPECT_EQ(Devmode(), before);
}

// The levels get their buffers at their first push or pop, zeroed: a revert before any push
// gives back a zeroed devmode, as a level made with the context would, and every level is there.
TEST_F(UndoTest, TheFirstUseGivesEveryLevelAZeroedBuffer) {
  for (auto* level : context_->work->undo) ASSERT_EQ(level, nullptr);
  // Makes the working devmode differ from zero, so the zeros compared below must come from the
  // level.
  SetCopies(4);
  DevmodePopUndo(context_, true);
  EXPECT_EQ(Devmode(), std::vector<std::uint8_t>(DevmodeGetWorkSize(), 0));
  for (auto* level : context_->work->undo) EXPECT_NE(level, nullptr);
}

// Flag 0x10000 is raised before the push and comes back with the mask; 0x20000, raised after it,
// is gone. The marks are not restored but cleared, including the one that the write of 2 copies
// left before the push.
TEST_F(UndoTest, ARevertGivesBackTheDevmodeAndChangeMaskAndClearsChangeMarks) {
  ItemRaiseChangeFlags(context_, 0x10000);
  SetCopies(2);
  const auto pushed = Devmode();
  const std::uint32_t pushed_mask = ItemGetChangeFlags(context_);
  DevmodePushUndo(context_);
  SetCopies(9);
  ItemRaiseChangeFlags(context_, 0x20000);
  ASSERT_NE(context_->work->changed, 0u);
  DevmodePopUndo(context_, true);
  EXPECT_EQ(Devmode(), pushed);
  EXPECT_EQ(ItemGetChangeFlags(context_), pushed_mask);
  EXPECT_EQ(context_->work->changed, 0u);
  for (int i = 0; i < context_->items->count; ++i)
    EXPECT_EQ(context_->items->rows[i].state & kItemStateChangedMask, 0u) << context_->items->rows[i].id;
}

TEST_F(UndoTest, APopWithoutRevertDropsThePendingFontTable) {
  context_->work->pending_font_table = MemAllocZero(128);
  DevmodePushUndo(context_);
  DevmodePopUndo(context_, false);
  EXPECT_EQ(context_->work->pending_font_table, nullptr);
}

TEST_F(UndoTest, ASnapshotOfTheItemTableRestoresItsRows) {
  ItemTable* snapshot = ItemSnapshotTable(context_);
  ASSERT_NE(snapshot, nullptr);
  ASSERT_NE(snapshot->rows, nullptr);
  const std::uint64_t state = context_->items->rows[0].state;
  // Flipping the two low bits gives a different state whatever the row held before.
  context_->items->rows[0].state = state ^ 0x3;
  context_->items->rows[0].runtime_flags = 0x80000000;
  ItemRestoreTable(context_, snapshot);
  EXPECT_EQ(context_->items->rows[0].state, state);
  EXPECT_EQ(context_->items->rows[0].runtime_flags, 0u);
  // A null snapshot is accepted.
  ItemRestoreTable(context_, nullptr);
}

}  // namespace
}  // namespace zema
