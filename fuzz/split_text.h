// Text cut at a separator, for targets that read lines and fields of their input themselves.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zema::fuzzing {

// The parts of `text` between the separators, empty ones included; one part when there is none.
inline std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace zema::fuzzing
