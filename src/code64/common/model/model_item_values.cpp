// The value statements of the open item: numeric and string values, page values of papers,
// papers of slots, font-table pairs and the item's command texts.
#include "model/model_statements.h"
#include "model/model_values.h"
#include "model/model_vocabulary.h"

namespace zema {
namespace {

// The option of the open item named by the statement's second option.
ModelOptionRecord* NamedOption(ModelParseState& state, ModelStatement& statement) {
  ModelNode* node = ModelOpenItemNode(state);
  if (node == nullptr || statement.option2.empty()) return nullptr;
  auto id = state.vocabulary.Option(statement.option2.view());
  return id ? node->values->FindOption(*id) : nullptr;
}

// Numbers of a quoted list, read from just after its opening quote into `out` until the list
// (or the value) ends or `out` is full. Blanks or commas separate them.
size_t ReadQuotedNumbers(TokenBuffer& buffer, int32_t* out, size_t max) {
  size_t n = 0;
  while (n < max) {
    unsigned char stop = 0;
    uint32_t before = buffer.pos;
    int32_t number = ModelNextNumber(buffer, &stop);
    // Blanks before the closing quote hold no further number.
    if (buffer.pos != before && ModelIsDigit(static_cast<unsigned char>(buffer.data()[buffer.pos - 1]))) out[n++] = number;
    if (stop == 0 || stop == '"') break;
    ++buffer.pos;
  }
  return n;
}

// Moves past the next opening quote and reads the numbers after it.
size_t ReadNumbersAfterQuote(TokenBuffer& buffer, int32_t* out, size_t max) {
  if (!ModelSkipPast(buffer, '"')) return 0;
  return ReadQuotedNumbers(buffer, out, max);
}

}  // namespace

int ModelNumericValue(ModelParseState& state, ModelStatement& statement) {
  ModelNode* node = ModelOpenItemNode(state);
  if (node == nullptr) return kAccepted;
  NumericRecord& record = node->values->numeric.emplace();
  TokenBuffer& value = statement.value;
  ModelSkipSpace(value);
  if (value.peek() != '"') {
    // A lead number ahead of the quoted list.
    std::string_view lead = ModelReadWord(value);
    record.lead = static_cast<int16_t>(ModelParseInt(std::string(lead).c_str()));
    ModelSkipSpace(value);
    if (value.peek() != '"') return kAccepted;
  }
  int32_t numbers[8] = {};
  size_t count = ReadNumbersAfterQuote(value, numbers, 8);
  int16_t* shorts[] = {&record.first, nullptr, nullptr, nullptr, &record.fifth, &record.sixth, &record.seventh, &record.eighth};
  int32_t* longs[] = {nullptr, &record.default_value, &record.minimum, &record.maximum};
  for (size_t i = 0; i < count; ++i) {
    if (shorts[i] != nullptr) {
      *shorts[i] = static_cast<int16_t>(numbers[i]);
    } else {
      *longs[i] = numbers[i];
    }
  }
  return kAccepted;
}

int ModelStringValue(ModelParseState& state, ModelStatement& statement) {
  static constexpr ModelNameValue kKinds[] = {
      {"MultiByte", 1}, {"ASCII", 2}, {"Numeric", 4}, {"Capital", 8}, {"Small", 0x10}, {nullptr, 1}};
  static constexpr ModelNameValue kShow[] = {
      {"Password", 0x100}, {"ShowCapital", 0x200}, {"ShowSmall", 0x400}, {nullptr, 0}};
  ModelNode* node = ModelOpenItemNode(state);
  if (node == nullptr) return kAccepted;
  auto& record = node->values->string;
  if (!record) record.emplace();
  record->max_length = 0;
  record->kind = 0;
  record->show = 0;
  TokenBuffer& value = statement.value;
  unsigned char stop = 0;
  record->max_length = static_cast<int16_t>(ModelNextNumber(value, &stop));
  if (stop == 0) return kAccepted;
  const char* kind = ModelNextToken(value, &stop);
  if (kind == nullptr) return kAccepted;
  record->kind = static_cast<uint16_t>(ModelLookupName(kKinds, kind));
  // A bar written against the kind word ended that word and is not seen again.
  if (stop == '|' || stop == 0) return kAccepted;
  ModelSkipSpace(value);
  if (value.peek() != '|') return kAccepted;
  ++value.pos;
  if (const char* show = ModelNextToken(value)) record->show = static_cast<uint16_t>(ModelLookupName(kShow, show));
  return kAccepted;
}

int ModelPageValue(ModelParseState& state, ModelStatement& statement) {
  ModelOptionRecord* paper = NamedOption(state, statement);
  TokenBuffer& value = statement.value;
  if (paper == nullptr || value.empty()) return kAccepted;
  PageValueRecord record;
  std::string resolution(ModelReadWord(value));
  if (auto id = state.vocabulary.Option(resolution)) {
    record.resolution = *id;
  } else {
    record.resolution = static_cast<uint16_t>(ModelParseInt(resolution.c_str()));
    if (record.resolution == 0) return kAccepted;
  }
  auto orientation = state.vocabulary.Option(ModelReadWord(value));
  if (!orientation) return kAccepted;
  record.orientation = *orientation;
  ModelSkipSpace(value);
  if (value.peek() != '"') {
    // An item condition: the record holds only while that item has that value.
    auto item = state.vocabulary.Symbol(ModelReadWord(value));
    std::string_view word = ModelReadWord(value);
    if (!item || word.empty()) return kAccepted;
    record.cond_symbol = item->symbol;
    auto id = state.vocabulary.Option(word);
    record.cond_value = id ? *id : (word == "True" ? 1 : 0);
  }
  int32_t numbers[6] = {};
  ReadNumbersAfterQuote(value, numbers, 6);
  record.left = numbers[0];
  record.top = numbers[1];
  record.width = numbers[2];
  record.height = numbers[3];
  record.paper_width = numbers[4];
  record.paper_length = numbers[5];
  if (paper->page_values.size() < kMaxListEntries) paper->page_values.push_back(record);
  return kAccepted;
}

int ModelPageMmValue(ModelParseState& state, ModelStatement& statement) {
  ModelOptionRecord* paper = NamedOption(state, statement);
  if (paper == nullptr) return kAccepted;
  int32_t numbers[2] = {paper->mm_width, paper->mm_length};
  ReadNumbersAfterQuote(statement.value, numbers, 2);
  paper->mm_width = numbers[0];
  paper->mm_length = numbers[1];
  return kAccepted;
}

int ModelSlotPaper(ModelParseState& state, ModelStatement& statement) {
  ModelOptionRecord* slot = NamedOption(state, statement);
  TokenBuffer& value = statement.value;
  if (slot == nullptr || !ModelSkipPast(value, '{')) return kAccepted;
  std::vector<uint16_t> papers;
  for (;;) {
    ModelSkipSpace(value);
    if (value.peek() == '}' || value.peek() == 0) break;
    auto id = state.vocabulary.Option(ModelReadWord(value));
    // One paper that is no named constant, or a list longer than any tray holds, spoils the
    // statement.
    if (!id || papers.size() >= kMaxListEntries) return kAccepted;
    papers.push_back(*id);
  }
  if (!papers.empty()) slot->papers = std::move(papers);
  return kAccepted;
}

int ModelOptionCommand(ModelParseState& state, ModelStatement& statement) {
  ModelNode* node = state.open_name ? state.NodeBySymbolVariant(state.open_symbol, state.open_variant) : nullptr;
  TokenBuffer& value = statement.value;
  if (node == nullptr || !ModelSkipPast(value, '{')) return kAccepted;
  auto command = std::make_shared<NodeCommand>();
  unsigned char stop = 0;
  command->first = ModelTakeQuoted(value, &stop);
  if (stop != 0) command->second = ModelTakeQuoted(value);
  node->command = std::move(command);
  return kAccepted;
}

int ModelTtfs(ModelParseState& state, ModelStatement& statement) {
  ModelOptionRecord* font = NamedOption(state, statement);
  TokenBuffer& value = statement.value;
  if (font == nullptr || !ModelOpenIdList(value)) return kAccepted;
  std::vector<ModelText> firsts;
  std::vector<ModelText> seconds;
  while (firsts.size() < kMaxListEntries) {
    ModelSkipSpace(value);
    if (value.peek() != '{') break;
    ++value.pos;
    ModelText first = ModelTakeQuotedHere(value);
    ModelText second = first ? ModelTakeQuotedHere(value) : std::nullopt;
    if (!second) break;
    firsts.push_back(std::move(first));
    seconds.push_back(std::move(second));
    ModelSkipPast(value, '}');
  }
  font->first_texts = std::move(firsts);
  font->second_texts = std::move(seconds);
  return kAccepted;
}

}  // namespace zema
