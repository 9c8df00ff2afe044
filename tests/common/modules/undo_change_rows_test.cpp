// A reverting pop clears every row's change state through the list of rows the accessors marked;
// these cases change rows in each way the accessors can and check that no row keeps its mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "context/context_basic.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/undo.h"

namespace zema {
namespace {

class UndoChangeRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = ContextCreateFromTemplate();
    ASSERT_NE(context_, nullptr);
    ASSERT_NE(context_->items, nullptr);
    // A first reverting pop leaves no row changed, so from here on the list holds every
    // changed row and the pops below go through it alone.
    DevmodePushUndo(context_);
    DevmodePopUndo(context_, true);
    ASSERT_TRUE(ChangedRows().empty());
  }
  void TearDown() override { ContextDestroyFromTemplate(context_); }

  std::vector<std::uint8_t> Devmode() const {
    return {context_->working_devmode, context_->working_devmode + DevmodeGetWorkSize()};
  }
  ModelItem* Item(int id) {
    ModelItem* item = ItemFind(context_, id);
    EXPECT_NE(item, nullptr) << id;
    return item;
  }
  // The ids of the rows with a change state, in table order.
  std::vector<int> ChangedRows() const {
    std::vector<int> ids;
    for (int i = 0; i < context_->items->count; ++i)
      if (context_->items->rows[i].state & kItemStateChangedMask) ids.push_back(context_->items->rows[i].id);
    return ids;
  }
  // While the list claims to hold every changed row, it does.
  void ExpectListHoldsChangedRows() const {
    const ItemChangeRecord& record = context_->work->changed_rows;
    if (!record.exact) return;
    const ModelItem* rows = context_->items->rows;
    for (int i = 0; i < context_->items->count; ++i) {
      if (!(rows[i].state & kItemStateChangedMask)) continue;
      EXPECT_NE(std::find(record.rows, record.rows + record.count, i), record.rows + record.count)
          << "row of item " << rows[i].id << " is changed but not listed";
    }
  }
  // Numeric rows that are not changed yet, each of which a write of its own value marks.
  std::vector<ModelItem*> NumericRows(int count) {
    std::vector<ModelItem*> found;
    for (int i = 0; i < context_->items->count && static_cast<int>(found.size()) < count; ++i) {
      ModelItem& row = context_->items->rows[i];
      const std::uint32_t kind = ItemKind(row);
      if (kind < kKindInt8 || kind > kKindUInt32 || row.id == item::zdmScaleH || !ItemDescGetValuePtr(context_, &row))
        continue;
      found.push_back(&row);
    }
    EXPECT_EQ(static_cast<int>(found.size()), count);
    return found;
  }
  void Touch(ModelItem* item) { ItemDescSetValue(context_, item, ItemDescGetValue(context_, item)); }

  DriverContext* context_ = nullptr;
};

// Each way of writing a setting marks its rows, and a reverting pop clears exactly what was
// marked and gives back the devmode of the push.
TEST_F(UndoChangeRowsTest, EverySetterIsClearedByARevert) {
  ModelItem* bit_row = nullptr;
  for (int i = 0; i < context_->items->count && !bit_row; ++i)
    if (ItemIsBitKind(ItemKind(context_->items->rows[i]))) bit_row = &context_->items->rows[i];
  ASSERT_NE(bit_row, nullptr);
  const int bit_id = bit_row->id;

  struct Case {
    const char* name;
    std::function<void()> set;
    std::vector<int> changed;  // the ids the setter marks, in table order
  };
  const Case cases[] = {
      {"value by id", [&] { ItemSetValue(context_, item::dmCopies, 7); }, {item::dmCopies}},
      {"bit", [&] { ItemDescSetValue(context_, Item(bit_id), !ItemDescGetValue(context_, Item(bit_id))); }, {bit_id}},
      {"option id", [&] { ItemSetUiValue(context_, item::dmDefaultSource, 13261); }, {item::dmDefaultSource}},
      {"wide text", [&] { ItemDescSetString(context_, Item(item::dmFormName), u"Letter"); }, {item::dmFormName}},
      {"narrow text", [&] { ItemDescSetString(context_, Item(item::zdmHFString), u"Head"); }, {item::zdmHFString}},
      {"string id", [&] { ItemSetUiValueOrString(context_, item::zdmHFString, 744); }, {item::zdmHFString}},
      // The vertical scale follows the horizontal one: one write marks two rows.
      {"follower", [&] { ItemSetValue(context_, item::zdmScaleH, 150); }, {item::zdmScaleH, item::zdmScaleV}},
      {"same row twice",
       [&] {
         ItemSetValue(context_, item::dmCopies, 3);
         ItemSetValue(context_, item::dmCopies, 4);
       },
       {item::dmCopies}},
  };
  // Set before the push, the scale type stays through the reverts; only its mark goes.
  ItemSetValue(context_, item::zdmScaleType, 1);
  DevmodePushUndo(context_);
  DevmodePopUndo(context_, true);
  ASSERT_TRUE(ChangedRows().empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pushed = Devmode();
    DevmodePushUndo(context_);
    c.set();
    EXPECT_EQ(ChangedRows(), c.changed);
    ExpectListHoldsChangedRows();
    DevmodePopUndo(context_, true);
    EXPECT_TRUE(ChangedRows().empty());
    EXPECT_EQ(Devmode(), pushed);
  }
}

