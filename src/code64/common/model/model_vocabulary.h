// The names of the model-description text, resolved through the template's vocabulary tables
// (symbols, named constants, messages, pages and controls). Every lookup is an exact,
// case-sensitive comparison; the first matching row wins.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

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

}  // namespace zema
