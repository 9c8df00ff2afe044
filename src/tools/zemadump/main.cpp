// zemadump: reads a job stream file (.zjs), checks every frame and record and prints a readable
// listing: the command text, the records with their fields and a summary of each page. A
// malformed stream ends the listing with a message that names the offset of the problem, and
// the exit code is 1. A job stopped before its completion ends with its job-aborted frame: it
// is listed up to there and summed up as aborted, with exit code 0. The file is read as it
// goes, so a job of any size takes little memory; a path that is not a readable file is refused
// with a message and exit code 2.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "job_stream.h"

int main(int argc, char** argv) {
  using namespace zemadump;
  const bool quiet = argc == 3 && std::string(argv[1]) == "--check";
  const bool help = argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h");
  // What is wrong with the words, in one line before the usage. A word that reads as an option is
  // not taken for a file's name: `--check` alone lacks its file.
  std::string wrong;
  if (argc == 1) {
    wrong = "no file named";
  } else if (argc == 2 && !help && argv[1][0] == '-') {
    wrong = std::string(argv[1]) == "--check" ? "--check needs the file to check" : "no option " + std::string(argv[1]);
  } else if (argc == 3 && !quiet) {
    wrong = "no option " + std::string(argv[1]);
  } else if (argc > 3) {
    wrong = "one file at a time";
  }
  if (!wrong.empty() || help) {
    if (!wrong.empty()) std::fprintf(stderr, "zemadump: %s\n", wrong.c_str());
    // Asked for, the usage goes to standard output and is no failure.
    std::fprintf(help ? stdout : stderr, "usage: zemadump [--check] FILE.zjs\n"
                                         "       zemadump --help\n"
                                         "  lists the job stream and checks it; --check only checks it\n");
    return help ? 0 : kUsage;
  }
  const char* path = argv[argc - 1];
  FILE* file = std::fopen(path, "rb");
  struct stat info {};
  if (!file || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    const char* why = !file ? std::strerror(errno) : S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a file";
    std::fprintf(stderr, "zemadump: cannot read %s: %s\n", path, why);
    if (file) std::fclose(file);
    return kUsage;
  }
  const ReadBytes read = [file](uint8_t* out, size_t count) { return std::fread(out, 1, count, file); };
  ListLine list;
  if (!quiet) list = [](const std::string& line) { std::printf("%s\n", line.c_str()); };
  const StreamReport report = ReadJobStream(static_cast<uint64_t>(info.st_size), read, list);
  const bool read_error = std::ferror(file) != 0;
  std::fclose(file);
  if (!report.valid) {
    std::fflush(stdout);
    std::fprintf(stderr, "zemadump: %s: malformed job stream at offset %llu (0x%llx): %s\n", path,
                 static_cast<unsigned long long>(report.offset), static_cast<unsigned long long>(report.offset),
                 report.problem.c_str());
    return read_error ? kUsage : kStreamMalformed;
  }
  std::printf("%s: %llu bytes, %d frames, %d pages, %d records: %s\n", path,
              static_cast<unsigned long long>(info.st_size), report.frames, report.pages, report.records,
              report.aborted ? "aborted" : "valid");
  return kStreamValid;
}
