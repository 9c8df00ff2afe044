// The reader of a job stream as the rendering library hands it to the spooler-side job library:
// frames of command text, display-list records and the settings blob. It checks every frame and
// record (type, length, alignment, fill bytes, the order of frames in a document and of the
// records of a page, record lengths within their frame) and lists what it read. It is written from the stream's format alone, so that it
// can tell when the writer of a stream got the format wrong.
#pragma once

#include <cstdint>
#include <functional>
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
  bool aborted = false;  // the job ends with its job-aborted frame: stopped before its completion
  int pages = 0;
  int frames = 0;
  int records = 0;
};

// Where the stream's bytes come from: fills up to `count` bytes and answers how many it gave (0
// at the end of the stream or on a read error).
using ReadBytes = std::function<size_t(uint8_t* out, size_t count)>;
// Receives each listing line (without its line end) as soon as it is read.
using ListLine = std::function<void(const std::string& line)>;

// Reads a stream of `size` bytes as it comes, up to the first problem, holding no more than the
// largest record other than a bitmap (whose rows are read past, not kept). `list` may be empty:
// no listing.
StreamReport ReadJobStream(uint64_t size, const ReadBytes& read, const ListLine& list);
// The same for a stream in memory, appending the listing to `listing` (null: no listing).
StreamReport ReadJobStream(std::span<const uint8_t> stream, std::string* listing);

}  // namespace zemadump
