// The job-stream reader of zemadump: any bytes are read to their end or to their first problem,
// with the listing made, and nothing is read outside the stream.
#include <cstddef>
#include <cstdint>
#include <string>

#include "job_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string listing;
  zemadump::ReadJobStream({data, size}, &listing);
  return 0;
}
