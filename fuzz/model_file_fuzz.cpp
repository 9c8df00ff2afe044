// Model-description files on disk: a model file is outside input, and the driver reads it from
// the driver folder by its Windows path, whole for the parse and in a quick pass for its file
// version. Whatever the file holds, reading it answers its bytes exactly (nothing when it is
// empty), and the parse of the file and the version read from it are what the same text gives
// in memory: the statements accepted, every statement dropped with where and why, the failure
// that ended a parse, and the version text.
//
// Input: the file's bytes. The file is written on a Western machine made once for the process.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "code_page_machine.h"
#include "fuzz_check.h"
#include "model/model_parse.h"

namespace {

using zema::fuzzing::Check;

bool SameReport(const zema::ModelParseReport& a, const zema::ModelParseReport& b) {
  if (a.accepted != b.accepted || a.failure != b.failure || a.dropped.size() != b.dropped.size()) return false;
  for (std::size_t i = 0; i < a.dropped.size(); ++i)
    if (a.dropped[i].offset != b.dropped[i].offset || a.dropped[i].reason != b.dropped[i].reason ||
        a.dropped[i].keyword != b.dropped[i].keyword)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zema::fuzzing::UseCodePage(1252);
  static const std::filesystem::path host = [] {
    std::filesystem::path folder = std::filesystem::path(winsim::MachineRoot()) / "drive/c/Models";
    std::filesystem::create_directories(folder);
    return folder / "FUZZ.ZCS";
  }();
  constexpr char16_t kPath[] = u"C:\\Models\\FUZZ.ZCS";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::ofstream(host, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));

  std::string content = "left as it was";
  const bool read = zema::ModelReadWholeFile(kPath, content);
  Check(read == (size > 0), "a model file is read exactly when it is not empty");
  if (read) Check(content == text, "a model file reads as its bytes");

  zema::ModelParseReport from_file, from_text;
  const auto parsed_file = zema::ModelParseFile(kPath, &from_file);
  const auto parsed_text = size > 0 ? zema::ModelParseText(text, &from_text) : nullptr;
  Check((parsed_file != nullptr) == (parsed_text != nullptr), "a model file parses as its text does");
  if (size > 0) Check(SameReport(from_file, from_text), "a model file's parse reports what its text's parse does");

  WCHAR version_file[15], version_text[15];
  std::memcpy(version_file, u"unchanged", sizeof u"unchanged");
  std::memcpy(version_text, u"unchanged", sizeof u"unchanged");
  zema::ModelReadFileVersion(kPath, version_file);
  if (size > 0) zema::ModelFileVersionOfText(text, version_text);
  Check(std::u16string_view(version_file) == std::u16string_view(version_text),
        "a model file's version is its text's version");
  return 0;
}
