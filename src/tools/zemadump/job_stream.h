// The reader of a job stream as the rendering library hands it to the spooler-side job library:
// frames of command text, display-list records and the settings blob. It checks every frame and
// record (type, length, alignment, the order of frames in a document, record lengths within
// their frame) and lists what it read. It is written from the stream's format alone, so that it
// can tell when the writer of a stream got the format wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zemadump {

// Exit codes of zemadump.
inline constexpr int kStreamValid = 0;
inline constexpr int kStreamMalformed = 1;
inline constexpr int kUsage = 2;

struct StreamReport {
  bool valid = true;
  uint64_t offset = 0;  // where the first problem lies, from the start of the stream
  std::string problem;  // what is wrong there
  int pages = 0;
  int frames = 0;
  int records = 0;
};

// Reads the whole stream, appending the listing to `listing` (null: no listing), up to the first
// problem.
StreamReport ReadJobStream(std::span<const uint8_t> stream, std::string* listing);

}  // namespace zemadump
