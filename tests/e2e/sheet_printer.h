// A machine with the built driver and its stand-ins installed and the sample printer added (and,
// on request, a printer of the second sample model), for tests that run the document sheet
// through DocumentPropertiesW and then print with the devmode it hands back.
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

  // In place of SetUp: the machine as the driver package installs it, its INI with the default
  // settings package there before both sample printers are added; with `device_libraries` also
  // the libraries that talk to the printer behind a queue, which answer from its device profile.
  void SetUpInstalledPackage(bool device_libraries = false) {
    for (const char* file : {"zemaui.dll", "zemagr.dll", "zemaspl.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL"})
      ASSERT_TRUE(machine_.InstallStandIn(file)) << file;
    if (device_libraries) {
      ASSERT_TRUE(machine_.InstallDeviceLibraries());
    }
    ASSERT_TRUE(machine_.InstallDriverIni());
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
    AddSecondModel();
    winsim::testing::ResetUserScript();
  }

  // Installs the second sample model and adds its printer; the printer's name.
  const char16_t* AddSecondModel() {
    EXPECT_TRUE(machine_.InstallDriver(u"ORVEN pelora TK H4810 ZEMA", "ZEMH4810"));
    EXPECT_NE(machine_.AddPrinter(kSecondPrinter, u"ORVEN pelora TK H4810 ZEMA"), nullptr);
    return kSecondPrinter;
  }

  // Runs the document sheet of `printer` from its defaults with `actions` (which close it with
  // OK); the devmode OK handed back. Script errors fail the test.
  std::vector<BYTE> ConfirmedSheet(const char16_t* printer, std::vector<winsim::testing::UiAction> actions) {
    winsim::testing::ResetUserScript();
    LPWSTR name = const_cast<LPWSTR>(printer);
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(name, &handle, nullptr));
    const LONG size = DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> devmode(static_cast<size_t>(size > 0 ? size : 0), 0);
    winsim::testing::QueueUiActions(std::move(actions));
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    ClosePrinter(handle);
    return devmode;
  }

  // Prints one page named `document` with `devmode` on `printer`; the job-start text of the job.
  std::string PrintJobStart(const std::vector<BYTE>& devmode, const char16_t* document,
                            const char16_t* printer = kSamplePrinter) {
    HDC dc = CreateDCW(nullptr, printer, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return "";
    const auto frames = ReadJobFrames(machine_.root(), PrintOnePage(dc, document));
    return frames.empty() ? "" : frames[0].Text();
  }

  static constexpr const char16_t* kSecondPrinter = u"Zema Sample 4810";
  DriverMachine machine_;
  HANDLE printer_ = nullptr;
};

}  // namespace zema::testing
