// The resource libraries the build makes, loaded straight from the bin folder.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "winsim/types.h"

namespace winsim_test {

inline HMODULE LoadLibraryAt(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << path << ": " << dlerror();
  return reinterpret_cast<HMODULE>(handle);
}

inline HMODULE LoadStandIn(const char* file_name) {
  const char* dir = std::getenv("ZEMA_BIN_DIR");
  return LoadLibraryAt(std::string(dir ? dir : ".") + "/" + file_name);
}

// The English texts and dialogs, and the shared pictures.
inline HMODULE UsLibrary() {
  static HMODULE module = LoadStandIn("ZEMA32us.DLL");
  return module;
}
inline HMODULE CommonLibrary() {
  static HMODULE module = LoadStandIn("ZEMAC2XX.DLL");
  return module;
}

// The tests' own library: strings in several languages, raw data.
inline HMODULE FixtureLibrary() {
  static HMODULE module = LoadLibraryAt(WINSIM_RESOURCE_FIXTURE);
  return module;
}

// A loaded library that carries no resource table: winsim itself.
inline HMODULE LibraryWithoutTable() {
  static HMODULE module = LoadStandIn("libwinsim.so");
  return module;
}

}  // namespace winsim_test
