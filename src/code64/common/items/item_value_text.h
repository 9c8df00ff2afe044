// The display text of an item's current value: an option's resource string, a Boolean's
// on/off text, a number in the user's unit with the unit text, or the item's own text.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Option ids shown with another resource string; rows apply in order, one after the other.
struct ValueTextSubstitution {
  std::uint16_t option;
  std::uint16_t string_id;
};
const ValueTextSubstitution* ItemGetValueTextSubstitutions(int* count);
std::int32_t ItemSubstituteValueText(std::int32_t option);

// Writes the text of the item bound to `symbol` into `buffer` of `capacity` characters; writes
// nothing when the model has no node for the symbol.
void ItemGetValueText(DriverContext* context, int symbol, char16_t* buffer, int capacity);

}  // namespace zema
