// A machine with the built driver and its stand-ins installed and the sample printer added, for
// tests that run the document sheet through DocumentPropertiesW and then print with the devmode
// it hands back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/driver_machine.h"
#include "../ui64/sheet_script.h"
#include "print_page.h"
#include "winsim/gdi.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {

class SheetPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"zemaui.dll", "zemagr.dll", "zemaspl.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL"})
      ASSERT_TRUE(machine_.InstallStandIn(file)) << file;
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
    winsim::testing::ResetUserScript();
  }
  void TearDown() override { winsim::testing::ResetUserScript(); }

  // Prints one page named `document` with `devmode`; the job-start text of the job.
  std::string PrintJobStart(const std::vector<BYTE>& devmode, const char16_t* document) {
    HDC dc = CreateDCW(nullptr, kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return "";
    const auto frames = ReadJobFrames(machine_.root(), PrintOnePage(dc, document));
    return frames.empty() ? "" : frames[0].Text();
  }

  DriverMachine machine_;
  HANDLE printer_ = nullptr;
};

}  // namespace zema::testing