// As many rows as the list holds are cleared through it; one more and the pop goes through
// every row instead.
TEST_F(UndoChangeRowsTest, AFullListFallsBackToEveryRow) {
  for (int marked : {kItemChangeRecordRows, kItemChangeRecordRows + 1, 3 * kItemChangeRecordRows}) {
    SCOPED_TRACE(marked);
    const auto pushed = Devmode();
    DevmodePushUndo(context_);
    for (ModelItem* row : NumericRows(marked)) Touch(row);
    EXPECT_EQ(static_cast<int>(ChangedRows().size()), marked);
    EXPECT_EQ(context_->work->changed_rows.exact != 0, marked <= kItemChangeRecordRows);
    ExpectListHoldsChangedRows();
    DevmodePopUndo(context_, true);
    EXPECT_TRUE(ChangedRows().empty());
    EXPECT_EQ(Devmode(), pushed);
  }
}

// A pop that keeps the changes keeps their marks too, so the reverting pop of an outer level
// clears what the inner levels changed as well as its own.
TEST_F(UndoChangeRowsTest, NestedLevelsClearTheRowsOfEveryInnerLevel) {
  const auto outer = Devmode();
  DevmodePushUndo(context_);
  ItemSetValue(context_, item::dmCopies, 2);
  const auto middle = Devmode();
  DevmodePushUndo(context_);
  ItemSetUiValue(context_, item::dmDefaultSource, 13261);
  DevmodePushUndo(context_);
  ItemDescSetString(context_, Item(item::dmFormName), u"Letter");
  DevmodePopUndo(context_, false);
  EXPECT_EQ(ChangedRows(), std::vector<int>({item::dmCopies, item::dmDefaultSource, item::dmFormName}));
  DevmodePopUndo(context_, true);  // the paper size level: back to the middle devmode
  EXPECT_EQ(Devmode(), middle);
  EXPECT_TRUE(ChangedRows().empty());
  ItemSetValue(context_, item::zdmScaleH, 120);
  EXPECT_EQ(ChangedRows(), std::vector<int>({item::zdmScaleH}));
  ExpectListHoldsChangedRows();
  DevmodePopUndo(context_, true);
  EXPECT_EQ(Devmode(), outer);
  EXPECT_TRUE(ChangedRows().empty());
}

// Rows written whole (a restored snapshot, or the rows a new context copies) may bring change
// states the list never saw; the next reverting pop still clears them.
TEST_F(UndoChangeRowsTest, RowsWrittenWholeAreClearedToo) {
  ItemSetValue(context_, item::dmCopies, 5);
  ItemTable* snapshot = ItemSnapshotTable(context_);
  ASSERT_NE(snapshot, nullptr);
  DevmodePushUndo(context_);
  DevmodePopUndo(context_, true);
  ASSERT_TRUE(ChangedRows().empty());
  ItemRestoreTable(context_, snapshot);
  EXPECT_EQ(ChangedRows(), std::vector<int>({item::dmCopies}));
  DevmodePushUndo(context_);
  DevmodePopUndo(context_, true);
  EXPECT_TRUE(ChangedRows().empty());

  DriverContext* fresh = ContextCreateFromTemplate();
  ASSERT_NE(fresh, nullptr);
  ModelItem* row = ItemFind(fresh, item::dmDefaultSource);
  ASSERT_NE(row, nullptr);
  row->state |= 1;  // as a row copied with its change state
  DevmodePushUndo(fresh);
  DevmodePopUndo(fresh, true);
  EXPECT_EQ(row->state & kItemStateChangedMask, 0u);
  ContextDestroyFromTemplate(fresh);
}

}  // namespace
}  // namespace zema
