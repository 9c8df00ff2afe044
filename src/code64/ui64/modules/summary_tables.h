// The settings summary's tables: the row list of the summary edit of the status page (a label
// string, and the items whose texts follow it) and the filter tables that leave a row out when the
// settings make it meaningless, each keyed by the row's label.
#pragma once

#include <cstdint>

namespace zema::ui {

// A row: the label's string id, the item whose UI value says whether the value follows (0 none:
// always), and the item whose text is the value (0 none).
struct SummaryRow {
  std::uint16_t label;
  std::uint16_t flag_item;
  std::uint16_t value_item;
};

const SummaryRow* SummaryStatusRows(int* count);

// Filter rows: the line stays while the row's test holds.
struct SummaryFilterA {  // item = value
  std::uint16_t label;
  std::uint16_t item;
  std::int32_t value;
};
struct SummaryFilterB {  // item 1 = value 1 and item 2 = value 2
  std::uint16_t label;
  std::uint16_t item1;
  std::int32_t value1;
  std::uint16_t item2;
  std::int32_t value2;
};
struct SummaryFilterC {  // the k-th row with the label: item 1 = value 1 and (item 2 = value 2)
  std::uint16_t label;
  std::uint16_t occurrence;
  std::uint16_t item1;
  std::int32_t value1;
  std::uint16_t item2;  // 0: no second condition (the D tables)
  std::int32_t value2;
};
struct SummaryFilterE {  // item A = value A and (item B = value B or item C = value C)
  std::uint16_t label;
  std::uint16_t item_a;
  std::int32_t value_a;
  std::uint16_t item_b;
  std::int32_t value_b;
  std::uint16_t item_c;
  std::int32_t value_c;
};
struct SummaryFilterF {  // the first row whose page and control exist decides: item = value
  std::uint16_t label;
  std::uint16_t page;
  std::uint16_t control;
  std::uint16_t item;
  std::int32_t value;
};
struct SummaryFilterG {  // item equals one of four values (65535: empty slot)
  std::uint16_t label;
  std::uint16_t item;
  std::uint16_t values[4];
};
struct SummaryFilterItem {  // H: the item's text is not empty; L: the item is not hidden
  std::uint16_t label;
  std::uint16_t item;
};
struct SummaryFilterJ {  // the companion application of `kind` installed = expected
  std::uint16_t label;
  std::int32_t kind;
  std::int32_t expected;
};

template <class Row>
struct SummaryTable {
  const Row* rows;
  int count;
};

SummaryTable<SummaryFilterA> SummaryTableA();
SummaryTable<SummaryFilterB> SummaryTableB();
// C and D tables in the order they apply, one group of rows per label.
SummaryTable<SummaryFilterC> SummaryTableCD(int group);
inline constexpr int kSummaryCDGroups = 12;
SummaryTable<SummaryFilterE> SummaryTableE();
SummaryTable<SummaryFilterF> SummaryTableF();
SummaryTable<SummaryFilterG> SummaryTableG();
SummaryTable<SummaryFilterItem> SummaryTableH();
SummaryTable<SummaryFilterJ> SummaryTableJ();
// K applies only while build feature 8 is on and feature level 3 holds: item = value.
SummaryTable<SummaryFilterA> SummaryTableK();
SummaryTable<SummaryFilterItem> SummaryTableL();

}  // namespace zema::ui
