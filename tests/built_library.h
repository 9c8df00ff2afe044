// The driver libraries this build made, as the tests that load them put them where the spooler
// looks and bind their exports by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "winsim/modules.h"

namespace zema::testing {

// Copies a built library (from ZEMA_BIN_DIR when set, else this build's own folder) into `folder`,
// replacing what is there; false when it cannot.
inline bool CopyBuiltLibrary(const char* file, const std::filesystem::path& folder) {
  const char* bin = std::getenv("ZEMA_BIN_DIR");
  std::error_code error;
  std::filesystem::copy_file(std::filesystem::path(bin ? bin : ZEMA_BIN_DIR_PATH) / file, folder / file,
                             std::filesystem::copy_options::overwrite_existing, error);
  return !error;
}

// Binds one export; a missing export fails the test that asked for it.
template <class F>
void BindExport(HMODULE module, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  ASSERT_NE(function, nullptr) << name;
}

}  // namespace zema::testing
