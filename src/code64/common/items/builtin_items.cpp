#include "items/builtin_items.h"

#include <array>

#include "context/driver_context.h"
#include "tables/fixed_tables.h"
#include "context/model_record.h"
#include "items/field_checks.h"
#include "items/item_checks.h"
#include "items/item_units.h"

namespace zema {
namespace {

int Write(DriverContext* context, ModelItem* item, std::int32_t value) {
  ItemDescSetValue(context, item, value);
  return 0;
}

// Keeps a value that passes `keep` in pass mode 2, else writes `fallback`.
template <class Keep>
int KeepOr(Keep keep, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  if (pass == kPassCallerDevmode && keep(static_cast<std::int32_t>(value))) return 1;
  return Write(context, item, fallback);
}

int SetDefault(int id, ItemValue, ModelItem* item, std::int32_t fallback, int, DriverContext* context) {
  return Write(context, item, id == 235 ? ModelGetContextRecord(context).default_zema_version : fallback);
}

int KeepListed(int id, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  return KeepOr([id](std::int32_t v) { return ItemIsBuiltinValue(id, v); }, value, item, fallback, pass, context);
}

template <std::int32_t kLow, std::int32_t kHigh, bool kUnsigned>
int KeepInRange(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  auto inside = [](std::int32_t v) {
    if (kUnsigned) return static_cast<std::uint32_t>(v) - kLow <= static_cast<std::uint32_t>(kHigh - kLow);
    return v >= kLow && v <= kHigh;
  };
  return KeepOr(inside, value, item, fallback, pass, context);
}

int KeepModelCode(int, ItemValue value, ModelItem* item, std::int32_t, int pass, DriverContext* context) {
  auto is_template = [](std::int32_t v) { return v == ModelGetBuiltinRecord().model_code; };
  return KeepOr(is_template, value, item, ModelGetContextRecord(context).model_code, pass, context);
}

int KeepPresetNo(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  auto preset = [](std::int32_t v) { return static_cast<std::uint32_t>(v) <= 127 || (v & 0xFF) == 0xFF; };
  return KeepOr(preset, value, item, fallback, pass, context);
}

int KeepResolution(int id, ItemValue value, ModelItem* item, std::int32_t, int pass, DriverContext* context) {
  if (pass == kPassCallerDevmode && ItemIsBuiltinValue(id, static_cast<std::int32_t>(value))) return 1;
  const auto quality = static_cast<std::int32_t>(ItemGetValue(context, 14, nullptr));
  if (DevmodeCheckPrintQuality(quality, context)) return Write(context, item, quality);
  const ModelRecord& record = ModelGetContextRecord(context);
  return Write(context, item, id == 38 ? record.default_dst_resolution_w : record.default_dst_resolution_h);
}

int KeepOutputSize(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  auto output = [](std::int32_t v) { return (v >= 1 && v <= 118) || ItemIsBuiltinValue(8, v) || v == 1024; };
  return KeepOr(output, value, item, fallback, pass, context);
}

int KeepAny(int, ItemValue, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  return pass == kPassCallerDevmode ? 1 : Write(context, item, fallback);
}

int KeepMargin(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  // Up to 50.0 mm at the horizontal resolution.
  const auto resolution = static_cast<std::uint32_t>(ItemGetValue(context, 38, nullptr));
  const std::uint32_t limit = ItemUserUnitsToDots(kUnitsMetric, 500, resolution);
  auto inside = [limit](std::int32_t v) { return static_cast<std::uint32_t>(v) <= limit; };
  return KeepOr(inside, value, item, fallback, pass, context);
}

int KeepBin(int, ItemValue value, ModelItem* item, std::int32_t fallback, int pass, DriverContext* context) {
  return KeepOr(DevmodeIsBuiltinSource, value, item, fallback, pass, context);
}

int KeepLanguage(int id, ItemValue value, ModelItem* item, std::int32_t, int pass, DriverContext* context) {
  auto known = [](std::int32_t v) {
    for (const LanguageRow* row = ModelGetLanguageTable(); row->code; ++row) {
      if (row->number == v) return true;
    }
    return false;
  };
  const ModelRecord& record = ModelGetContextRecord(context);
  return KeepOr(known, value, item, id == 169 ? record.default_language_id : record.default_dsp_language_id, pass,
                context);
}

int KeepModelDefault(int id, ItemValue value, ModelItem* item, std::int32_t, int pass, DriverContext* context) {
  const ModelRecord& record = ModelGetContextRecord(context);
  return KeepOr([id](std::int32_t v) { return ItemIsBuiltinValue(id, v); }, value, item,
                id == 171 ? record.default_dsp_unit : record.default_ext_print_area, pass, context);
}

int Leave(int, ItemValue, ModelItem*, std::int32_t, int, DriverContext*) { return 1; }

// The rows that act or carry a default; every other item of the table's ranges has a bare row.
constexpr BuiltinItemRow kActing[] = {
    {35, KeepModelCode, 0}, {36, KeepListed, 1}, {37, KeepPresetNo, 0}, {38, KeepResolution, 600},
    {39, KeepResolution, 600}, {46, KeepOutputSize, 1024}, {53, KeepAny, 0}, {54, KeepListed, 1},
    {55, SetDefault, 0}, {56, SetDefault, 0}, {57, SetDefault, 0}, {58, SetDefault, 0}, {59, SetDefault, 0},
    {60, SetDefault, 0}, {61, SetDefault, 1}, {62, SetDefault, 0}, {63, SetDefault, 0}, {64, SetDefault, 0},
    {65, SetDefault, 0}, {66, SetDefault, 0}, {67, SetDefault, 0}, {68, SetDefault, 0}, {69, SetDefault, 0},
    {87, KeepListed, 2}, {88, KeepListed, 0}, {89, KeepInRange<20, 400, true>, 100},
    {90, KeepInRange<20, 400, true>, 100}, {91, KeepListed, 1}, {92, KeepListed, 1}, {93, KeepListed, 1},
    {94, KeepListed, 3}, {95, KeepListed, 1}, {98, KeepMargin, 0}, {99, KeepMargin, 0}, {100, SetDefault, 0},
    {101, SetDefault, 0}, {102, SetDefault, 0}, {103, SetDefault, 0}, {104, SetDefault, 0}, {105, SetDefault, 0},
    {106, SetDefault, 0}, {107, SetDefault, 0}, {108, KeepListed, 2}, {109, KeepListed, 4}, {110, KeepListed, 6},
    {111, KeepListed, 0}, {112, KeepListed, 5}, {113, KeepListed, 0}, {116, KeepInRange<6, 100, true>, 10},
    {117, KeepListed, 1}, {118, Leave, 0}, {119, KeepListed, 2}, {120, KeepListed, 0}, {121, KeepListed, 0},
    {122, KeepListed, 0}, {123, KeepBin, 7}, {124, KeepListed, 0}, {125, KeepBin, 7}, {126, KeepListed, 0},
    {127, KeepBin, 7}, {128, KeepListed, 0}, {129, KeepListed, 0}, {130, KeepListed, 0}, {131, KeepListed, 0},
    {132, KeepListed, 1}, {133, KeepListed, 1}, {134, KeepListed, 0}, {135, KeepListed, 0}, {136, KeepListed, 0},
    {137, KeepListed, 257}, {138, KeepInRange<-50, 50, false>, 0}, {139, KeepInRange<-50, 50, false>, 0},
    {140, KeepInRange<-50, 50, false>, 0}, {141, KeepInRange<-50, 50, false>, 0},
    {142, KeepInRange<-50, 50, false>, 0}, {143, KeepInRange<-50, 50, false>, 0}, {144, SetDefault, 1},
    {145, SetDefault, 2}, {146, SetDefault, 4}, {147, SetDefault, 8}, {152, nullptr, 17}, {169, KeepLanguage, 0},
    {170, KeepLanguage, 0}, {171, KeepModelDefault, 0}, {172, Leave, 0}, {173, KeepModelDefault, 0},
    {174, KeepListed, 0}, {175, KeepListed, 0}, {176, KeepListed, 0}, {177, KeepListed, 0}, {178, KeepListed, 18},
    {179, KeepListed, 32}, {180, KeepListed, 1}, {181, KeepListed, 0}, {182, KeepListed, 1}, {183, SetDefault, 0},
    {184, SetDefault, 0}, {199, KeepListed, 0}, {200, KeepListed, 0}, {201, KeepListed, 255}, {202, Leave, 0},
    {207, Leave, 0}, {209, KeepListed, 0}, {211, SetDefault, 1}, {212, SetDefault, 2}, {213, SetDefault, 4},
    {214, SetDefault, 8}, {215, SetDefault, 16}, {216, SetDefault, 32}, {217, SetDefault, 64},
    {221, SetDefault, 1024}, {227, KeepListed, 0}, {228, KeepListed, 0}, {229, KeepListed, 0}, {233, Leave, 0},
    {234, KeepListed, 1}, {235, SetDefault, 16}, {244, KeepListed, 0}, {245, KeepListed, 0}, {400, KeepListed, 0},
    {401, KeepInRange<1, 9, false>, 5}, {402, KeepInRange<1, 9, false>, 5}, {403, KeepInRange<1, 9, false>, 5},
    {404, KeepInRange<1, 9, false>, 5}, {406, KeepListed, 1}, {407, KeepListed, 1}, {408, KeepListed, 1},
    {409, KeepListed, 1}, {413, KeepInRange<1, 99, false>, 1}, {446, nullptr, 17}, {447, SetDefault, 2},
    {448, SetDefault, 3}, {514, SetDefault, 0}, {515, SetDefault, 3}, {516, SetDefault, 0}, {517, SetDefault, 0},
    {518, SetDefault, 0}, {519, SetDefault, 0}, {520, SetDefault, 0}, {521, SetDefault, 0}, {522, SetDefault, 0},
    {524, SetDefault, 0}, {525, SetDefault, 0}, {528, SetDefault, 0}, {529, SetDefault, 100}, {530, SetDefault, 0},
    {531, SetDefault, 0}, {532, SetDefault, 0}, {533, SetDefault, 0}, {538, nullptr, 1}, {564, SetDefault, 0},
    {565, SetDefault, 0}, {570, nullptr, 1}, {602, SetDefault, 0}, {604, SetDefault, 1}, {605, SetDefault, 1},
    {613, SetDefault, 2}, {614, SetDefault, 1}, {681, SetDefault, 3}, {682, SetDefault, 2}, {689, SetDefault, 1},
    {690, SetDefault, 1}, {691, SetDefault, 0}, {692, SetDefault, 1}, {695, SetDefault, 5}, {696, SetDefault, 0},
    {697, SetDefault, 0}, {698, SetDefault, 0},
};

// Items 35 through 617, 649, then 681 through 712, in that order.
constexpr std::array<BuiltinItemRow, kBuiltinItemRows> MakeTable() {
  std::array<BuiltinItemRow, kBuiltinItemRows> rows{};
  int n = 0;
  auto add = [&](int id) {
    rows[n] = {id, nullptr, 0};
    for (const BuiltinItemRow& row : kActing) {
      if (row.id == id) rows[n] = row;
    }
    ++n;
  };
  for (int id = 35; id <= 617; ++id) add(id);
  add(649);
  for (int id = 681; id <= 712; ++id) add(id);
  return rows;
}

constexpr std::array<BuiltinItemRow, kBuiltinItemRows> kTable = MakeTable();

// The pass visits items 35 to 650.
constexpr int kFirstVisited = 35, kLastVisited = 650;

}  // namespace

const BuiltinItemRow* BuiltinGetItemTable() { return kTable.data(); }

const BuiltinItemRow* BuiltinFindItemRow(int id) {
  if (id >= 35 && id <= 617) return &kTable[id - 35];
  if (id == 649) return &kTable[583];
  if (id >= 681 && id <= 712) return &kTable[584 + id - 681];
  return nullptr;
}

void DevmodeFallbackPass(DriverContext* context, int pass) {
  for (int id = kFirstVisited; id <= kLastVisited; ++id) {
    ModelItem* item = ItemFind(context, id);
    // When the model defaults are set, an item the model names but does not describe takes the
    // built-in row too: its model default is the zero of an empty image (a scale of 0 %, a
    // balance macro outside its list). A caller's value of such an item is left as it came.
    const std::int32_t judged = ItemValidateRow(item, id, context);
    if (judged != kCheckNoSymbol && !(judged == kCheckNoNode && pass == kPassModelDefaults)) continue;
    // Nothing was judged or written: the value is the one the item held when the pass came to it.
    const BuiltinItemRow* row = BuiltinFindItemRow(id);
    if (row && row->callback && item) row->callback(id, ItemDescGetValue(context, item), item, row->fallback, pass, context);
  }
}

}  // namespace zema
