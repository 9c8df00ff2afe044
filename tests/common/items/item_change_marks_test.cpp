// Rows written in one piece are marked as writing each through the accessors marks them: the
// same change states, list of changed rows, change flags and changed flag, whatever the rows held
// before and however full the list already was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "context_fixture.h"

namespace zema {
namespace {

struct Marks {
  std::vector<std::uint64_t> states;
  std::uint16_t exact = 0;
  std::vector<std::uint16_t> listed;
  std::uint32_t change_mask = 0;
  std::uint32_t changed = 0;

  bool operator==(const Marks&) const = default;
};

Marks Take(const DriverContext* context) {
  Marks m;
  for (int i = 0; i < context->items->count; ++i) m.states.push_back(context->items->rows[i].state);
  const ItemChangeRecord& record = context->work->changed_rows;
  m.exact = record.exact;
  m.listed.assign(record.rows, record.rows + record.count);
  m.change_mask = context->work->change_mask;
  m.changed = context->work->changed;
  return m;
}

// What each write through the accessors does besides writing, row by row.
void MarkOneByOne(DriverContext* context, const std::vector<std::uint16_t>& positions) {
  for (const std::uint16_t position : positions) {
    if (position >= context->items->count) continue;
    ModelItem* row = &context->items->rows[position];
    ItemMarkChanged(context, row);
    if (const std::uint32_t categories = row->runtime_flags & kItemChangeCategoryMask)
      ItemRaiseChangeFlags(context, categories);
  }
  context->work->changed = 1;
}

class ItemChangeMarks : public testing::ItemContextTest {
 protected:
  // A second context, prepared as the fixture's is.
  void SetUp() override {
    ItemContextTest::SetUp();
    other_ = ContextCreateFromTemplate();
    ASSERT_NE(other_, nullptr);
  }
  void TearDown() override {
    ContextDestroyFromTemplate(other_);
    ItemContextTest::TearDown();
  }

  DriverContext* other_ = nullptr;
};

TEST_F(ItemChangeMarks, RowsWrittenTogetherAreMarkedAsOneByOne) {
  const int rows = context_->items->count;
  ASSERT_GT(rows, 3 * kItemChangeRecordRows);
  std::vector<std::uint16_t> many;
  for (int i = 0; i < 2 * kItemChangeRecordRows; ++i) many.push_back(static_cast<std::uint16_t>(3 * i + 1));
  struct Case {
    const char* what;
    std::vector<std::uint16_t> positions;
    int listed_before;  // rows listed (and marked) before, from row 0 on; -1: the list is not exact
    std::uint32_t mask_before;
  };
  const Case cases[] = {
      {"a few rows, list empty", {5, 9, 40, 41}, 0, 0},
      {"rows marked before and repeated", {2, 5, 2, 7, 5}, 4, 0},
      {"the list fills up on the way", many, kItemChangeRecordRows - 3, 0},
      {"the list full before", {900, 901}, kItemChangeRecordRows, 0},
      {"the list not exact", {10, 11, 12}, -1, 0},
      {"rows past the table are skipped", {static_cast<std::uint16_t>(rows), 6, 0xFFFF, 8}, 0, 0},
      {"categories beside a low half raised before", {20, 21, 22, 23}, 0, 0x10003},
  };
  for (const Case& c : cases) {
    for (DriverContext* context : {context_, other_}) {
      // No row marked and an empty list that holds them all.
      ItemForgetChangedRows(context);
      ItemClearChangeStates(context);
      context->work->change_mask = c.mask_before;
      context->work->changed = 0;
      for (int i = 0; i < rows; ++i) context->items->rows[i].runtime_flags = 0;
      // Change categories beside other runtime bits, on some of the rows written.
      context->items->rows[21].runtime_flags = 0x80000000 | 0x20000;
      context->items->rows[23].runtime_flags = 0x1000000;
      context->items->rows[9].runtime_flags = 0x40000000;
      context->items->rows[40].runtime_flags = 0x10000;
      for (int i = 0; i < c.listed_before; ++i) ItemMarkChanged(context, &context->items->rows[i]);
      if (c.listed_before < 0) ItemForgetChangedRows(context);
      // A change state other than 1 counts as marked.
      context->items->rows[7].state |= 2;
    }
    MarkOneByOne(context_, c.positions);
    ItemMarkRowsWritten(other_, c.positions.data(), c.positions.size());
    const Marks expected = Take(context_);
    const Marks marked = Take(other_);
    EXPECT_EQ(marked.listed, expected.listed) << c.what;
    EXPECT_EQ(marked.change_mask, expected.change_mask) << c.what;
    EXPECT_TRUE(marked == expected) << c.what;
  }
}

}  // namespace
}  // namespace zema
