// The settings summary: the read-only edit of the status page lists the current settings, one
// line per row of its row list (the label, then the text of the row's setting), leaving out the
// rows the filter tables say the settings make meaningless. The text is rebuilt whenever the page
// refreshes the edit and set only when it changed.
#include "modules/summary_hooks.h"

#include <string>

#include "clients/bidi_client.h"
#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "context/model_record.h"
#include "features/chapters/tray_numbers.h"
#include "items/item_helpers.h"
#include "items/item_access.h"
#include "items/item_value_text.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "modules/build_features.h"
#include "modules/function_list.h"
#include "modules/ui_modules.h"
#include "storage/printer_data.h"
#include "tables/model_tables.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr int kStatusPage = 1020, kSummaryEdit = 2248, kStatusLine = 3727;
constexpr unsigned kOptionsRead = 7040, kOptionsNotRead = 7041;
constexpr int kLongText = 10240;
// With fewer characters left than this the list ends in the overflow mark.
constexpr int kRoomForMore = 256;
constexpr char16_t kOverflow[] = u"\u30FB\u30FB\u30FB\u30FB\u30FB" u"etc";
constexpr std::uint16_t kEmptySlot = 65535;
// Labels that open a block of lines of their own, and the labels of the tray block's lines.
constexpr std::uint16_t kFunctionBlock = 13442, kTrayBlock = 13444, kPaperFamilyA = 13440, kPaperFamilyLetter = 13628;
constexpr unsigned kTrayPaperLabel = 13446, kTrayMediaLabel = 13447, kTrayLockLabel = 13448;
constexpr int kSummaryBuildFeature = 8;

bool Is(DriverContext* context, int item, std::int32_t value) {
  return item == 0 || ItemGetValue(context, item, nullptr) == value;
}

// The symbol a row's setting is shown through: that of the setting's model node, which a model
// may give under a control's symbol rather than the setting's own; the setting's own symbol
// when it has no node.
int SymbolOf(DriverContext* context, int item) {
  if (!item) return 0;
  if (ImageRecord node = ModelGetItemNode(item, context)) return node.U16(image_node::kSymbol);
  const ModelItem* found = ItemFind(context, item);
  return found ? found->symbol : 0;
}

// The filter tables in their order; false when one leaves the row out. `emptied` tells that
// table H left it out, which keeps an empty line in its place.
struct Filters {
  DriverContext* context;
  int counters[kSummaryCDGroups] = {};

  bool Before(const SummaryRow& row, bool* emptied) {
    *emptied = false;
    for (const auto& f : Rows(SummaryTableA()))
      if (f.label == row.label && !Is(context, f.item, f.value)) return false;
    for (const auto& f : Rows(SummaryTableB()))
      if (f.label == row.label && !(Is(context, f.item1, f.value1) && Is(context, f.item2, f.value2))) return false;
    for (int group = 0; group < kSummaryCDGroups; ++group) {
      const SummaryTable<SummaryFilterC> table = SummaryTableCD(group);
      if (table.count == 0 || table.rows[0].label != row.label) continue;
      const int occurrence = counters[group]++;
      for (const auto& f : Rows(table))
        if (f.occurrence == occurrence && !(Is(context, f.item1, f.value1) && Is(context, f.item2, f.value2)))
          return false;
    }
    for (const auto& f : Rows(SummaryTableE()))
      if (f.label == row.label &&
          !(Is(context, f.item_a, f.value_a) && (Is(context, f.item_b, f.value_b) || Is(context, f.item_c, f.value_c))))
        return false;
    for (const auto& f : Rows(SummaryTableF())) {
      if (f.label != row.label) continue;
      UiPage* page = PageFind(context, f.page);
      UiControl* control = page ? ControlFindOnPage(page, f.control) : nullptr;
      if (!control || control->symbol == 0 || control->symbol != SymbolOf(context, row.value_item)) continue;
      if (!Is(context, f.item, f.value)) return false;
      break;
    }
    for (const auto& f : Rows(SummaryTableG())) {
      if (f.label != row.label) continue;
      const ItemValue value = ItemGetValue(context, f.item, nullptr);
      bool any = false;
      for (std::uint16_t v : f.values) any = any || (v != kEmptySlot && value == v);
      if (!any) return false;
    }
    for (const auto& f : Rows(SummaryTableH())) {
      if (f.label != row.label) continue;
      char16_t text[64] = {};
      if (const ModelItem* item = ItemFind(context, f.item)) ItemDescGetString(context, item, text, 64);
      if (text[0] == 0) {
        *emptied = true;
        return false;
      }
    }
    return true;
  }

