// Finishers, installed options, function-list rows and other option vocabulary of the models.
#include "tables/fixed_tables.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"

namespace zema {
namespace {

// Keeps the constant tables of installable options and finishers, with the small lookups over
// them. Most functions only return a table or scan one; ModelFindInstalledFinisher also reads the
// current item values of a context, so its answer can change with the settings. End marks differ:
// the function-list and bidi tables stop at item 0, the finisher table at item -1. This constant
// is the number of the build switch that selects between the two function lists.
constexpr int kBuildFuncListEx = 26;

constinit const AdjustRangeRow adjust_ranges[] = {{0, 0, 0, 0, 0}};

// Each of these short lists is item and value pairs closed by a pair of zeros, so a list can grow
// without a stored count.
constinit const FuncListSetting single_off[] = {{item::zdmSourceOptionTypeSingle, 0}, {0, 0}};
constinit const FuncListSetting single_on[] = {{item::zdmSourceOptionTypeSingle, 1}, {0, 0}};
constinit const FuncListSetting roll_off[] = {{item::zdmSourceOptionTypeRoll, 0}, {0, 0}};
constinit const FuncListSetting roll_on[] = {{item::zdmSourceOptionTypeRoll, 1}, {0, 0}};
constinit const FuncListAlternative cut_alternatives[] = {{10036, 1}, {10034, 1}, {0, 0}};
// The roll and single rows point at each other: the roll row carries the lists that set the single
// option to 0 and 1, and the single row those for the roll option. The cut row has alternatives
// instead, item 10036 at 1 or item 10034 at 1.
constinit const FuncListRow func_list[] = {
    {13665, item::zdmSourceOptionTypeRoll, 1, 0, 0, nullptr, nullptr, single_off, single_on, 1, 1},
    {13669, item::zdmOutputOption3TypeFoldingFan, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 1},
    {13666, item::zdmSourceOptionTypeSingle, 1, 0, 0, nullptr, nullptr, roll_off, roll_on, 1, 1},
    {13667, item::zdmSourceOptionTypeCut, 1, 0, 0, nullptr, cut_alternatives, nullptr, nullptr, 1, 1},
    {0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0},
};
// Holds only the end row, so with the switch on a reader finds no functions.
constinit const FuncListRow func_list_ex[] = {{0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0}};

constinit const BidiOptionRow bidi_options[] = {
    {item::zdmSourceOptionTypeMulti, 16},
    {item::zdmOutputOptionTypeHDD, 3},
    {item::zdmSourceOptionTypeCut, 116},
    {item::zdmSourceOptionTypeSingle, 42},
    {item::zdmOutputOption3TypeFoldingFan, 126},
    {item::zdmSourceOptionTypeRoll, 35},
    // The finisher that sorts collated sets by shifting them.
    {item::zdmOutputOption2TypeFinMF, 39},
    {0, 0},
};

// Order matters, because ModelFindInstalledFinisher answers the first installed row. Codes may
// repeat: five Fin2000 variants share 31 and 32, so a code alone doesn't identify a row. The end
// mark is -1 in the item column.
constinit const FinisherRow finishers[] = {
    {item::zdmOutputOptionTypeFin1000, -1, 5},       {item::zdmOutputOptionTypeFin3000, -1, 7},
    {item::zdmOutputOptionTypeFin2000, 31, 32},      {item::zdmOutputOptionTypeFinBF, 33, 34},
    {item::zdmOutputOptionType14, -1, 36},           {item::zdmOutputOptionType15, 37, 38},
    {item::zdmOutputOptionTypeFin2000NA, 31, 32},    {item::zdmOutputOptionTypeFin2000EU, 31, 32},
    {item::zdmOutputOptionTypeFin2000NE, 31, 32},    {item::zdmOutputOptionTypeFin2000NoPunch, 31, 32},
    {item::zdmOutputOption2TypeFin3000NA2, 6, 7},    {item::zdmOutputOption2TypeFin3000EU2, 6, 7},
    {item::zdmOutputOption2TypeFin3000NA3, 6, 7},    {item::zdmOutputOption2TypeFin3000NoPunch, 6, 7},
    {item::zdmOutputOption2TypeFinMF, 39, 40},       {item::zdmOutputOption2TypeFin50, 42, 43},
    {item::zdmOutputOption2TypeFin100, 44, 45},      {item::zdmOutputOption2TypeFIN1NA, 39, 40},
    {item::zdmOutputOption2TypeFIN1EU, 39, 40},      {item::zdmOutputOption2TypeFIN1NE, 39, 40},
    {item::zdmOutputOption2TypeFIN1NoPunch, 39, 40}, {item::zdmOutputOption2TypeFIN2NA, 42, 43},
    {item::zdmOutputOption2TypeFIN2EU, 42, 43},      {item::zdmOutputOption2TypeFIN2NE, 42, 43},
    {item::zdmOutputOption2TypeFIN2NoPunch, 42, 43}, {item::zdmOutputOption2TypeFIN3NA, 44, 45},
    {item::zdmOutputOption2TypeFIN3EU, 44, 45},      {item::zdmOutputOption2TypeFIN3NE, 44, 45},
    {item::zdmOutputOption2TypeFIN3NoPunch, 44, 45}, {item::zdmOutputOption2TypeFIN4NA2, -1, 33},
    {item::zdmOutputOption2TypeFIN4EU, -1, 33},      {item::zdmOutputOption2TypeFIN4NE, -1, 33},
    {item::zdmOutputOption2TypeFIN4NoPunch, -1, 33}, {item::zdmOutputOption2TypeFin1Dom, -1, 33},
    {item::zdmOutputOption2TypeFin2Dom, -1, 33},     {-1, 0, 0},
};

// None of these ids occurs in bidi_options, so the two tables have to be asked separately. The
// scan covers the whole array, and their order has no effect.
constexpr int kListedBidiOptions[] = {132, 133, 134, 142, 137, 138, 12, 145};

}  // namespace

const AdjustRangeRow* ModelGetAdjustRangeTable() { return adjust_ranges; }

int ModelGetForcedPrintQuality(const DriverContext*) { return 0; }

// The second table format takes this one's place while its build switch is on (off in this build).
const FuncListRow* ModelGetFuncListTable(int model_code) {
  return SysIsBuildFeatureOn(kBuildFuncListEx) ? ModelGetFuncListTableEx(model_code) : func_list;
}
const FuncListRow* ModelGetFuncListTableEx(int) { return func_list_ex; }

const BidiOptionRow* ModelGetBidiOptionTable(int) { return bidi_options; }

bool ModelIsListedBidiOption(int option_id) {
  for (int listed : kListedBidiOptions) {
    if (listed == option_id) return true;
  }
  return false;
}

const char* ModelGetDefaultOtherText(std::uint32_t driver_type) {
  // Only the low byte decides: 0x0300 takes the first text and 0x0301 the second. Both are string
  // literals, so the caller must not free or change them.
  return (driver_type & 0xFF) == 0 ? "A203010007D03660" : "a202010407d05160";
}

// Never returns null. When no finisher has a non-zero value the result is the end row, so a caller
// must test for item -1 before using the codes.
const FinisherRow* ModelFindInstalledFinisher(DriverContext* context) {
  const FinisherRow* row = finishers;
  for (; row->item != -1; ++row) {
    if (ItemGetValue(context, row->item, nullptr) != 0) return row;
  }
  return row;
}

// Selector 32 (a blank) asks column B, any other selector column A; -1 in column A stands for
// no code and matches nothing.
bool ModelIsFinisherCode(int code, int selector) {
  for (const FinisherRow* row = finishers; row->item != -1; ++row) {
    // The same number can mean different rows in the two columns: 33 matches the FinBF row through
    // column A, but the FIN4 and Dom rows through column B. The -1 test stops a code of -1 from
    // matching rows such as Fin1000, which have no column A code.
    if (selector == 32 ? row->code_b == code : (row->code_a != -1 && row->code_a == code)) return true;
  }
  return false;
}

}  // namespace zema
