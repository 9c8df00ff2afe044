// Texts other applications hand the numeric settings API as file names and paths: every check
// answers 0 or 1, every part it hands back lies inside the text, and nothing is read past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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
