// Searches of what a machine stores, for tests that check a text never reaches any file: a text
// is found in the code page's bytes or in UTF-16.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zema::testing {

// A file's bytes in one read: the machines' walks pass over the driver libraries too, tens of MB
// in a sanitizer build, which a character-at-a-time read takes seconds over.
inline std::string ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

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
    if (HoldsText(ReadFileBytes(entry.path()), text)) found.push_back(entry.path().string());
  }
  return found;
}

// The sections of an INI file a machine stores: section, key, value, names as written.
using IniSections = std::map<std::string, std::map<std::string, std::string>>;

inline IniSections ReadIni(const std::filesystem::path& file) {
  IniSections sections;
  std::ifstream in(file);
  std::string line, section;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
      sections[section].emplace(line.substr(0, equals), line.substr(equals + 1));
    }
  }
  return sections;
}

}  // namespace zema::testing
