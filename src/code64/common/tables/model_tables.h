// The vocabulary of the model description: the symbol, named-constant and message tables and the
// page table of the template context. The model-description compiler and the preset reader turn
// every name of the model text into a number through these tables.
#pragma once

#include <cstdint>

#include "winsim/types.h"

namespace zema {

struct ModelItem;
struct DriverContext;

namespace tables {
// The names of the symbol, named-constant and message rows, each ended by a zero. A row holds
// its name's offset here rather than a pointer: thousands of pointers would each be fixed up,
// and their pages written, every time a driver library is loaded.
extern const char model_names[];
}  // namespace tables

// One symbol: an item, a dialog, a control, a list row, a message or a script hook.
struct ModelSymbol {
  std::int16_t item;      // 0 when the symbol names no item
  std::uint16_t number;   // 1 to 2060, each used once
  std::uint32_t name_at;  // offset of the name in tables::model_names
  const char* name() const { return tables::model_names + name_at; }
};

// One named constant: an option value of an item, or a label, picture or control id.
struct ModelOption {
  std::int16_t item;      // 0 for names of no item
  std::int16_t symbol;    // symbol number of that item
  std::int32_t value;
  std::uint32_t flag;     // 1 for the names of an item's options, 0 for plain numbers
  std::uint32_t name_at;  // offset of the name in tables::model_names
  std::int32_t second;    // the DEVMODE code of an option named by its label
  const char* name() const { return tables::model_names + name_at; }
};

struct ModelMessage {
  std::uint16_t number;   // message symbol, 411 to 465
  std::uint16_t string_id;
  std::uint32_t name_at;  // offset of the name in tables::model_names
  std::uint32_t reserved;
  const char* name() const { return tables::model_names + name_at; }
};

// One control of a page; the property-sheet framework owns its meaning and fills the lists.
struct UiControl {
  std::int16_t symbol;
  std::uint16_t control_id;
  std::uint16_t type;
  std::uint16_t alternate_id;
  std::uint16_t help_id;
  std::uint16_t hint_string;
  std::uint16_t disabled_string;
  std::int16_t linked_control;
  std::int16_t action;
  const void* node;
  ModelItem* item;
  void* saved_procedure;
  const void* params;
  std::uint32_t flags;
  std::uint16_t state;
  HWND window;
  std::uint32_t flags2;
  std::uint16_t lock_string;
  std::uint16_t lock_item;
};

// Bits 0-1 of a control's state say it is hidden, bits 2-3 that it is disabled (0 and 0: shown, enabled).
inline bool ControlIsHidden(const UiControl* control) { return (control->state & 3) != 0; }
inline bool ControlIsDisabled(const UiControl* control) { return ((control->state >> 2) & 3) != 0; }

// One page or sub-dialog of the property sheets.
struct UiPage {
  std::uint16_t page_id;  // dialog template id in the UI resource library
  std::int16_t symbol;
  std::uint16_t flags;
  const char* name;
  std::uint16_t help_id;
  UiControl* controls;
  std::int16_t control_count;
  HWND window;
  std::uint32_t modal;
  // 1 once OK confirmed this sub-dialog over the device sheet: what it shows are the device
  // sheet's settings, kept or dropped with the sheet's own OK.
  std::uint8_t device_confirmed = 0;
};

// Every table of the template is {count, first row}.
template <class Row>
struct ModelTable {
  std::int16_t count;
  Row* rows;
};

using PageTable = ModelTable<UiPage>;
using SymbolTable = ModelTable<const ModelSymbol>;
using OptionTable = ModelTable<const ModelOption>;
using MessageTable = ModelTable<const ModelMessage>;

// The template's symbol table, by number or by exact (case-sensitive) name; null when none.
const ModelSymbol* ModelFindSymbol(int number);
const ModelSymbol* ModelFindSymbolByName(const char* name);

// The template's two named-constant tables, first table 1, then table 2: by item id and value,
// or by exact name; null when none.
const ModelOption* ModelFindOption(int item, std::int32_t value);
const ModelOption* ModelFindOptionByName(const char* name);

// The message table of a context (null = the template).
int ModelGetMessageCount(const DriverContext* context);
const ModelMessage* ModelGetMessage(const DriverContext* context, int index);
const ModelMessage* ModelFindMessage(const DriverContext* context, int number);
const ModelMessage* ModelFindMessageByName(const DriverContext* context, const char* name);

// The page table of a context (null = the template): by page id or by symbolic name.
UiPage* PageFind(const DriverContext* context, int page_id);
UiPage* PageFindByName(const DriverContext* context, const char* name);

}  // namespace zema
