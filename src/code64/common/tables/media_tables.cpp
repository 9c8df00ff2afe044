// Paper, tray, resolution and value-list tables of the models.
#include "tables/fixed_tables.h"

#include <vector>

#include "items/item_ids.h"
#include "items/item_helpers.h"

namespace zema {
namespace {

// Holds the models' fixed paper, tray, resolution and value-list data and answers membership
// questions about it. The plain getters hand out pointers to constant rows; a table given without
// a count is closed by a zero row that the reader must stop at. Value checks share one path: a
// list is found by item id or by fixed index, and ModelIsInValueList scans it, taking a null row
// as "not in the list". The index by item id is built on first use and kept for the process.
constexpr CustomMediaRow MediaSlot(std::uint16_t n) {
  return {n, static_cast<std::uint16_t>(13707 + n), static_cast<std::uint16_t>(item::wdmCustomMedia1Quot - 1 + n),
          static_cast<std::uint16_t>(item::wdmCustomMedia1Name - 1 + n),
          static_cast<std::uint16_t>(item::wdmMedia1NameCharSet - 1 + n)};
}

// Slot 1 gets 13708 in the second column and slot 16 gets 13723. The three item ids advance with
// the slot too, so each of those id ranges must be sixteen consecutive numbers. The zero row ends
// the table.
constinit const CustomMediaRow custom_media[] = {
    MediaSlot(1),  MediaSlot(2),  MediaSlot(3),  MediaSlot(4),  MediaSlot(5),  MediaSlot(6),
    MediaSlot(7),  MediaSlot(8),  MediaSlot(9),  MediaSlot(10), MediaSlot(11), MediaSlot(12),
    MediaSlot(13), MediaSlot(14), MediaSlot(15), MediaSlot(16), {0, 0, 0, 0, 0},
};

// Ids are unique but sizes are not: 600 by 600 belongs to id 3 and several later ones. A search by
// size that takes the first match gets 3, so the row order matters to it. The zero row ends the
// table.
constinit const ResolutionRow resolutions[] = {
    {6, 200, 200},   {1, 300, 300},   {2, 400, 400},   {3, 600, 600},   {4, 1200, 1200},
    {5, 2400, 2400}, {17, 600, 600},  {18, 600, 600},  {19, 600, 600},  {33, 150, 150},
    {34, 300, 300},  {35, 300, 300},  {36, 600, 600},  {37, 1200, 1200}, {20, 600, 600},
    {21, 600, 600},  {22, 600, 600},  {23, 600, 600},  {0, 0, 0},
};

// The two groups of four limits are equal in the 287 and 288 rows but differ slightly in the rows
// for 4, such as 12140 against 12144, so neither group can stand in for the other.
constinit const CustomSizeLimitRow custom_size_limits[] = {
    {2, 287, 1, {708660, 13200, 43200, 9920}, {708660, 13200, 43200, 9920}},
    {3, 287, 2, {43200, 13200, 43200, 13200}, {43200, 13200, 43200, 13200}},
    {2, 288, 1, {708660, 13200, 43200, 9920}, {708660, 13200, 43200, 9920}},
    {3, 288, 2, {43200, 13200, 43200, 13200}, {43200, 13200, 43200, 13200}},
    {3, 4, 1, {94488, 12140, 43200, 9920}, {94488, 12144, 43200, 9921}},
    {3, 4, 2, {43200, 12140, 43200, 12140}, {43200, 12144, 43200, 12144}},
    {0, 0, 0, {}, {}},
};
// Only the end row: there are no sets, and a reader stops at once without touching the null
// pointer.
constinit const CustomSizeLimitSet custom_size_limit_sets[] = {{0, nullptr}};

constinit const TrayAliasRow tray_aliases[] = {{0, 0, 0}};

// Has no end row, and kind 0 is a real entry, so readers must use the count from ModelGetNupTable.
constinit const NupRow nup_kinds[] = {{0, 1}, {1, 2}, {2, 4}, {3, 9}, {4, 16}};

constexpr std::int32_t kFeedListSeparator = 1027;
constinit const std::int32_t feed_list[] = {8, 12, 3, 0};

// R: lists 0 to 12, then the end row.
constinit const std::int32_t fixed0[] = {1, 17, 20};
constinit const std::int32_t fixed1[] = {2, 3, 18, 19, 21, 22};
constinit const std::int32_t fixed2[] = {10004, 10005, 10006, 10007, 10008, 10009};
// Used for both list 3 and list 4, which is why there is no fixed4; a change here alters both.
constinit const std::int32_t fixed3[] = {1, 2, 3, 4, 5};
constinit const std::int32_t fixed5[] = {10001, 10002, 10003, 10004, 10005, 10006, 10007,
                                         10008, 10009, 10010, 10011, 10354, 10355};
constinit const std::int32_t fixed9[] = {18, 19};
constinit const std::int32_t fixed10[] = {21, 22};
constinit const std::int32_t fixed11[] = {17};
constinit const std::int32_t fixed12[] = {20};

// Holds every number from First to Last, both ends included, so IdRun<10014, 10045> has 32 values.
template <std::int32_t First, std::int32_t Last>
struct IdRun {
  std::int32_t values[Last - First + 1];
  constexpr IdRun() : values() {
    for (std::int32_t v = First; v <= Last; ++v) values[v - First] = v;
  }
};
constinit const IdRun<10014, 10045> fixed6;
// Joins two separate runs of 64: places 0 to 63 hold 10046 to 10109, and places 64 to 127 hold
// 10290 to 10353.
struct Fixed7 {
  std::int32_t values[128];
  constexpr Fixed7() : values() {
    for (int i = 0; i < 64; ++i) values[i] = 10046 + i;
    for (int i = 0; i < 64; ++i) values[64 + i] = 10290 + i;
  }
};
constinit const Fixed7 fixed7;
constinit const IdRun<10111, 10174> fixed8;

// Leaves out the end row, so index 13 is out of range for ModelGetFixedList although the array has
// a row there.
constexpr int kFixedListCount = 13;
// A list's number is its position, so rows must not be reordered. The item is -1 because no item
// owns these lists. The counts are typed by hand and must match the arrays, since
// ModelIsInValueList trusts them as its bound.
constinit const BuiltinValueRow fixed_lists[] = {
    {-1, 3, fixed0},         {-1, 6, fixed1},          {-1, 6, fixed2},   {-1, 5, fixed3},
    {-1, 5, fixed3},         {-1, 13, fixed5},         {-1, 32, fixed6.values}, {-1, 128, fixed7.values},
    {-1, 64, fixed8.values}, {-1, 2, fixed9},          {-1, 2, fixed10},  {-1, 1, fixed11},
    {-1, 1, fixed12},        {0, 0, nullptr},
};

}  // namespace

const CustomMediaRow* ModelGetCustomMediaTable() { return custom_media; }
const LockActionRow* ModelGetItemActionTable() { return tables::lock_actions; }
const ResolutionRow* ModelGetResolutionTable() { return resolutions; }
const CustomSizeLimitRow* ModelGetCustomSizeLimits() { return custom_size_limits; }
const CustomSizeLimitSet* ModelGetCustomSizeLimitSets() { return custom_size_limit_sets; }
const TrayAliasRow* ModelGetTrayAliasTable() { return tray_aliases; }

const NupRow* ModelGetNupTable(int* count) {
  // Typed by hand, so it must change together with the rows of nup_kinds.
  if (count) *count = 5;
  return nup_kinds;
}

const std::int32_t* ModelGetFeedList(int* count) {
  // The final 0 is counted as well, which makes the count 4.
  if (count) *count = static_cast<int>(sizeof feed_list / sizeof feed_list[0]);
  return feed_list;
}

// The feed list may hold a separator: the part before it serves the automatic output sizes 9
// and 1, the part after it every other size. Without a separator the first case takes the
// whole list and the second finds nothing.
bool ModelIsFeedListPaper(DriverContext* context, std::int32_t paper) {
  const std::int32_t auto_size = ItemGetAutoPaperSize(context);
  const bool before = auto_size == 9 || auto_size == 1;
  bool past_separator = false;
  for (std::int32_t value : feed_list) {
    if (value == kFeedListSeparator) {
      past_separator = true;
      continue;
    }
    // The two flags must differ: sizes 9 and 1 accept values while no separator has passed, other
    // sizes only after one. With the present list, paper 12 is found when the automatic size is 9
    // and not found when it is 8.
    if (past_separator != before && value == paper) return true;
  }
  return false;
}

const BuiltinValueRow* ModelGetBuiltinValueTable() { return tables::builtin_values; }

bool ModelIsInValueList(const BuiltinValueRow* row, std::int32_t value) {
  if (!row || !row->values) return false;
  for (std::uint32_t i = 0; i < row->count; ++i) {
    if (row->values[i] == value) return true;
  }
  return false;
}

const BuiltinValueRow* ModelFindBuiltinValueList(int item) {
  // Every check of a built-in value asks for its list: an index by item id, made once for the
  // process, answers as the search of the rows in order does (an item's first row).
  static const std::vector<std::uint16_t> index = [] {
    // Entries are row positions plus one, so that 0 can mean "no list"; row 4 is stored as 5.
    std::vector<std::uint16_t> made;
    for (std::size_t position = 0; tables::builtin_values[position].item != 0; ++position) {
      const int id = tables::builtin_values[position].item;
      // A negative id can't be a vector position; such rows are left to the scan at the end of the
      // function.
      if (id <= 0) continue;
      if (made.size() <= static_cast<std::size_t>(id)) made.resize(static_cast<std::size_t>(id) + 1, 0);
      // Filled only while still 0, so a later row of the same item can't replace the first. The
      // 16-bit entry limits the table to 65535 rows.
      if (made[static_cast<std::size_t>(id)] == 0) made[static_cast<std::size_t>(id)] = static_cast<std::uint16_t>(position + 1);
    }
    return made;
  }();
  if (item > 0) {
    const auto id = static_cast<std::size_t>(item);
    return id < index.size() && index[id] != 0 ? &tables::builtin_values[index[id] - 1] : nullptr;
  }
  // Reached for zero and negative ids only. Id 0 always ends with null, because 0 is the end mark.
  for (const BuiltinValueRow* row = tables::builtin_values; row->item != 0; ++row) {
    if (row->item == item) return row;
  }
  return nullptr;
}

// An item without a built-in list gives false, the same answer as a value missing from its list.
bool ItemIsBuiltinValue(int item, std::int32_t value) {
  return ModelIsInValueList(ModelFindBuiltinValueList(item), value);
}

const BuiltinValueRow* ModelGetFixedListTable(int* count) {
  if (count) *count = kFixedListCount;
  return fixed_lists;
}

// The range check comes before the address is taken, so a bad index becomes null, which
// ModelIsInFixedList turns into false.
const BuiltinValueRow* ModelGetFixedList(int index) {
  return index >= 0 && index < kFixedListCount ? &fixed_lists[index] : nullptr;
}

bool ModelIsInFixedList(int index, std::int32_t value) { return ModelIsInValueList(ModelGetFixedList(index), value); }

}  // namespace zema
