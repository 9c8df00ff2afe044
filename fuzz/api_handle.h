// The settings API's handle on the sample printer as another application gets it: the driver's
// INI offering API level 22, the folder of the settings INI made (so that stored lists are
// written for real), the printer enabled and the level agreed. Made once a process.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "api/api_exports.h"
#include "printer_machine.h"

namespace zema::fuzzing {

inline std::uint32_t ApiHandle() {
  static const std::uint32_t handle = [] {
    testing::DriverMachine& machine = PrinterMachine(CoreVariant::Exc);
    std::ofstream(machine.DriverFolder() / "zemacfg2.ini", std::ios::binary) << "[ZEMAAPI]\r\nZEMAAPIVer=22\r\n";
    std::filesystem::create_directories(machine.root() / "drive/c/_zema");
    const std::uint32_t h = ZEMADrvEnable("Zema Sample");
    const std::uint32_t info[2] = {8, 22};
    if (h == 0 || ZEMADrvInit(1, info) != 1) std::abort();
    return h;
  }();
  return handle;
}

}  // namespace zema::fuzzing
