#include "model/model_condition.h"

#include <array>
#include <cstring>
#include <string_view>

#include "model/model_values.h"
#include "model/model_vocabulary.h"

namespace zema {
namespace {

constexpr int kMaxGroupDepth = 64;

// The bytes operators are made of, one table read: the scan tests every byte of an operator and
// the byte after it.
constexpr std::array<bool, 256> MakeOperatorBytes() {
  std::array<bool, 256> table{};
  for (unsigned char c : std::string_view("=!&|><")) table[c] = true;
  return table;
}
constexpr std::array<bool, 256> kOperatorBytes = MakeOperatorBytes();

bool IsOperatorByte(unsigned char c) { return kOperatorBytes[c]; }

enum class GroupEnd { kParen, kEnd, kFailed };

class ConditionCompiler {
 public:
  ConditionCompiler(const ModelParseState& state, TokenBuffer& buffer) : state_(state), buffer_(buffer) {}

  // Compiles up to the end of a group (closing parenthesis) or of the condition (End written).
  // The group's records are those of `out` from `base` on; its limit counts only them.
  GroupEnd Group(RuleProgram& out, size_t base, int depth) {
    uint16_t pending = 0;
    auto flush = [&] {
      if (pending != 0) out.push_back({kProgramOperator, pending});
      pending = 0;
    };
    for (;;) {
      if (out.size() - base > kMaxProgramRecords) return GroupEnd::kFailed;
      std::string_view token;
      int type = ModelScanExprToken(buffer_, token);
      if (type == kExprIdentifier) {
        if (!Operand(token, out, base)) return GroupEnd::kFailed;
        flush();
      } else if (type == kExprNumber) {
        out.push_back({kProgramConstant, static_cast<uint16_t>(ModelParseInt(std::string(token).c_str()))});
        flush();
      } else if (type == kExprOperator) {
        flush();
        pending = ModelLookupOperator(token);
      } else if (type == kExprBracket && token == "(") {
        // A parenthesised group lands right after what came before it, in one program.
        if (depth >= kMaxGroupDepth) return GroupEnd::kFailed;
        if (Group(out, out.size(), depth + 1) != GroupEnd::kParen) return GroupEnd::kFailed;
        flush();
      } else if (type == kExprBracket && token == ")") {
        flush();
        return GroupEnd::kParen;
      } else {
        out.push_back({kProgramOperator, kOpEnd});
        return GroupEnd::kEnd;
      }
    }
  }

 private:
  // An item pushes its value, a named constant its option id, and a Judge's name its program.
  bool Operand(std::string_view name, RuleProgram& out, size_t base) {
    auto known = state_.vocabulary.Of(name);
    if (auto symbol = known.Symbol()) {
      out.push_back({kProgramItem, symbol->item_id});
    } else if (auto option = known.Option()) {
      out.push_back({kProgramConstant, *option});
    } else if (const JudgeRecord* judge = state_.JudgeByName(name)) {
      const RuleProgram& inlined = judge->program;
      if (inlined.empty() || out.size() - base + inlined.size() > kMaxProgramRecords) return false;
      out.insert(out.end(), inlined.begin(), inlined.end() - 1);
    } else {
      return false;
    }
    return true;
  }

  const ModelParseState& state_;
  TokenBuffer& buffer_;
};

}  // namespace

int ModelScanExprToken(TokenBuffer& buffer, std::string_view& token) {
  ModelSkipSpace(buffer);
  const char* start = buffer.here();
  // A local pointer walks the token; the buffer's NUL ends every run.
  const auto* at = reinterpret_cast<const unsigned char*>(start);
  const unsigned char* end = at;
  unsigned char c = *at;
  int type = kExprOther;
  if (c == 0) {
    token = {};
    return kExprOther;
  }
  if (ModelIsKeywordChar(c)) {
    while (ModelIsDigit(*end)) ++end;
    type = kExprNumber;
    if (end == at || ModelIsKeywordChar(*end)) {
      end = ModelKeywordRunEnd(end, reinterpret_cast<const unsigned char*>(buffer.end()));
      type = kExprIdentifier;
    }
  } else if (c == '(' || c == ')' || c == '{' || c == '}') {
    ++end;
    type = kExprBracket;
  } else if (IsOperatorByte(c)) {
    while (IsOperatorByte(*end)) ++end;
    type = kExprOperator;
  } else {
    ++end;
  }
  const auto length = static_cast<uint32_t>(end - at);
  buffer.pos += length;
  token = std::string_view(start, length);
  return type;
}

uint16_t ModelLookupOperator(std::string_view text) {
  static constexpr const char* kOperators[] = {"==", "!=", "&&", "||", "!", ">", "<", ">=", "<="};
  for (uint16_t i = 0; i < 9; ++i) {
    if (text == kOperators[i]) return static_cast<uint16_t>(i + 1);
  }
  return 0;
}

std::optional<RuleProgram> ModelCompileCondition(const ModelParseState& state, TokenBuffer& buffer) {
  RuleProgram program;
  // Room for a condition of a few terms, so that most programs are allocated once.
  program.reserve(16);
  if (ConditionCompiler(state, buffer).Group(program, 0, 0) == GroupEnd::kFailed) return std::nullopt;
  return program;
}

bool ModelCheckProgram(const RuleProgram& program) {
  ProgramShape shape;
  for (const ProgramRecord& record : program) {
    switch (shape.Next(record.kind, record.value)) {
      case ProgramShape::kMore: break;
      case ProgramShape::kEnd: return true;
      case ProgramShape::kBad: return false;
    }
  }
  return false;
}

}  // namespace zema
