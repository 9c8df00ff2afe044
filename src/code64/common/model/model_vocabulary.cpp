#include "model/model_vocabulary.h"

#include <cstring>
#include <string>

#include "context/driver_context.h"
#include "items/control_lookup.h"
#include "tables/model_tables.h"

namespace zema {
namespace {

// The tables compare NUL-terminated names. A name is a word of one statement, nearly always a
// few dozen bytes: it is terminated in place on the stack, and only a longer one is copied to
// the heap, so a compile does not allocate for each of the thousands of names it looks up.
class Terminated {
 public:
  explicit Terminated(std::string_view name) {
    if (name.size() < sizeof(small_)) {
      std::memcpy(small_, name.data(), name.size());
      small_[name.size()] = '\0';
      text_ = small_;
    } else {
      large_.assign(name);
      text_ = large_.c_str();
    }
  }
  Terminated(const Terminated&) = delete;
  Terminated& operator=(const Terminated&) = delete;
  const char* c_str() const { return text_; }

 private:
  char small_[128];
  std::string large_;
  const char* text_;
};

}  // namespace

std::optional<ModelSymbolRef> ModelLookupSymbol(std::string_view name) {
  const ModelSymbol* row = ModelFindSymbolByName(Terminated(name).c_str());
  if (row == nullptr) return std::nullopt;
  return ModelSymbolRef{static_cast<uint16_t>(row->item), row->number};
}

std::optional<uint16_t> ModelLookupOption(std::string_view name) {
  const ModelOption* row = ModelFindOptionByName(Terminated(name).c_str());
  if (row == nullptr) return std::nullopt;
  return static_cast<uint16_t>(row->value & 0xFFFF);
}

std::optional<uint16_t> ModelLookupMessage(std::string_view name) {
  const ModelMessage* row = ModelFindMessageByName(nullptr, Terminated(name).c_str());
  if (row == nullptr) return std::nullopt;
  return row->number;
}

std::optional<uint16_t> ModelLookupPage(std::string_view name) {
  const UiPage* page = PageFindByName(nullptr, Terminated(name).c_str());
  if (page == nullptr) return std::nullopt;
  return page->page_id;
}

std::optional<uint16_t> ModelLookupControl(std::string_view name) {
  // The control bound to the named symbol, searched in every page of the template in order.
  const UiControl* control = ControlFindBySymbolName(nullptr, nullptr, Terminated(name).c_str());
  if (control == nullptr) return std::nullopt;
  return control->control_id;
}

void ModelVocabularyMemo::Name::AskSymbol() {
  auto symbol = ModelLookupSymbol(name_);
  answers_.symbol = symbol ? int64_t{symbol->item_id} << 16 | symbol->symbol : kNone;
}

void ModelVocabularyMemo::Name::Ask(int64_t& answer, std::optional<uint16_t> (*lookup)(std::string_view)) {
  auto found = lookup(name_);
  answer = found ? int64_t{*found} : kNone;
}

}  // namespace zema
