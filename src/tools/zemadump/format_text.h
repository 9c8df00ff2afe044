// The printf-style lines and problems of the reader.
#pragma once

#include <cstdio>
#include <string>

namespace zemadump {

// The text `format` makes of `values`, cut at 319 bytes (every line the reader makes is shorter).
inline std::string Format(const char* format, auto... values) {
  char text[320];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace zemadump
