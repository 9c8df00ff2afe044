// Texts other applications hand the numeric settings API as file names and paths: every check
// answers 0 or 1, every part it hands back lies inside the text, and nothing is read past it.
// The input is also the bytes of a file the API's file check is asked about: a picture file is
// taken exactly when it holds the bitmap header's 18 bytes and names a 40-byte info header after
// the 14-byte file header, and a file that exists with the option files' extension is taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "api/file_checks.h"
#include "fuzz_check.h"
#include "machine_cleanup.h"
#include "winsim/testing.h"

namespace {

// A machine for the files, made once a process.
const std::filesystem::path& DriveC() {
  static auto* machine = [] {
    auto* made = new winsim::testing::TestMachine();
    zema::fuzzing::RemoveAtExit(made->root());
    return made;
  }();
  static const std::filesystem::path drive = machine->root() / "drive/c";
  return drive;
}

void CheckFiles(const uint8_t* data, size_t size) {
  for (const char* name : {"fuzz.bmp", "fuzz.zpo"})
    std::ofstream(DriveC() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const bool bitmap = size >= 18 && data[14] == 40 && data[15] == 0 && data[16] == 0 && data[17] == 0;
  zema::fuzzing::Check(zema::DrvApiCheckFile(nullptr, 2, "C:\\fuzz.bmp") == (bitmap ? 1 : 0),
                       "a picture file is taken exactly when its header names the 40-byte info header");
  zema::fuzzing::Check(zema::DrvApiCheckFile(nullptr, 3, "C:\\fuzz.zpo") == 1, "an option file that exists is taken");
  zema::fuzzing::Check(zema::DrvApiCheckFile(nullptr, 3, "C:\\fuzz.bmp") == 0, "a file of another kind is not an option file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CheckFiles(data, size);
  const std::string text(reinterpret_cast<const char*>(data), size);  // a NUL inside ends the text
  const char* begin = text.c_str();
  const char* end = begin + std::strlen(begin);
  for (int answer : {zema::DrvApiCheckNameChars(begin, 0), zema::DrvApiCheckNameChars(begin, 1),
                     zema::DrvApiIsValidPath(begin), zema::DrvApiIsValidFileName(begin),
                     zema::DrvApiIsOptionFilePath(begin), zema::DrvApiHasChar(begin, '"')}) {
    if (answer != 0 && answer != 1) std::abort();
  }
  const char* name = zema::DrvApiFileNamePart(begin);
  if (name < begin || name > end) std::abort();
  int length = -1;
  const char* extension = zema::DrvApiExtensionPart(begin, &length);
  if (extension < begin || extension > end || length < 0 || extension + length > end) std::abort();
  return 0;
}
