// Windows paths read from settings and data files become full paths without touching the disk:
// whatever the text, the answer is an error or a drive-rooted path with no "." or ".." left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "internal/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string path(size / 2, u'\0');
  for (size_t i = 0; i < path.size(); ++i) path[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  std::u16string full;
  if (winsim::internal::FullWindowsPath(path, full) != 0) return 0;
  if (full.size() < 3 || full[1] != u':' || full[2] != u'\\') std::abort();
  if (full.find(u"\\..\\") != std::u16string::npos || full.find(u"\\.\\") != std::u16string::npos) std::abort();
  if (full.ends_with(u"\\..") || full.ends_with(u"\\.")) std::abort();
  return 0;
}
