// A machine with the sample driver and one printer of it, the settings core attached as the
// settings-API library attaches it, and the API's process-wide levels as a fresh process has
// them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "../common/driver_machine.h"
#include "api/api_levels.h"

namespace zema::testing {

inline constexpr char kSamplePrinterAnsi[] = "Zema Sample";

// The two sample models, each with the driver name it installs under.
struct SampleModel {
  const char* model;
  const char16_t* driver;
};
inline constexpr SampleModel kSampleModels[] = {{"ZEMH3210", u"ORVEN pelora TK H3210 ZEMA"},
                                                {"ZEMH4810", u"ORVEN pelora TK H4810 ZEMA"}};

// The caller information record of ZEMADrvInit: its second word is the caller's API level.
struct CallerInfo {
  std::uint32_t size = sizeof(CallerInfo);
  std::int32_t level = 0;
};

class ApiMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DrvApiSetPrinterLevel(kApiInitialPrinterLevel);
    DrvApiSetLevel(kApiInitialLevel);
    ASSERT_TRUE(machine_.InstallDriver(kSampleDriver, model_));
    ASSERT_NE(machine_.AddPrinter(), nullptr);
  }

  // The driver's API INI file, written as given.
  void WriteApiIni(const std::string& body) {
    std::ofstream(machine_.DriverFolder() / "zemacfg2.ini", std::ios::binary) << body;
  }
  void SetPrinterApiLevel(int level) { WriteApiIni("[ZEMAAPI]\r\nZEMAAPIVer=" + std::to_string(level) + "\r\n"); }

  DriverMachine machine_{CoreVariant::Exc};
  std::string model_ = kSampleModel;
};

}  // namespace zema::testing
