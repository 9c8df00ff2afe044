// Rule sections: Judge conditions, the numbered Item, Action, Transact, Alert and AlertAction
// sections, and the Exclusive rows that tie items to them.
#include "model/model_condition.h"
#include "model/model_statements.h"
#include "model/model_values.h"
#include "model/model_vocabulary.h"

namespace zema {
namespace {

// Each table ends with a null name whose value answers for an unknown name, here -1.
// ModelLookupName has no other stop, so that row must stay last.
constexpr ModelNameValue kAlertIcons[] = {{"MB_ICONEXCLAMATION", 0x30}, {"MB_ICONINFORMATION", 0x40},
                                          {"MB_ICONQUESTION", 0x20},    {"MB_ICONSTOP", 0x10},
                                          {nullptr, -1}};
constexpr ModelNameValue kAlertButtons[] = {{"MB_OK", 0},          {"MB_OKCANCEL", 1}, {"MB_ABORTRETRYIGNORE", 2},
                                            {"MB_YESNOCANCEL", 3}, {"MB_YESNO", 4},    {"MB_RETRYCANCEL", 5},
                                            {nullptr, -1}};
constexpr ModelNameValue kAlertTimings[] = {
    {"AlertAtOnce", 0}, {"AlertProperty", 1}, {"AlertOkApply", 2}, {"AlertDialog", 3}, {nullptr, -1}};

// Section words in the order they are tried, so that AlertAction is not taken for Alert.
struct SectionWord {
  const char* word;
  // Goes into the upper 16 bits of a section reference. 0 and 7 must stay free:
  // ModelParseSectionRef uses 0 for NULL and 7 for a word that starts with none of these.
  uint32_t kind;
  RuleListKind list;
};
constexpr SectionWord kSectionWords[] = {
    {"Judge", 1, kListJudge},         {"Item", 2, kListItem},   {"Action", 3, kListAction},
    {"Transact", 4, kListTransact},   {"AlertAction", 6, kListAlertAction}, {"Alert", 5, kListAlert},
};

uint32_t KindOfList(RuleListKind list) {
  for (const auto& w : kSectionWords) {
    if (w.list == list) return w.kind;
  }
  return 7;
}

// Reads the body of a section or Exclusive statement: every token that is no brace fills the
// next of `columns` columns of the current row; the statement is complete when its first brace
// closes. False when the value ends first.
template <class Column>
bool ReadRows(TokenBuffer& buffer, int columns, Column&& column) {
  // Braces only move the depth and never end a row: rows are cut by counting tokens alone. With
  // two columns, the tokens a b c d give two rows whether or not inner braces group them, and one
  // missing token shifts every column after it.
  int depth = 0;
  int next = 0;
  size_t rows = 0;
  for (;;) {
    std::string_view token;
    int type = ModelScanExprToken(buffer, token);
    if (type == kExprOther && token.empty()) return false;
    if (type == kExprBracket && token == "{") {
      ++depth;
    } else if (type == kExprBracket && token == "}") {
      // A closing brace before the first opening one is ignored, as the depth must be above 0 to
      // count. A last row with too few tokens is still accepted and keeps its remaining columns as
      // they were created.
      if (depth > 0 && --depth == 0) return true;
    } else {
      // A row is counted when its first token arrives, before column() runs, so one statement can
      // hand over kMaxListEntries rows but not start another.
      if (next == 0 && ++rows > kMaxListEntries) return false;
      column(next, token);
      next = (next + 1) % columns;
    }
  }
}

// The number and optional name of a section statement ("12" or "12=Name"); 0 rejects it.
uint32_t SectionNumber(ModelParseState& state, ModelStatement& statement, RuleListKind list) {
  std::string_view option = statement.option.view();
  auto number = static_cast<uint32_t>(ModelParseSignedNumber(option));
  if (number == 0) return 0;
  if (auto eq = option.find('='); eq != std::string_view::npos) state.AddSectionName(option.substr(eq + 1), number, list);
  return number;
}

// Shared by the five numbered row lists. ReadRows cuts the tokens, column 0 opens a row and fill
// stores each token in it. The new section is the last of its list while it is read, and fill must
// not add to that list: growth would leave the section reference dangling.
template <typename Row, typename Fill>
int ReadSection(ModelParseState& state, ModelStatement& statement, RuleListKind list, std::vector<RuleSection<Row>>& sections,
                int columns, Fill fill) {
  uint32_t number = SectionNumber(state, statement, list);
  if (number == 0) return kRejected;
  // The section is read in its place; an incomplete one is taken back out.
  RuleSection<Row>& section = sections.emplace_back();
  section.number = number;
  // Most sections hold a row or a few: one allocation holds them.
  section.rows.reserve(4);
  bool complete = ReadRows(statement.value, columns, [&](int col, std::string_view token) {
    if (col == 0) section.rows.emplace_back();
    fill(section.rows.back(), col, token);
  });
  if (!complete) {
    sections.pop_back();
    return kRejected;
  }
  return kAccepted;
}

uint16_t OptionOrZero(ModelParseState& state, std::string_view name) { return state.vocabulary.Option(name).value_or(0); }

}  // namespace

int32_t ModelNodeDefaultValue(const ModelNode& node) {
  const ModelNodeValues& values = *node.values;
  // ui_type can hold a second type or'ed in by ModelParseUiType, so the switch looks at the masked
  // type.
  switch (ModelMaskedType(node.ui_type)) {
    case kUiPickOne:
    case kUiPickPage:
    case kUiPickSlot:
    case kUiFontTbl:
      // default_index is a position in the option list, not an id: index 1 over the ids 5 and 9
      // gives 9. The bound check also covers an empty list.
      return node.default_index < values.options.size() ? values.options[node.default_index].option_id : 0;
    case kUiBoolean:
      return values.boolean ? static_cast<int32_t>(values.boolean->default_value) : 0;
    case kUiNumeric:
      return values.numeric ? values.numeric->default_value : 0;
    case kUiString:
      return values.string ? values.string->default_value : 0;
    default:
      return 0;
  }
}

// Packs a reference with the kind in the upper and the number in the lower 16 bits: kind 1 with
// number 12 becomes 0x1000C. The mask keeps a large number from spilling into the kind.
uint32_t ModelParseSectionRef(std::string_view word) {
  if (word == "NULL") return 0;
  for (const auto& w : kSectionWords) {
    // Only the start of the word is compared, so a declared name that begins with a section word,
    // such as ItemColor, counts as kind 2 and is not looked up by name. substr clamps on a shorter
    // word, which then cannot match.
    if (word.substr(0, std::char_traits<char>::length(w.word)) == w.word) {
      return (w.kind << 16) | (static_cast<uint32_t>(ModelParseSignedNumber(word)) & 0xFFFF);
    }
  }
  return 7u << 16;
}

uint16_t ModelResolveSectionRef(const ModelParseState& state, std::string_view word, RuleListKind list) {
  uint32_t ref = ModelParseSectionRef(word);
  uint32_t kind = ref >> 16;
  // The kind has to fit the list the column expects. In a Judge column, an Action word gives kind
  // 3 instead of 1 and falls through to 0, the same answer as for NULL.
  if (kind == KindOfList(list)) return static_cast<uint16_t>(ref & 0xFFFF);
  if (kind == 7) return state.LookupSectionName(word, list);
  return 0;
}

int32_t ModelLookupAlertIcon(std::string_view name) { return ModelLookupName(kAlertIcons, name); }
int32_t ModelLookupAlertButtons(std::string_view name) { return ModelLookupName(kAlertButtons, name); }
int32_t ModelLookupAlertTiming(std::string_view name) { return ModelLookupName(kAlertTimings, name); }

int ModelJudgeStatement(ModelParseState& state, ModelStatement& statement) {
  uint32_t number = SectionNumber(state, statement, kListJudge);
  if (number == 0) return kRejected;
  auto program = ModelCompileCondition(state, statement.value);
  if (!program || !ModelCheckProgram(*program)) return kRejected;
  // The limit is on the sum over the judges, and reaching it exactly is allowed. The test comes
  // before AddJudge, so a judge that would pass it is not stored. A bad condition loses just this
  // statement; passing the limit fails the parse.
  if (state.judge_records + program->size() > kMaxJudgeRecordsTotal) return kReadTooLarge;
  state.AddJudge({number, std::move(*program)});
  return kAccepted;
}

int ModelItemStatement(ModelParseState& state, ModelStatement& statement) {
  // Column 0 names the option, the other three name judges. An unknown option is stored as 0 and
  // the row is kept.
  return ReadSection(state, statement, kListItem, state.items, 4, [&](ItemRuleRow& row, int col, std::string_view t) {
    if (col == 0) row.option_id = OptionOrZero(state, t);
    if (col == 1) row.hidden_judge = ModelResolveSectionRef(state, t, kListJudge);
    if (col == 2) row.disabled_judge = ModelResolveSectionRef(state, t, kListJudge);
    if (col == 3) row.lock_judge = ModelResolveSectionRef(state, t, kListJudge);
  });
}

int ModelActionStatement(ModelParseState& state, ModelStatement& statement) {
  return ReadSection(state, statement, kListAction, state.actions, 2, [&](ActionRow& row, int col, std::string_view t) {
    if (col == 0) {
      // A word known both as a page and as a symbol is taken as a page. If it is neither, the row
      // keeps the target it was created with.
      auto known = state.vocabulary.Of(t);
      if (auto page = known.Page()) {
        row.target = *page;
        row.target_is_page = 1;
      } else if (auto symbol = known.Symbol()) {
        row.target = symbol->item_id;
      }
    } else if (SysIsAllDigits(t)) {
      row.value = ModelParseInt(std::string(t).c_str());
    } else if (t == "Default") {
      // The target's default as declared so far; its block must be closed already.
      const ModelNode* node = row.target_is_page ? nullptr : state.NodeByItem(row.target);
      // Column 0 has already set target and target_is_page for this row. A page target is not
      // looked up and gets 0, as does an item without a node.
      row.value = node ? ModelNodeDefaultValue(*node) : 0;
    } else {
      row.value = OptionOrZero(state, t);
    }
  });
}

int ModelTransactStatement(ModelParseState& state, ModelStatement& statement) {
  return ReadSection(state, statement, kListTransact, state.transacts, 2, [&](TransactRow& row, int col, std::string_view t) {
    if (col == 0) row.judge = ModelResolveSectionRef(state, t, kListJudge);
    if (col == 1) row.action = ModelResolveSectionRef(state, t, kListAction);
  });
}

int ModelAlertStatement(ModelParseState& state, ModelStatement& statement) {
  return ReadSection(state, statement, kListAlert, state.alerts, 6, [&](AlertRow& row, int col, std::string_view t) {
    switch (col) {
      case 0: row.judge = ModelResolveSectionRef(state, t, kListJudge); break;
      case 1: row.message_id = ModelLookupMessage(t).value_or(0); break;
      case 2: row.icon = static_cast<int16_t>(ModelLookupAlertIcon(t)); break;
      case 3: row.buttons = static_cast<int16_t>(ModelLookupAlertButtons(t)); break;
      case 4: row.timing = static_cast<int16_t>(ModelLookupAlertTiming(t)); break;
      default: row.alert_action = ModelResolveSectionRef(state, t, kListAlertAction); break;
    }
  });
}

int ModelAlertActionStatement(ModelParseState& state, ModelStatement& statement) {
  return ReadSection(state, statement, kListAlertAction, state.alert_actions, 4,
                     [&](AlertActionRow& row, int col, std::string_view t) {
                       switch (col) {
                         case 0: {
                           auto symbol = state.vocabulary.Symbol(t);
                           // Unlike the target of an Action row, the button is kept as the symbol
                           // number, not as an item id.
                           row.button_id = symbol ? symbol->symbol : 0;
                           break;
                         }
                         case 1: row.transact = ModelResolveSectionRef(state, t, kListTransact); break;
                         case 2: row.page_id = state.vocabulary.Page(t).value_or(0); break;
                         default: row.control_id = ModelLookupControl(t).value_or(0); break;
                       }
                     });
}

int ModelExclusiveStatement(ModelParseState& state, ModelStatement& statement) {
  // The rows are read in their place; those of an incomplete statement are taken back out.
  std::vector<ExclusiveRule>& rows = state.rules;
  // Exclusive statements have no section number and all add to the one list, so a failed statement
  // must remove just the rows past this mark.
  const size_t before = rows.size();
  bool complete = ReadRows(statement.value, 8, [&](int col, std::string_view t) {
    if (col == 0) rows.emplace_back();
    ExclusiveRule& rule = rows.back();
    switch (col) {
      case 0: {
        auto symbol = state.vocabulary.Symbol(t);
        rule.symbol = symbol ? symbol->symbol : 0;
        break;
      }
      case 1: rule.hidden_judge = ModelResolveSectionRef(state, t, kListJudge); break;
      case 2: rule.disabled_judge = ModelResolveSectionRef(state, t, kListJudge); break;
      case 3: rule.item_section = ModelResolveSectionRef(state, t, kListItem); break;
      case 4: rule.alert_section = ModelResolveSectionRef(state, t, kListAlert); break;
      case 5: rule.transact_section = ModelResolveSectionRef(state, t, kListTransact); break;
      case 6: rule.second_transact_section = ModelResolveSectionRef(state, t, kListTransact); break;
      // The lock judge comes last here, in column 7; in an Item row it is column 3.
      default: rule.lock_judge = ModelResolveSectionRef(state, t, kListJudge); break;
    }
  });
  if (!complete) {
    rows.resize(before);
    return kRejected;
  }
  return kAccepted;
}

}  // namespace zema
