// Model descriptions on the machine: read one as the driver does at its first use, with the
// model cache beside it, and say what it holds.
#include <cstdio>
#include <filesystem>

#include "commands.h"
#include "context/library_attach.h"
#include "internal/paths.h"
#include "model/model_cache.h"
#include "model/model_parse.h"
#include "model/model_tree.h"

namespace zemahost {

int ModelLoad(const Args& args) {
  if (args.empty()) {
    std::fprintf(stderr, "zemahost: model load needs the Windows path of a driver data file (.ZCD)\n");
    return 2;
  }
  std::u16string data_file = Wide(args[0]);
  auto source = zema::ModelSourceOfDataFile(data_file, true);
  if (!source) {
    std::fprintf(stderr, "zemahost: %s names no model description\n", args[0].c_str());
    return 1;
  }
  zema::ModelParseReport report;
  auto parsed = zema::ModelParseFile(*source, &report);
  if (!parsed) {
    std::fprintf(stderr, "zemahost: %s does not compile\n", Narrow(*source).c_str());
    return 1;
  }
  std::printf("model %s (FileVersion %s)\n", Narrow(*source).c_str(), Narrow(parsed->file_version).c_str());
  std::printf("  statements %u read, %zu dropped\n", report.accepted, report.dropped.size());
  for (const auto& dropped : report.dropped)
    std::printf("    dropped at byte %u: %s (reason %d)\n", dropped.offset, dropped.keyword.c_str(), dropped.reason);
  std::printf("  item nodes %zu, judges %zu, exclusive rules %zu, device fonts %zu\n", parsed->nodes.size(),
              parsed->judges.size(), parsed->rules.size(), parsed->device_fonts.size());

  // The driver's own path: the image list, the cache file when it is valid, else a compile that
  // writes the cache.
  std::u16string cache_path = zema::ModelMakeCachePath(*source);
  bool had_cache = winsim::internal::ResolvePath(cache_path).exists;
  zema::CoreProcessAttach(zema::CoreVariant::Exc);
  const zema::ModelImage* image = zema::ModelLoadImageForDataFile(nullptr, data_file);
  int result = 0;
  if (!image) {
    std::fprintf(stderr, "zemahost: no image for %s\n", args[0].c_str());
    result = 1;
  } else {
    bool has_cache = winsim::internal::ResolvePath(cache_path).exists;
    const char* what = !has_cache ? "not written" : had_cache ? "found" : "written";
    std::printf("  image %u bytes; cache %s %s\n", image->size(), Narrow(cache_path).c_str(), what);
  }
  zema::CoreProcessDetach();
  return result;
}

}  // namespace zemahost
