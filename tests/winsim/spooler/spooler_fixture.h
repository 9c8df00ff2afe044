// A machine with a driver installed and one local printer ("Office"), for the spooler's tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "winsim/testing.h"
#include "winsim/win32.h"

namespace winsim_tests {

inline constexpr char16_t kDriver[] = u"ZEMA Test Driver";

// A machine with a driver installed and one local printer.
class Spooler : public ::testing::Test {
 protected:
  void SetUp() override {
    auto folder = machine_.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
    for (const char* file : {"zemagr.dll", "zemaui.dll", "model.zcd"}) std::ofstream(folder / file) << "x";
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(kDriver);
    driver.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
    driver.pDriverPath = const_cast<LPWSTR>(u"zemagr.dll");
    driver.pDataFile = const_cast<LPWSTR>(u"model.zcd");
    driver.pConfigFile = const_cast<LPWSTR>(u"zemaui.dll");
    driver.pDependentFiles = const_cast<LPWSTR>(u"a.ini\0b.ini\0");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    HANDLE h = AddPrinter(nullptr, u"Office");
    ASSERT_NE(h, nullptr);
    ClosePrinter(h);
  }

  static HANDLE AddPrinter(LPCWSTR server, LPCWSTR name) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(name);
    info.pDriverName = const_cast<LPWSTR>(kDriver);
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pComment = const_cast<LPWSTR>(u"second floor");
    return AddPrinterW(const_cast<LPWSTR>(server), 2, reinterpret_cast<LPBYTE>(&info));
  }

  static HANDLE Open(LPCWSTR name, ACCESS_MASK access = PRINTER_ACCESS_USE) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    return OpenPrinterW(const_cast<LPWSTR>(name), &h, &defaults) ? h : nullptr;
  }

  // The two-call protocol: the first call fails with the size, a call one byte short fails too,
  // and the answer fits the block exactly.
  template <class Call>
  static std::vector<BYTE> TwoCalls(Call call) {
    DWORD needed = 0;
    EXPECT_FALSE(call(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(needed, 0u);
    std::vector<BYTE> block(needed);
    DWORD again = 0;
    EXPECT_FALSE(call(block.data(), needed - 1, &again));
    EXPECT_EQ(again, needed);
    EXPECT_TRUE(call(block.data(), needed, &again));
    return block;
  }

  static bool Inside(const void* p, const std::vector<BYTE>& block) {
    auto* b = static_cast<const BYTE*>(p);
    return b >= block.data() && b < block.data() + block.size();
  }

  winsim::testing::TestMachine machine_;
};

}  // namespace winsim_tests
