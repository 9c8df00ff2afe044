// The printer driver's configuration library (the driver record's config file), loaded for one
// call the spooler routes to it and freed when the call ends.
#pragma once

#include "spooler/store.h"
#include "winsim/modules.h"

namespace winsim::spooler {

class ConfigLibrary {
 public:
  explicit ConfigLibrary(const DriverRecord& driver);
  ~ConfigLibrary();
  ConfigLibrary(const ConfigLibrary&) = delete;
  ConfigLibrary& operator=(const ConfigLibrary&) = delete;

  bool loaded() const { return module_ != nullptr; }

  // The named export as a function of type F, or null with ERROR_PROC_NOT_FOUND.
  template <class F>
  F Export(const char* name) const {
    // Through the generic function type, the one conversion between function types the language keeps.
    return module_ ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name))) : nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace winsim::spooler