  bool After(const SummaryRow& row) {
    for (const auto& f : Rows(SummaryTableJ()))
      if (f.label == row.label && SysIsCompanionAppInstalled(f.kind, context) != f.expected) return false;
    if (SysIsBuildFeatureOn(kSummaryBuildFeature) && IsFeatureLevel(3))
      for (const auto& f : Rows(SummaryTableK()))
        if (f.label == row.label && !Is(context, f.item, f.value)) return false;
    for (const auto& f : Rows(SummaryTableL())) {
      if (f.label != row.label) continue;
      ImageRecord node = ModelGetItemNode(f.item, context);
      if (node && RuleIsOptionHidden(node, 0, context)) return false;
    }
    return true;
  }

  template <class Row>
  struct Span {
    const Row* first;
    const Row* last;
    const Row* begin() const { return first; }
    const Row* end() const { return last; }
  };
  template <class Row>
  static Span<Row> Rows(SummaryTable<Row> table) {
    return {table.rows, table.rows ? table.rows + table.count : table.rows};
  }
};

// Appends within the room left of a text of `capacity` characters.
void Append(std::u16string& text, const char16_t* more, int capacity) {
  for (; more && *more && static_cast<int>(text.size()) < capacity - 1; ++more) text.push_back(*more);
}

// A resource string and a line break, within the room left.
void AppendLine(DriverContext* context, std::u16string& text, unsigned id, int capacity) {
  const int room = capacity - static_cast<int>(text.size());
  if (room <= 1) return;
  std::u16string buffer(static_cast<std::size_t>(room), u'\0');
  ResLoadString(context, id, buffer.data(), room);
  Append(text, buffer.c_str(), capacity);
  Append(text, u"\r\n", capacity);
}

// Two resource strings on one line: a label and the text of a value shown as a string id.
void AppendPair(DriverContext* context, std::u16string& text, unsigned label, unsigned value, int capacity) {
  const int room = capacity - static_cast<int>(text.size());
  if (room <= 1) return;
  std::u16string buffer(static_cast<std::size_t>(room), u'\0');
  ResLoadString(context, label, buffer.data(), room);
  Append(text, buffer.c_str(), capacity);
  AppendLine(context, text, value, capacity);
}

// The functions of the option page's list that are on, one a line.
void AppendFunctions(DriverContext* context, std::u16string& text, int capacity) {
  const int model = context->record ? context->record->model_code : 0;
  for (const FuncListRow* row = ModelGetFuncListTable(model); row && row->label != 0; ++row)
    if (FuncListRowIsOn(context, *row)) AppendLine(context, text, row->label, capacity);
}

// Each tray of the option page's tray table: its name, then its paper, media and lock.
void AppendTrays(DriverContext* context, std::u16string& text, int capacity) {
  UiPage* page = PageFind(context, kOptionPage);
  UiControl* table = page ? ControlFindOnPage(page, kTrayTable) : nullptr;
  // The page need not have been opened: an unbound table is found through its symbol's node.
  ImageRecord node = table ? ControlOptionNode(context, table) : ImageRecord{};
  if (!node && table && table->symbol) node = ModelFindNodeBySymbol(table->symbol, context);
  for (ImageRecord option = node ? node.Follow(image_node::kValues) : ImageRecord{}; option;
       option = ModelNodeNextOption(node, option)) {
    const std::uint16_t id = ModelNodeGetOptionId(node, option, nullptr);
    if (id == 0) break;
    if (ModelNodeIsHidden(context, node, id)) continue;
    const TrayRow* row = TrayRowOfOption(id);
    if (!row || row->string_id == 0) continue;
    const int n = row->tray;
    AppendLine(context, text, row->string_id, capacity);
    AppendPair(context, text, kTrayPaperLabel, static_cast<unsigned>(ItemGetUiValue(context, kTrayPaper + n, nullptr)), capacity);
    AppendPair(context, text, kTrayMediaLabel, static_cast<unsigned>(ItemGetUiValue(context, kTrayMedia + n, nullptr)), capacity);
    AppendPair(context, text, kTrayLockLabel, ItemGetUiValue(context, kTrayLock + n, nullptr) ? kStringOn : kStringOff,
               capacity);
  }
}

}  // namespace

