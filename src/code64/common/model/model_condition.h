// Condition programs: the postfix programs that Judges compile to, their tokens and their
// validation.
#pragma once

#include <optional>
#include <string_view>

#include "model/model_reader.h"
#include "model/model_tree.h"

namespace zema {

enum ExprTokenType : int { kExprOther = 0, kExprIdentifier = 1, kExprNumber = 2, kExprOperator = 3, kExprBracket = 4 };

// Reads the next token of a condition or a rule-section body from the read position.
int ModelScanExprToken(TokenBuffer& buffer, std::string_view& token);

// 1-9 for == != && || ! > < >= <=, else 0.
uint16_t ModelLookupOperator(std::string_view text);

// Translates a condition left to right into postfix, without operator precedence: one
// operator waits for the operand after it. None when a name is unknown or a group is broken.
std::optional<RuleProgram> ModelCompileCondition(const ModelParseState& state, TokenBuffer& buffer);

// A valid program never holds more than 127 values and leaves exactly one at its End.
bool ModelCheckProgram(const RuleProgram& program);

// The same check a record at a time, for a reader that walks a program where it lies.
class ProgramShape {
 public:
  enum Step { kMore, kEnd, kBad };
  Step Next(uint16_t kind, uint16_t value) {
    if (kind == kProgramItem || kind == kProgramConstant) return ++values_ >= 128 ? kBad : kMore;
    if (kind != kProgramOperator) return kBad;
    if (value == kOpEnd) return values_ == 1 ? kEnd : kBad;
    if (value == kOpNot) return values_ < 1 ? kBad : kMore;
    if (value >= kOpEqual && value <= kOpLessEqual) return values_-- < 2 ? kBad : kMore;
    return kBad;
  }

 private:
  int values_ = 0;  // values on the stack
};

// A program may inline other Judges; past this many records it is refused.
constexpr size_t kMaxProgramRecords = 8192;
// All Judges of a model together hold at most this many records.
constexpr uint64_t kMaxJudgeRecordsTotal = 1u << 20;

}  // namespace zema
