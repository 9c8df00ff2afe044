// The fixture of the status export tests: one sample printer on a machine whose API INI file
// grants level 22, a handle of it, and readers of the working settings and supported numbers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <fstream>
#include <memory>
#include <vector>

#include "../api_machine.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "context/devmode_sizes.h"

namespace zema::testing {

struct Record {
  std::uint32_t version = 1;
  std::uint32_t value = 0;
  std::uint8_t rest[24] = {};
};
static_assert(sizeof(Record) == 32);

class StatusTest : public ::testing::TestWithParam<SampleModel> {
 protected:
  void SetUp() override {
    DrvApiSetPrinterLevel(kApiInitialPrinterLevel);
    DrvApiSetLevel(kApiInitialLevel);
    machine_ = std::make_unique<DriverMachine>(CoreVariant::Exc);
    ASSERT_TRUE(machine_->InstallDriver(GetParam().driver, GetParam().model));
    ASSERT_NE(machine_->AddPrinter(kSamplePrinter, GetParam().driver), nullptr);
    std::ofstream(machine_->DriverFolder() / "zemacfg2.ini", std::ios::binary) << "[ZEMAAPI]\r\nZEMAAPIVer=22\r\n";
    handle_ = ZEMADrvEnable(kSamplePrinterAnsi);
    ASSERT_NE(handle_, 0u);
    CallerInfo info{sizeof(CallerInfo), 22};
    ASSERT_EQ(ZEMADrvInit(1, &info), 1);
  }
  void TearDown() override {
    if (handle_) ZEMADrvDisable(handle_);
  }
  DriverContext* Context() const { return DrvApiFindHandle(handle_); }
  std::vector<std::uint8_t> Settings() const {
    const std::uint8_t* work = ContextGetDevmode(Context());
    return std::vector<std::uint8_t>(work, work + DevmodeGetWorkSize());
  }
  bool Supported(std::uint32_t number) {
    std::array<std::uint8_t, 64> bits{};
    if (ZEMADrvGetCaps(handle_, 0, nullptr) <= 0 || ZEMADrvGetCaps(handle_, 0, bits.data()) <= 0) return false;
    return (bits[(number - 1) / 8] & (0x80 >> ((number - 1) % 8))) != 0;
  }
  std::uint32_t Get(std::uint32_t number) {
    Record r;
    r.version = 0xEE;
    EXPECT_EQ(ZEMADrvGetStatus(handle_, number, &r, 1), 32);
    EXPECT_EQ(r.version, 1u);
    return r.value;
  }

  // A Windows path on drive C of the machine, as a host path.
  std::filesystem::path Host(const std::string& windows_path) const {
    std::string rest = windows_path.substr(3);
    for (char& c : rest)
      if (c == '\\') c = '/';
    return machine_->root() / "drive/c" / rest;
  }

  std::unique_ptr<DriverMachine> machine_;
  std::uint32_t handle_ = 0;
};

}  // namespace zema::testing
