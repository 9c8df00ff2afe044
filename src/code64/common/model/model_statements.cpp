/*
 * Routes each statement to its handler. While a block is open its name is tried first: a keyword
 * equal to it is an option line, and Default followed by the name is a default line. Other
 * keywords go through the keyword table, and an unknown one is rejected. The remaining functions
 * read pieces of a statement: names through tables that end with a null row, the type words of a
 * block, and the opening of an IDList.
 */
#include "model/model_statements.h"

#include <cstring>
#include <string_view>

#include "model/model_values.h"
#include "model/model_vocabulary.h"

namespace zema {
namespace {

// Keywords carry their length, so the dispatch of each statement compares lengths first.
struct KeywordRow {
  std::string_view keyword;
  StatementHandler handler;
};

constexpr KeywordRow kKeywords[] = {
    {"FileVersion", ModelFileVersionStatement},
    {"OpenUI", ModelOpenUi},
    {"CloseUI", ModelCloseUi},
    {"NumericValue", ModelNumericValue},
    {"StringValue", ModelStringValue},
    {"PageValue", ModelPageValue},
    {"PageMMValue", ModelPageMmValue},
    {"SlotPaper", ModelSlotPaper},
    {"OptionCommand", ModelOptionCommand},
    {"CommandGroup", ModelCommandGroup},
    {"DeviceFonts", ModelDeviceFonts},
    {"FontCartridge", ModelFontCartridge},
    {"TTFS", ModelTtfs},
    {"CommandString", ModelCommandStringStatement},
    {"Judge", ModelJudgeStatement},
    {"Item", ModelItemStatement},
    {"Action", ModelActionStatement},
    {"Transact", ModelTransactStatement},
    {"AlertAction", ModelAlertActionStatement},
    {"Alert", ModelAlertStatement},
    {"Exclusive", ModelExclusiveStatement},
    {"UIResDLLName", ModelUiResDllName},
    {"ExcDepDLLName", ModelExcDepDllName},
};

// The null row makes an unknown or empty type word count as PickOne.
constexpr ModelNameValue kUiTypes[] = {
    {"PickOne", kUiPickOne},   {"PickMany", kUiPickMany}, {"Boolean", kUiBoolean},
    {"Numeric", kUiNumeric},   {"String", kUiString},     {"PickPage", kUiPickPage},
    {"PickSlot", kUiPickSlot}, {"FontTbl", kUiFontTbl},   {"Identity", kUiIdentity},
    {"TypeUnknown", kUiTypeUnknown}, {nullptr, kUiPickOne},
};

// The run of `text` from `i` up to a blank, a vertical bar or the end.
std::string_view TypeWord(std::string_view text, size_t& i) {
  size_t start = i;
  while (i < text.size() && !ModelIsBlank(static_cast<unsigned char>(text[i])) && text[i] != '|') ++i;
  return text.substr(start, i - start);
}

void SkipBlanks(std::string_view text, size_t& i) {
  while (i < text.size() && ModelIsBlank(static_cast<unsigned char>(text[i]))) ++i;
}

}  // namespace

int32_t ModelLookupName(const ModelNameValue* table, std::string_view name) {
  for (; table->name != nullptr; ++table) {
    if (name == table->name) return table->value;
  }
  return table->value;
}

// "PickOne | PickPage" gives both values or'ed together; whatever stands between the first word
// and the bar is skipped. Identity takes no second type: it is returned alone, and a symbol after
// a star goes into node.variant, which stays unchanged when the symbol is unknown.
uint16_t ModelParseUiType(std::string_view value, ModelNode& node) {
  size_t i = 0;
  auto type = static_cast<uint16_t>(ModelLookupName(kUiTypes, TypeWord(value, i)));
  if (type == kUiIdentity) {
    SkipBlanks(value, i);
    if (i < value.size() && value[i] == '*') {
      ++i;
      size_t start = i;
      while (i < value.size() && !ModelIsBlank(static_cast<unsigned char>(value[i]))) ++i;
      if (auto symbol = ModelLookupSymbol(value.substr(start, i - start))) node.variant = symbol->symbol;
    }
    return kUiIdentity;
  }
  while (i < value.size() && value[i] != '|') ++i;
  if (i == value.size()) return type;
  ++i;
  SkipBlanks(value, i);
  return static_cast<uint16_t>(type | ModelLookupName(kUiTypes, TypeWord(value, i)));
}

bool ModelOpenIdList(TokenBuffer& buffer) {
  unsigned char stop = 0;
  const char* word = ModelNextToken(buffer, &stop);
  if (word == nullptr || std::strcmp(word, "IDList") != 0) return false;
  // The word ended right at the brace, so pos is not moved here. Otherwise blanks and line ends
  // may stand between the two, and the brace is stepped over below.
  if (stop == '{') return true;
  if (!ModelIsBlank(stop) && !ModelIsNewline(stop)) return false;
  ModelSkipSpace(buffer);
  if (buffer.peek() != '{') return false;
  ++buffer.pos;
  return true;
}

int ModelDispatchStatement(ModelParseState& state, ModelStatement& statement) {
  std::string_view keyword = statement.keyword.view();
  if (state.open_name) {
    const std::string& open = *state.open_name;
    if (keyword == open) return ModelOptionLine(state, statement);
    // 7 is the length of Default: with Duplex open, DefaultDuplex has 6 + 7 = 13 bytes. The length
    // test comes first, so substr(7) cannot start past the end of a short keyword.
    if (keyword.size() == open.size() + 7 && keyword.substr(0, 7) == "Default" && keyword.substr(7) == open) {
      return ModelDefaultLine(state, statement);
    }
  }
  for (const auto& row : kKeywords) {
    if (keyword == row.keyword) return row.handler(state, statement);
  }
  return kRejected;
}

}  // namespace zema
