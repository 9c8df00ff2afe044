/*
 * Converts narrow item text to UTF-16 and back through the ANSI code page, cutting what does not
 * fit instead of failing.
 */
#include "items/text_codec.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "internal/codepage.h"

namespace zema {

int SysAnsiToWide(const char* text, int length, char16_t* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  out[0] = u'\0';
  if (!text || length <= 0) return 0;
  // The bounded scan lets a field filled to its last byte, with no zero, be read without running
  // past it.
  const std::size_t bytes = ::strnlen(text, static_cast<std::size_t>(length));
  const std::u16string wide = winsim::internal::AnsiToWide(std::string_view(text, bytes));
  const int count = static_cast<int>(std::min<std::size_t>(wide.size(), static_cast<std::size_t>(capacity - 1)));
  std::copy_n(wide.data(), count, out);
  out[count] = u'\0';
  return count;
}

int SysWideToAnsi(const char16_t* text, char* out, int capacity) {
  // Null text leaves the output untouched here, whereas the other direction empties it first.
  if (!out || capacity <= 0 || !text) return 0;
  const std::string narrow = winsim::internal::WideToAnsi(std::u16string_view(text));
  const int count = static_cast<int>(std::min<std::size_t>(narrow.size(), static_cast<std::size_t>(capacity)));
  std::memcpy(out, narrow.data(), static_cast<std::size_t>(count));
  if (count < capacity) out[count] = '\0';
  return count;
}

}  // namespace zema
