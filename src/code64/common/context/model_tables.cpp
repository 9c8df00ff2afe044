/*
 * Looks up rows of the model's tables by number, name or index. Symbols and options come straight
 * from the template, while messages and pages come from the given context, with the template
 * standing in for a null one. Results point into the tables themselves, so a caller must not free
 * them, and a miss or an absent table gives null.
 */
#include "context/model_tables.h"

#include <cstring>

#include "context/driver_context.h"

namespace zema {
namespace {

// Only a null context falls back to the template; a context that lacks a table finds nothing in
// it.
const DriverContext& Resolve(const DriverContext* context) { return context ? *context : *ModelGetTemplate(); }

// A null name matches nothing, not even another null, so unnamed rows are passed over. Case
// counts.
bool SameName(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Every lookup is a scan in table order that answers the first match.
template <class Row, class Match>
Row* FirstRow(const ModelTable<Row>* table, Match match) {
  if (!table || !table->rows) return nullptr;
  for (int i = 0; i < table->count; ++i) {
    if (match(table->rows[i])) return &table->rows[i];
  }
  return nullptr;
}

}  // namespace

const ModelSymbol* ModelFindSymbol(int number) {
  return FirstRow(ModelGetTemplate()->symbols, [&](const ModelSymbol& s) { return s.number == number; });
}

const ModelSymbol* ModelFindSymbolByName(const char* name) {
  return FirstRow(ModelGetTemplate()->symbols, [&](const ModelSymbol& s) { return SameName(s.name, name); });
}

const ModelOption* ModelFindOption(int item, std::int32_t value) {
  auto match = [&](const ModelOption& o) { return o.item == item && o.value == value; };
  const DriverContext* t = ModelGetTemplate();
  // The whole of options1 is searched before options2, so a pair of item and value present in both
  // answers from options1.
  if (const ModelOption* found = FirstRow(t->options1, match)) return found;
  return FirstRow(t->options2, match);
}

const ModelOption* ModelFindOptionByName(const char* name) {
  auto match = [&](const ModelOption& o) { return SameName(o.name, name); };
  const DriverContext* t = ModelGetTemplate();
  if (const ModelOption* found = FirstRow(t->options1, match)) return found;
  return FirstRow(t->options2, match);
}

int ModelGetMessageCount(const DriverContext* context) {
  const MessageTable* table = Resolve(context).messages;
  return table ? table->count : 0;
}

const ModelMessage* ModelGetMessage(const DriverContext* context, int index) {
  const MessageTable* table = Resolve(context).messages;
  // Valid indexes run from 0 to count - 1: with 3 messages, index 2 is the last and 3 gives null.
  if (!table || index < 0 || index >= table->count) return nullptr;
  return &table->rows[index];
}

const ModelMessage* ModelFindMessage(const DriverContext* context, int number) {
  return FirstRow(Resolve(context).messages, [&](const ModelMessage& m) { return m.number == number; });
}

const ModelMessage* ModelFindMessageByName(const DriverContext* context, const char* name) {
  return FirstRow(Resolve(context).messages, [&](const ModelMessage& m) { return SameName(m.name, name); });
}

UiPage* PageFind(const DriverContext* context, int page_id) {
  return FirstRow(Resolve(context).pages, [&](const UiPage& p) { return p.page_id == page_id; });
}

UiPage* PageFindByName(const DriverContext* context, const char* name) {
  return FirstRow(Resolve(context).pages, [&](const UiPage& p) { return SameName(p.name, name); });
}

}  // namespace zema
