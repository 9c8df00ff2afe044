// Model descriptions on the machine: read one as the driver does at its first use, with the
// model cache beside it, and say what it holds.
#include <cstdio>
#include <string>

#include "commands.h"
#include "library/attach.h"
#include "model/model_cache.h"
#include "model/model_parse.h"
#include "model/model_reader.h"
#include "model/model_tree.h"
#include "winsim/win32.h"

namespace zemahost {
namespace {

// Checks a model description in two passes and prints the result. The first pass parses the source
// named by the data file directly and reports what was read and dropped. The second loads an image
// through the driver's own path, between attach and detach, and its load report tells what became
// of the cache. The two text functions turn that report into words for the closing line. Exit
// status is 2 without an argument, 1 when a step fails and 0 otherwise.
const char* RefusalText(zema::CacheRefusal refusal) {
  switch (refusal) {
    case zema::CacheRefusal::kStale: return "older than its source";
    case zema::CacheRefusal::kForeign: return "made from another source";
    case zema::CacheRefusal::kDamaged: return "damaged";
    case zema::CacheRefusal::kImageRejected: return "its image failed the check";
    default: return "unusable";
  }
}

// The phrases must read well in two places: after the cache path when there is an image, and in
// brackets after "no image for" when there is none.
std::string OutcomeText(const zema::ModelLoadReport& load) {
  using zema::ModelLoadOutcome;
  switch (load.outcome) {
    case ModelLoadOutcome::kListed: return "already loaded";
    case ModelLoadOutcome::kCacheTaken: return "taken";
    case ModelLoadOutcome::kCacheRebuilt:
      // Only this outcome reads the refusal: a kStale one gives "rebuilt after a failed check
      // (older than its source)".
      return std::string("rebuilt after a failed check (") + RefusalText(load.refusal) + ")";
    case ModelLoadOutcome::kCacheWritten: return "written fresh";
    case ModelLoadOutcome::kNotCached: return "not written (the FileVersion is not the expected one)";
    case ModelLoadOutcome::kNoModelName: return "names no model description";
    case ModelLoadOutcome::kSourceNotFound: return "not found";
    case ModelLoadOutcome::kTooLarge: return "refused: it passes the limits of a model";
    default: return "does not compile";
  }
}

}  // namespace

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
  // The file the person named is looked for first: the model description it names is the
  // person's concern only once the data file is there.
  if (GetFileAttributesW(data_file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "zemahost: %s not found (%s)\n", args[0].c_str(), ErrorText(GetLastError()).c_str());
    return 1;
  }
  if (GetFileAttributesW(source->c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "zemahost: %s, the model description %s names, not found (%s)\n", Narrow(*source).c_str(),
                 args[0].c_str(), ErrorText(GetLastError()).c_str());
    return 1;
  }
  zema::ModelParseReport report;
  auto parsed = zema::ModelParseFile(*source, &report);
  if (!parsed) {
    // The report is read even though the parse returned nothing, because it alone separates a
    // model past the limits from one that does not compile.
    const bool too_large = report.failure == zema::kReadTooLarge;
    std::fprintf(stderr, "zemahost: %s %s\n", Narrow(*source).c_str(),
                 too_large ? "is refused: its conditions pass the limits of a model" : "does not compile");
    return 1;
  }
  std::printf("model %s (FileVersion %s)\n", Narrow(*source).c_str(), Narrow(parsed->file_version).c_str());
  std::printf("  statements %u read, %zu dropped\n", report.accepted, report.dropped.size());
  // Dropped statements are listed but do not fail the command; the exit status stays 0 if the load
  // then succeeds.
  for (const auto& dropped : report.dropped)
    std::printf("    dropped at byte %u: %s (reason %d)\n", dropped.offset, dropped.keyword.c_str(), dropped.reason);
  std::printf("  item nodes %zu, judges %zu, exclusive rules %zu, device fonts %zu\n", parsed->nodes.size(),
              parsed->judges.size(), parsed->rules.size(), parsed->device_fonts.size());

  // The driver's own path: the image list, the cache file when it passes its checks, else a
  // compile that writes the cache.
  std::u16string cache_path = zema::ModelMakeCachePath(*source);
  zema::CoreProcessAttach(zema::CoreVariant::Exc);
  zema::ModelLoadReport load;
  // The load starts again from the data file and takes nothing from the parse above, so it can
  // still fail after that succeeded.
  const zema::ModelImage* image = zema::ModelLoadImageForDataFile(nullptr, data_file, &load);
  int result = 0;
  if (!image) {
    std::fprintf(stderr, "zemahost: no image for %s (%s)\n", args[0].c_str(), OutcomeText(load).c_str());
    // No early return here, so that the detach below runs on failure too.
    result = 1;
  } else {
    std::printf("  image %u bytes; cache %s %s\n", image->size(), Narrow(cache_path).c_str(), OutcomeText(load).c_str());
  }
  zema::CoreProcessDetach();
  return result;
}

}  // namespace zemahost
