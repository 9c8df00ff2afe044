// zemadump: reads a job stream file (.zjs), checks every frame and record and prints a readable
// listing: the command text, the records with their fields and a summary of each page. A
// malformed stream ends the listing with a message that names the offset of the problem, and
// the exit code is 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "job_stream.h"

int main(int argc, char** argv) {
  using namespace zemadump;
  const bool quiet = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !quiet) {
    std::fprintf(stderr, "usage: zemadump [--check] FILE.zjs\n"
                         "  lists the job stream and checks it; --check only checks it\n");
    return kUsage;
  }
  const char* path = argv[argc - 1];
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "zemadump: cannot read %s\n", path);
    return kUsage;
  }
  const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::string listing;
  const StreamReport report = ReadJobStream(stream, quiet ? nullptr : &listing);
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  if (!report.valid) {
    std::fflush(stdout);
    std::fprintf(stderr, "zemadump: %s: malformed job stream at offset %llu (0x%llx): %s\n", path,
                 static_cast<unsigned long long>(report.offset), static_cast<unsigned long long>(report.offset),
                 report.problem.c_str());
    return kStreamMalformed;
  }
  std::printf("%s: %zu bytes, %d frames, %d pages, %d records: valid\n", path, stream.size(), report.frames,
              report.pages, report.records);
  return kStreamValid;
}
