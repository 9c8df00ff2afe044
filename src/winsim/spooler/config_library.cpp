#include "spooler/config_library.h"

namespace winsim::spooler {

ConfigLibrary::ConfigLibrary(const DriverRecord& driver) {
  // The record holds the full path in the driver folder, so no search takes part.
  if (!driver.config_file.empty()) module_ = LoadLibraryW(driver.config_file.c_str());
}

ConfigLibrary::~ConfigLibrary() {
  if (module_) FreeLibrary(module_);
}

}  // namespace winsim::spooler
