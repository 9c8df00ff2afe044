// Finishers, installed options, function-list rows and other option vocabulary of the models.
#include "tables/fixed_tables.h"
#include "items/item_access.h"

namespace zema {
namespace {

constinit const AdjustRangeRow adjust_ranges[] = {{0, 0, 0, 0, 0}};

constinit const FuncListRow func_list[] = {
    {13665, 10034, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, 1, 1},
    {13669, 10296, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, 1, 1},
    {13666, 10036, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, 1, 1},
    {13667, 10035, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, 1, 1},
    {0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0},
};
constinit const FuncListRow func_list_ex[] = {{0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0}};

constinit const BidiOptionRow bidi_options[] = {
    {10022, 16}, {10070, 3}, {10035, 116}, {10036, 42}, {10296, 126}, {10034, 35}, {0, 0},
};

constinit const FinisherRow finishers[] = {
    {10049, -1, 5},  {10050, -1, 7},  {10058, 31, 32}, {10059, 33, 34}, {10060, -1, 36},
    {10061, 37, 38}, {10074, 31, 32}, {10075, 31, 32}, {10076, 31, 32}, {10077, 31, 32},
    {10078, 6, 7},   {10079, 6, 7},   {10080, 6, 7},   {10081, 6, 7},   {10082, 39, 40},
    {10083, 42, 43}, {10084, 44, 45}, {10086, 39, 40}, {10087, 39, 40}, {10088, 39, 40},
    {10089, 39, 40}, {10090, 42, 43}, {10091, 42, 43}, {10092, 42, 43}, {10093, 42, 43},
    {10094, 44, 45}, {10095, 44, 45}, {10096, 44, 45}, {10097, 44, 45}, {10098, -1, 33},
    {10099, -1, 33}, {10100, -1, 33}, {10101, -1, 33}, {10102, -1, 33}, {10103, -1, 33},
    {-1, 0, 0},
};

constexpr int kListedBidiOptions[] = {132, 133, 134, 142, 137, 138, 12, 145};

}  // namespace

const AdjustRangeRow* ModelGetAdjustRangeTable() { return adjust_ranges; }

int ModelGetForcedPrintQuality(const DriverContext*) { return 0; }

const FuncListRow* ModelGetFuncListTable(int) { return func_list; }
const FuncListRow* ModelGetFuncListTableEx(int) { return func_list_ex; }

const BidiOptionRow* ModelGetBidiOptionTable(int) { return bidi_options; }

bool ModelIsListedBidiOption(int option_id) {
  for (int listed : kListedBidiOptions) {
    if (listed == option_id) return true;
  }
  return false;
}

const char* ModelGetDefaultOtherText(std::uint32_t driver_type) {
  return (driver_type & 0xFF) == 0 ? "A203010007D03660" : "a202010407d05160";
}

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
    if (selector == 32 ? row->code_b == code : (row->code_a != -1 && row->code_a == code)) return true;
  }
  return false;
}

}  // namespace zema
