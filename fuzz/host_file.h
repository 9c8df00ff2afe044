// A file of a fuzz target's machine as its host file: read whole, or put back as it was (removed
// when there was none), so that a target can tell what a call changed and undo it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace zema::fuzzing {

// The bytes of `file`; none when it cannot be opened (it does not exist).
inline std::optional<std::string> ReadHostFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `file` holding `bytes`, or removed for none.
inline void PutBackHostFile(const std::filesystem::path& file, const std::optional<std::string>& bytes) {
  std::error_code error;
  if (!bytes) {
    std::filesystem::remove(file, error);
    return;
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
}

// A text of the harness's own plain letters as the bytes of a host file.
inline std::string Narrow(const std::u16string& text) { return {text.begin(), text.end()}; }

}  // namespace zema::fuzzing
