// The names of the model-description text, resolved through the template's vocabulary tables
// (symbols, named constants, messages, pages and controls). Every lookup is an exact,
// case-sensitive comparison; the first matching row wins.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/first_index.h"

namespace zema {

struct ModelSymbolRef {
  uint16_t item_id = 0;  // 0 when the symbol names no item
  uint16_t symbol = 0;
};

std::optional<ModelSymbolRef> ModelLookupSymbol(std::string_view name);
// The option id of a named constant: the low 16 bits of the value it stands for.
std::optional<uint16_t> ModelLookupOption(std::string_view name);
// The message symbol of a message name.
std::optional<uint16_t> ModelLookupMessage(std::string_view name);
std::optional<uint16_t> ModelLookupPage(std::string_view name);
// The control id of a control bound to the named symbol, searched in every page.
std::optional<uint16_t> ModelLookupControl(std::string_view name);

// The lookups of one parse, each name asked of each table once: a model names the same few
// hundred items and constants thousands of times. The answers are those of the lookups above.
class ModelVocabularyMemo {
  static constexpr int64_t kUnasked = -2, kNone = -1;
  struct Answers {
    int64_t symbol = kUnasked;
    int64_t option = kUnasked;
    int64_t page = kUnasked;
  };

 public:
  // What the tables answer for one name, each asked the first time its answer is wanted. A
  // name tried as one kind and then another is found in the memo once. Valid until the memo
  // meets another name.
  class Name {
   public:
    Name(Answers& answers, std::string_view name) : answers_(answers), name_(name) {}
    // A kept answer is read in line; only the first question of a name goes to its table.
    std::optional<ModelSymbolRef> Symbol() {
      if (answers_.symbol == kUnasked) AskSymbol();
      if (answers_.symbol == kNone) return std::nullopt;
      return ModelSymbolRef{static_cast<uint16_t>(answers_.symbol >> 16), static_cast<uint16_t>(answers_.symbol & 0xFFFF)};
    }
    std::optional<uint16_t> Option() { return Id(answers_.option, ModelLookupOption); }
    std::optional<uint16_t> Page() { return Id(answers_.page, ModelLookupPage); }

   private:
    void AskSymbol();
    // An id one of the lookups answers, kept in `answer`.
    std::optional<uint16_t> Id(int64_t& answer, std::optional<uint16_t> (*lookup)(std::string_view)) {
      if (answer == kUnasked) Ask(answer, lookup);
      if (answer == kNone) return std::nullopt;
      return static_cast<uint16_t>(answer);
    }
    void Ask(int64_t& answer, std::optional<uint16_t> (*lookup)(std::string_view));
    Answers& answers_;
    std::string_view name_;
  };

  Name Of(std::string_view name) { return Name(names_.Add(name, {}), name); }
  std::optional<ModelSymbolRef> Symbol(std::string_view name) { return Of(name).Symbol(); }
  std::optional<uint16_t> Option(std::string_view name) { return Of(name).Option(); }
  std::optional<uint16_t> Page(std::string_view name) { return Of(name).Page(); }

 private:
  FirstNameIndex<Answers> names_;
};

}  // namespace zema
