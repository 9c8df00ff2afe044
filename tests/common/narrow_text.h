// The system's text (UTF-16) as the tests print and compare it: ASCII as it stands, anything
// else as '?'. It reads up to the text's end and no further: a name shorter than some fixed
// count is never read past.
#pragma once

#include <string>
#include <string_view>

namespace zema::testing {

inline std::string NarrowText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

}  // namespace zema::testing
