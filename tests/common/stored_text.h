// Searches of what a machine stores, for tests that check a text never reaches any file: a text
// is found in the code page's bytes or in UTF-16.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zema::testing {

inline bool HoldsText(const std::string& bytes, std::string_view text) {
  std::string wide;
  for (char c : text) wide += std::string{c, '\0'};
  return bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos;
}

// Every file under `root` that holds `text` (links out of the machine are not followed).
inline std::vector<std::string> FilesHolding(const std::filesystem::path& root, std::string_view text) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (HoldsText(bytes, text)) found.push_back(entry.path().string());
  }
  return found;
}

}  // namespace zema::testing
