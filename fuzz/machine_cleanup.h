// The machines the fuzz targets make live for the whole process: their folders are removed when
// the process exits, so that no run leaves one behind (a crash leaves it to the scratch folder
// scripts/fuzz removes).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace zema::fuzzing {

inline void RemoveAtExit(const std::filesystem::path& root) {
  static std::vector<std::filesystem::path>* roots = new std::vector<std::filesystem::path>();
  static std::once_flag registered;
  std::call_once(registered, [] {
    std::atexit([] {
      std::error_code error;
      for (const auto& folder : *roots) std::filesystem::remove_all(folder, error);
    });
  });
  roots->push_back(root);
}

}  // namespace zema::fuzzing
