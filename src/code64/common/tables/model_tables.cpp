// Lookups in the model-description vocabulary: the symbol, named-constant, message and page
// tables of the template context (or of a context that carries its own).
#include "tables/model_tables.h"

#include <cstring>

#include "context/driver_context.h"
#include "tables/template_tables.h"

namespace zema {
namespace {

const DriverContext& Resolve(const DriverContext* context) { return context ? *context : *ModelGetTemplate(); }

bool SameSymbol(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Vocabulary rows name themselves from the name pool; a page keeps its own pointer.
template <class Row>
const char* NameOf(const Row& row) {
  return row.name();
}
const char* NameOf(const UiPage& page) { return page.name; }

// Every lookup is a scan in table order that answers the first match.
template <class Row, class Match>
Row* FirstRow(const ModelTable<Row>* table, Match match) {
  if (!table || !table->rows) return nullptr;
  for (int i = 0; i < table->count; ++i) {
    if (match(table->rows[i])) return &table->rows[i];
  }
  return nullptr;
}

// The first row named `name` through the table's index; a table the index was not made for (a
// context's own copy of other length) is scanned.
template <class Row>
Row* FirstNamedRow(const ModelTable<Row>* table, const NameIndex& index, const char* name) {
  if (!table || !table->rows) return nullptr;
  if (table->count != index.rows) return FirstRow(table, [&](const Row& row) { return SameSymbol(NameOf(row), name); });
  const std::int32_t row = FindIndexedName(index, name, [&](std::int32_t n) { return NameOf(table->rows[n]); });
  return row < 0 ? nullptr : &table->rows[row];
}

}  // namespace

const ModelSymbol* ModelFindSymbol(int number) {
  return FirstRow(ModelGetTemplate()->symbols, [&](const ModelSymbol& s) { return s.number == number; });
}

const ModelSymbol* ModelFindSymbolByName(const char* name) {
  return FirstNamedRow(ModelGetTemplate()->symbols, tables::symbol_names, name);
}

const ModelOption* ModelFindOption(int item, std::int32_t value) {
  auto match = [&](const ModelOption& o) { return o.item == item && o.value == value; };
  const DriverContext* t = ModelGetTemplate();
  if (const ModelOption* found = FirstRow(t->options1, match)) return found;
  return FirstRow(t->options2, match);
}

const ModelOption* ModelFindOptionByName(const char* name) {
  const DriverContext* t = ModelGetTemplate();
  const OptionTable* first = t->options1;
  const OptionTable* second = t->options2;
  if (first && second && first->count + second->count == tables::option_names.rows) {
    auto row_at = [&](std::int32_t n) -> const ModelOption& {
      return n < first->count ? first->rows[n] : second->rows[n - first->count];
    };
    const std::int32_t row = FindIndexedName(tables::option_names, name, [&](std::int32_t n) { return row_at(n).name(); });
    return row < 0 ? nullptr : &row_at(row);
  }
  auto match = [&](const ModelOption& o) { return SameSymbol(o.name(), name); };
  if (const ModelOption* found = FirstRow(first, match)) return found;
  return FirstRow(second, match);
}

int ModelGetMessageCount(const DriverContext* context) {
  const MessageTable* table = Resolve(context).messages;
  return table ? table->count : 0;
}

const ModelMessage* ModelGetMessage(const DriverContext* context, int index) {
  const MessageTable* table = Resolve(context).messages;
  if (!table || index < 0 || index >= table->count) return nullptr;
  return &table->rows[index];
}

const ModelMessage* ModelFindMessage(const DriverContext* context, int number) {
  return FirstRow(Resolve(context).messages, [&](const ModelMessage& m) { return m.number == number; });
}

const ModelMessage* ModelFindMessageByName(const DriverContext* context, const char* name) {
  return FirstNamedRow(Resolve(context).messages, tables::message_names, name);
}

UiPage* PageFind(const DriverContext* context, int page_id) {
  return FirstRow(ContextPages(&Resolve(context)), [&](const UiPage& p) { return p.page_id == page_id; });
}

UiPage* PageFindByName(const DriverContext* context, const char* name) {
  return FirstNamedRow(ContextPages(&Resolve(context)), tables::page_names, name);
}

}  // namespace zema
