// Fixed tables beside the template: paper, tray, resolution, N-up and option vocabulary of the
// models, and the small tables of the property sheets. All read-only; no accessor allocates.
#pragma once

#include <cstdint>

#include "tables/template_tables.h"

namespace zema {

struct DriverContext;

// A. Custom paper-type slots; ends with a zero row.
struct CustomMediaRow {
  std::uint16_t slot;
  std::uint16_t label;      // string id, also the paper type's option value
  std::uint16_t base_item;  // wdmCustomMedia<n>Quot
  std::uint16_t name_item;  // wdmCustomMedia<n>Name
  std::uint16_t charset_item;
};
const CustomMediaRow* ModelGetCustomMediaTable();

// B. Lock actions; ends with a zero row.
const LockActionRow* ModelGetItemActionTable();

// C. Help topics of controls; ends with a zero id.
struct HelpTopicRow {
  std::uint64_t context_id;
  const char16_t* topic;
};
const HelpTopicRow* PageGetHelpTopicTable();

// D. Sizes of owner-drawn list entries; ends with a zero control id.
struct MeasureItemRow {
  std::uint16_t control_id;
  std::uint16_t width;
  std::uint16_t height;
};
const MeasureItemRow* PageGetMeasureItemTable();

// E. Parts of preview pictures; ends with a zero picture id.
struct PicturePartRow {
  std::uint16_t picture_id;
  std::uint16_t draw;
  std::int16_t x;
  std::int16_t y;
  std::uint32_t flags;
  std::int16_t width;
  std::int16_t height;
  std::int32_t kind;
  std::int32_t extra;
};
const PicturePartRow* PageGetPicturePartTable();

// F. Resolution codes; ends with a zero code.
struct ResolutionRow {
  std::int16_t code;
  std::int16_t x_dpi;
  std::int16_t y_dpi;
};
const ResolutionRow* ModelGetResolutionTable();

// Display languages; the end row has 0xFFFF in each number and no code.
struct LanguageRow {
  std::uint16_t number;
  std::uint16_t langid;        // primary language
  std::uint16_t sub_language;  // 0 = any
  std::uint16_t class_value;
  const char16_t* code;
};
const LanguageRow* ModelGetLanguageTable();

// G. Built-in value lists; ends with a zero item.
const BuiltinValueRow* ModelGetBuiltinValueTable();
const BuiltinValueRow* ModelFindBuiltinValueList(int item);
bool ItemIsBuiltinValue(int item, std::int32_t value);
bool ModelIsInValueList(const BuiltinValueRow* row, std::int32_t value);

// H. Position-adjust ranges; empty (the first row is the end row).
struct AdjustRangeRow {
  std::uint16_t item;
  std::int16_t min_mm10;
  std::int16_t max_mm10;
  std::int16_t min_inch100;
  std::int16_t max_inch100;
};
const AdjustRangeRow* ModelGetAdjustRangeTable();

// No forced print quality in this build.
int ModelGetForcedPrintQuality(const DriverContext* context);

// I. Function-list rows; ends with a zero label. The line of option `label` is on while `item`
// has the UI value `value` (and `item2` has `value2`, when there is one). The pointers are null or
// lead to a FuncListCondition (the line is disabled while it holds), FuncListAlternative records
// ended by a zero marker, and FuncListSetting lists ended by item 0 (set when the line is switched
// on, or off); `refresh_lists` rebuilds the tray table and `refresh_page` redraws the list.
struct FuncListCondition {
  std::uint16_t item;
  std::int32_t value;
};
struct FuncListAlternative {
  std::uint16_t marker;
  std::uint16_t key;
};
struct FuncListSetting {
  std::int32_t item;
  std::int32_t value;
};
struct FuncListRow {
  std::uint16_t label;
  std::uint32_t item;
  std::int32_t value;
  std::uint32_t item2;
  std::int32_t value2;
  const void* enable_conditions;
  const void* alternatives;
  const void* settings_on;
  const void* settings_off;
  std::uint32_t refresh_lists;
  std::uint32_t refresh_page;
};
const FuncListRow* ModelGetFuncListTable(int model_code);
const FuncListRow* ModelGetFuncListTableEx(int model_code);

// J. Picture hot spots: the areas of the paper-source and output-tray pictures that stand for one
// tray; a zero value ends a table. The rectangle is in pixels from the picture's anchor edge (the
// output picture's right edge, so its x run negative, right <= x < left). A row counts only while
// its show-if item (0 none) has the UI value 1 and its condition item (0 none) has the condition
// value; each offset entry whose item has the UI value 1 moves the rectangle by dx, dy.
struct HotspotOffset {
  std::uint16_t item;  // 0 ends the list
  std::int32_t dx;
  std::int32_t dy;
};
struct HotspotRow {
  std::uint32_t tag;
  std::int32_t left, top, right, bottom;
  std::uint16_t show_if;
  std::uint16_t value;  // the tray's option id, also the string id of its hint
  std::uint16_t condition_item;
  std::int32_t condition_value;
  const HotspotOffset* offsets;
};
// The same with a chain of settings that must all hold their values too (item 0 ends it; null
// matches always).
struct HotspotChainLink {
  std::uint16_t item;
  std::int32_t value;
};
struct HotspotRowEx {
  std::uint32_t tag;
  std::int32_t left, top, right, bottom;
  std::uint16_t show_if;
  std::uint16_t value;
  std::uint16_t condition_item;
  std::int32_t condition_value;
  const HotspotChainLink* chain;
  const HotspotOffset* offsets;
};
const HotspotRow* ModelGetSourceHotspots(int model_code);
const HotspotRow* ModelGetOutputHotspots(int model_code);
const HotspotRowEx* ModelGetOutputHotspotsEx(int model_code);

// K. Installed options reported by the printer; ends with a zero item.
struct BidiOptionRow {
  std::uint16_t item;
  std::uint32_t option_id;
};
const BidiOptionRow* ModelGetBidiOptionTable(int any);
bool ModelIsListedBidiOption(int option_id);

// L. Custom-size limits in 1/1200 inch; a zero paper source ends the table.
struct CustomSizeLimitRow {
  std::int16_t platform;  // 1 Windows 9x, 2 NT family, 3 both
  std::int16_t source;
  std::int16_t orientation;  // 1 portrait, 2 landscape
  std::int32_t metric[4];    // length max, min; width max, min
  std::int32_t inch[4];
};
struct CustomSizeLimitSet {
  std::int16_t value;  // of item 1264
  const CustomSizeLimitRow* limits;
};
const CustomSizeLimitRow* ModelGetCustomSizeLimits();
const CustomSizeLimitSet* ModelGetCustomSizeLimitSets();

const char* ModelGetDefaultOtherText(std::uint32_t driver_type);

// M. Small-paper tray aliases; empty in this build.
struct TrayAliasRow {
  std::uint16_t value;
  std::uint16_t alias;
  std::uint16_t enabling_item;
};
const TrayAliasRow* ModelGetTrayAliasTable();

// N. Finisher codes; the row with item -1 ends.
struct FinisherRow {
  std::int16_t item;
  std::int16_t code_a;
  std::int16_t code_b;
};
const FinisherRow* ModelFindInstalledFinisher(DriverContext* context);
bool ModelIsFinisherCode(int code, int selector);

// N-up kinds and pages per sheet.
struct NupRow {
  std::int32_t kind;
  std::int32_t pages;
};
const NupRow* ModelGetNupTable(int* count);

// O. Maps of what the printer reports; a zero value ends each.
struct BidiMapRow {
  std::uint16_t value;
  std::uint32_t printer_id;
};
const BidiMapRow* ModelGetBidiTrayFieldFallback();
const BidiMapRow* ModelGetBidiTrayOrientFallback();
const BidiMapRow* ModelGetBidiTrayPaperFallback();
const BidiMapRow* ModelGetBidiTrayMediaFallback();
const BidiMapRow* ModelGetBidiTrayLockFallback();
const BidiMapRow* ModelGetBidiTrayBinFallback();
const BidiMapRow* ModelGetBidiTrayFieldTable();
const BidiMapRow* ModelGetBidiTrayOrientTable();
const BidiMapRow* ModelGetBidiTrayPaperTable();
const BidiMapRow* ModelGetBidiTrayMediaTable();
const BidiMapRow* ModelGetBidiTrayLockTable();
const BidiMapRow* ModelGetBidiTrayBinTable();
const BidiMapRow* ModelGetBidiPaperTable();
const BidiMapRow* ModelGetBidiPaperRotatedTable();
const BidiMapRow* ModelGetBidiMediaTable();

// P. Feed list.
const std::int32_t* ModelGetFeedList(int* count);
bool ModelIsFeedListPaper(DriverContext* context, std::int32_t paper);

bool PageSubDialogMarksChanged(int sub_dialog_id);

// Q. Main controls of items.
struct ItemControlRow {
  std::uint16_t item;
  std::uint16_t page_id;
  std::uint16_t control_id;
};
const ItemControlRow* ModelGetItemControlTable();
int ModelGetItemControlCount();

// R. Fixed value lists (rows with item -1).
const BuiltinValueRow* ModelGetFixedListTable(int* count);
const BuiltinValueRow* ModelGetFixedList(int index);
bool ModelIsInFixedList(int index, std::int32_t value);

}  // namespace zema
