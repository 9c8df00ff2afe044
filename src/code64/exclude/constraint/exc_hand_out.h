// The buffer convention of the option-constraint API's queries.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "winsim/types.h"

namespace zema {

// Printer names are at most 259 characters; a longer one is refused instead of cut to another
// printer's name.
inline constexpr std::size_t kExcMaxPrinterName = MAX_PATH - 1;

// `needed` (when not null) receives the answer's length; nothing is copied and the result is 0
// for an empty answer, 1 when the buffer (absent, or `size` bytes) is too small, else the answer
// is copied and the result is 0.
inline std::int32_t ExcHandOut(std::string_view answer, std::int32_t size, char* buffer, std::int32_t* needed) {
  const auto length = static_cast<std::int32_t>(answer.size());
  if (needed != nullptr) *needed = length;
  if (length == 0) return 0;
  if (buffer == nullptr || size < length) return 1;
  std::memcpy(buffer, answer.data(), answer.size());
  return 0;
}

}  // namespace zema
