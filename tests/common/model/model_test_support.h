// Parsing model texts in tests: the parse tree and what the parse dropped.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "model/model_parse.h"
#include "winsim/testing.h"
#include "../driver_folder.h"

namespace zema::testing {

// data/models of the source tree: ZEMA_SOURCE_DIR when the environment names it, else the
// nearest folder above the working directory (the build tree lies inside the source tree).
inline std::filesystem::path ModelsFolder() {
  namespace fs = std::filesystem;
  if (const char* source = std::getenv("ZEMA_SOURCE_DIR")) return fs::path(source) / "data/models";
  for (fs::path dir = fs::current_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(dir / "data/models/ZEMH3210.ZCS")) return dir / "data/models";
    if (dir == dir.parent_path()) break;
  }
  ADD_FAILURE() << "no data/models above " << fs::current_path();
  return {};
}

// Installs a data file of data/models into the driver folder of the test machine (replacing
// one installed before) and gives its Windows path.
inline std::u16string InstallModelFile(const winsim::testing::TestMachine& machine, const std::string& file) {
  namespace fs = std::filesystem;
  fs::path folder = machine.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
  fs::create_directories(folder);
  fs::copy_file(ModelsFolder() / file, folder / file, fs::copy_options::overwrite_existing);
  return kDriverFolder + std::u16string(file.begin(), file.end());
}

class ModelParseTest : public ::testing::Test {
 protected:
  // Parses `text`; fails the test when the parse itself fails.
  ModelParseState& Parse(std::string_view text) {
    report_ = ModelParseReport{};
    state_ = ModelParseText(text, &report_);
    if (!state_) {
      ADD_FAILURE() << "the parse failed";
      state_ = std::make_unique<ModelParseState>();
    }
    return *state_;
  }
  // Keywords of the dropped statements, in order.
  std::string Dropped() const {
    std::string keywords;
    for (const auto& d : report_.dropped) keywords += (keywords.empty() ? "" : " ") + d.keyword;
    return keywords;
  }

  winsim::testing::TestMachine machine_;
  std::unique_ptr<ModelParseState> state_;
  ModelParseReport report_;
};

}  // namespace zema::testing
