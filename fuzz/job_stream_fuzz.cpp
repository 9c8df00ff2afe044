// The job-stream reader of zemadump: any bytes are read to their end or to their first problem,
// with the listing made, and nothing is read outside the stream. The reader's answer must hold
// together: a refused stream names a problem at an offset inside the stream, an accepted one
// names none and lists every page it counted; and the answer and the listing are the same
// whether the stream is in memory, comes in pieces of any size, or is read without a listing.
//
// The reader is also held to the framing the format lays down, walked here on its own: frames of
// an 8-byte header (a known type, three zero bytes, a 32-bit little-endian length) and as many
// bytes as the length says. An accepted stream is whole frames to its last byte, as many as the
// reader counted; a refused one is refused no later than the first header the walk cannot take;
// and an accepted stream cut by its last byte is refused at its last frame's header, where the
// frame now runs past the end.
//
// Seeds: the job streams of test pages (vector, and with the printer's fonts) that
// make_seeds prints through the rendering library, and a hand-made two-page stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_check.h"
#include "job_stream.h"

namespace {

using zema::fuzzing::Check;

// Where the format's framing first fails in the stream (its size when every frame is whole), and
// the offset of the last whole frame's header.
struct Framing {
  uint64_t broken = 0;
  uint64_t last_header = 0;
  int frames = 0;
};

Framing WalkFrames(const uint8_t* data, size_t size) {
  Framing walk;
  uint64_t at = 0;
  while (at < size) {
    const uint64_t left = size - at;
    if (left < 8) break;
    const uint8_t type = data[at];
    const bool known = type == 0xF0 || type == 0xF1 || (type >= 0xF3 && type <= 0xF7);
    const uint32_t length = uint32_t(data[at + 4]) | uint32_t(data[at + 5]) << 8 | uint32_t(data[at + 6]) << 16 |
                            uint32_t(data[at + 7]) << 24;
    if (!known || data[at + 1] != 0 || data[at + 2] != 0 || data[at + 3] != 0 || length > left - 8) break;
    walk.last_header = at;
    ++walk.frames;
    at += 8 + uint64_t(length);
  }
  walk.broken = at;
  return walk;
}

bool SameReport(const zemadump::StreamReport& a, const zemadump::StreamReport& b) {
  return a.valid == b.valid && a.offset == b.offset && a.problem == b.problem && a.aborted == b.aborted &&
         a.pages == b.pages && a.frames == b.frames && a.records == b.records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string listing;
  const zemadump::StreamReport report = zemadump::ReadJobStream({data, size}, &listing);
  if (report.valid) {
    Check(report.problem.empty(), "an accepted stream names no problem");
    Check(report.pages >= 0 && report.frames >= report.pages && report.records >= 0, "the counts of an accepted stream");
    if (!report.aborted)
      for (int page = 1; page <= report.pages; ++page)
        Check(listing.find("          page " + std::to_string(page) + ": ") != std::string::npos,
              "an accepted stream lists every page it counted");
  } else {
    Check(!report.problem.empty(), "a refused stream names its problem");
    Check(report.offset <= size, "a refused stream's problem lies inside the stream");
  }

  const Framing walk = WalkFrames(data, size);
  if (report.valid) {
    Check(walk.broken == size, "an accepted stream is whole frames to its end");
    Check(report.frames == walk.frames, "an accepted stream counts the frames it is made of");
    if (size > 0) {
      const zemadump::StreamReport cut = zemadump::ReadJobStream({data, size - 1}, nullptr);
      Check(!cut.valid && cut.offset == walk.last_header,
            "a stream cut by its last byte is refused at its last frame's header");
    }
  } else {
    Check(report.offset <= walk.broken, "a stream is refused no later than its first broken frame header");
  }

  // Without a listing: the same answer.
  Check(SameReport(report, zemadump::ReadJobStream({data, size}, nullptr)), "the answer does not depend on the listing");

  // In pieces of a size the stream's last byte picks (1 to 64 bytes): the same answer and listing.
  const size_t piece = size > 0 ? data[size - 1] % 64 + 1 : 1;
  size_t at = 0;
  const zemadump::ReadBytes read = [&](uint8_t* out, size_t count) {
    const size_t n = std::min({count, piece, size - at});
    std::copy_n(data + at, n, out);
    at += n;
    return n;
  };
  std::string pieces;
  const zemadump::StreamReport in_pieces =
      zemadump::ReadJobStream(size, read, [&](const std::string& line) { pieces += line + "\n"; });
  Check(SameReport(report, in_pieces), "the answer does not depend on how the stream comes");
  Check(pieces == listing, "the listing does not depend on how the stream comes");
  return 0;
}