std::u16string SummaryBuildText(DriverContext* context, const SummaryRow* rows, int count, int capacity) {
  std::u16string text;
  Filters filters{context};
  std::u16string buffer(static_cast<std::size_t>(capacity), u'\0');
  for (int i = 0; i < count; ++i) {
    const SummaryRow& row = rows[i];
    bool emptied = false;
    if (!filters.Before(row, &emptied)) {
      if (emptied) Append(text, u"\r\n", capacity);
      continue;
    }
    if (row.label == kFunctionBlock || row.label == kTrayBlock) {
      AppendLine(context, text, row.label, capacity);
      if (row.label == kFunctionBlock) AppendFunctions(context, text, capacity);
      else AppendTrays(context, text, capacity);
      continue;
    }
    const bool paper_family = row.label == kPaperFamilyA || row.label == kPaperFamilyLetter;
    if (!paper_family && !filters.After(row)) continue;
    const int room = capacity - static_cast<int>(text.size());
    if (room <= 1) break;
    buffer[0] = 0;
    const unsigned label = paper_family ? (ItemUsesLetterSizes(context) ? kPaperFamilyLetter : kPaperFamilyA) : row.label;
    ResLoadString(context, label, buffer.data(), room);
    Append(text, buffer.c_str(), capacity);
    const std::int32_t flag = row.flag_item ? ItemGetUiValueBySymbol(context, SymbolOf(context, row.flag_item), nullptr) : 1;
    const int value_symbol = flag == 1 && row.value_item ? SymbolOf(context, row.value_item)
                             : row.flag_item          ? SymbolOf(context, row.flag_item)
                                                      : 0;
    if (value_symbol) {
      buffer[0] = 0;
      ItemGetValueText(context, value_symbol, buffer.data(), capacity - static_cast<int>(text.size()));
      Append(text, buffer.c_str(), capacity);
    }
    if (i + 1 < count) {
      Append(text, u"\r\n", capacity);
      if (capacity - static_cast<int>(text.size()) < kRoomForMore) {
        Append(text, kOverflow, capacity);
        break;
      }
    }
  }
  return text;
}

void BuildSettingsSummary(DriverContext* context, UiPage* page, UiControl* control) {
  if (!context || !page || !control || !control->window) return;
  int count = 0;
  const SummaryRow* rows = SummaryStatusRows(&count);
  std::u16string text = SummaryBuildText(context, rows, count, kLongText);
  if (GetWindowLongW(control->window, GWL_STYLE) & ES_MULTILINE) {
    for (std::size_t at = text.find(u"\\n"); at != std::u16string::npos; at = text.find(u"\\n", at + 2)) {
      text[at] = u'\r';
      text[at + 1] = u'\n';
    }
  }
  std::u16string shown(kLongText, u'\0');
  GetWindowTextW(control->window, shown.data(), kLongText);
  if (text != shown.c_str()) SetWindowTextW(control->window, text.c_str());
}

// The status line under the summary says where the printer options it lists come from: what the
// printer reported when it was last asked, or, when it never answered or its last answer failed,
// what was set by hand. It trusts the store the sheet's check on opening trusts.
void ShowOptionsSource(DriverContext* context, UiControl* line) {
  if (!context || !line || !line->window) return;
  char16_t text[128] = {};
  ResLoadString(context, BidiIsStateCurrent(context) ? kOptionsRead : kOptionsNotRead, text, 128);
  SetWindowTextW(line->window, text);
}

INT_PTR SummaryControlHook(DriverContext* context, int page_id, int control_id, UINT message, WPARAM, LPARAM, void*) {
  if (page_id != kStatusPage || message != WM_PAINT) return 0;
  UiPage* page = PageFind(context, page_id);
  if (control_id == kStatusLine) {
    ShowOptionsSource(context, page ? ControlFindOnPage(page, control_id) : nullptr);
    return 0;
  }
  if (control_id != kSummaryEdit) return 0;
  BuildSettingsSummary(context, page, page ? ControlFindOnPage(page, control_id) : nullptr);
  // The framework's own refresh of the edit goes on.
  return 0;
}

}  // namespace zema::ui
