// The driver context: the per-call state of one printer, a deep copy of the compiled-in template
// context. The template itself is a complete context image in read-only data.
#pragma once

#include <cstdint>

#include "context/model_tables.h"
#include "items/model_item.h"
#include "winsim/types.h"

namespace zema {

struct ModelRecord;
struct ModelImage;

// The fields of the work record that the settings core's item accessors use. The driver-context
// work adds the rest of the record (callbacks, printer name, caller devmodes, evaluator stack).
struct UiWork {
  std::uint32_t changed;             // set by every item write through the accessors
  std::uint32_t change_mask;         // change categories raised since the last clear
  std::uint32_t change_mask_undo[3];  // the mask kept with each devmode undo level
  std::uint8_t* saved_devmode;         // the settings as they were when the context was made
  std::uint8_t* lock_default_devmode;  // the administrator's default settings
  char16_t text_buffer[1026];          // resource texts loaded for string items
};

// Fifteen slots, in this order.
struct DriverContext {
  HANDLE printer;
  HANDLE printer2;
  std::int16_t current_page;
  ItemTable* items;
  PageTable* pages;
  const SymbolTable* symbols;
  const OptionTable* options1;
  const OptionTable* options2;
  const MessageTable* messages;
  ModelRecord* record;
  std::uint8_t* working_devmode;
  const ModelImage* image;
  UiWork* work;
  HMODULE language_library;
  HMODULE common_library;
};

// The compiled-in template context.
const DriverContext* ModelGetTemplate();

}  // namespace zema
