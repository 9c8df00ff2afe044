// zemaui.dll as the spooler loads it: the built library in the driver folder of a fresh machine
// with the sample driver, loaded through LoadLibraryW, its exports bound by name. The printer is
// added after the library is in place, so the spooler initialises it through the library.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../built_library.h"
#include "../common/driver_machine.h"
#include "winsim/compstui.h"
#include "winsim/printer_ui.h"
#include "winsim/win32.h"

namespace zema::testing {

inline constexpr char16_t kUiLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\zemaui.dll";

struct UiExports {
  PFN_DrvConvertDevMode convert = nullptr;
  PFN_DrvUpgradePrinter upgrade = nullptr;
  PFN_DrvPrinterEvent event = nullptr;
  PFN_DrvDeviceCapabilities capabilities = nullptr;
  PFN_DevQueryPrintEx query_print = nullptr;
  PFN_DrvDocumentEvent document_event = nullptr;
  PFN_DrvDocumentPropertySheets document_sheets = nullptr;
  PFN_DrvDevicePropertySheets device_sheets = nullptr;
  PFN_DrvDocumentProperties document_properties = nullptr;
  PFN_DrvAdvancedDocumentProperties advanced_properties = nullptr;
  BOOL (*printer_properties)(HWND, HANDLE) = nullptr;
};

class UiLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyBuiltLibrary("zemaui.dll", machine_.DriverFolder()));
    module_ = LoadLibraryW(kUiLibrary);
    ASSERT_NE(module_, nullptr) << GetLastError();
    BindExport(module_, "DrvConvertDevMode", ui_.convert);
    BindExport(module_, "DrvUpgradePrinter", ui_.upgrade);
    BindExport(module_, "DrvPrinterEvent", ui_.event);
    BindExport(module_, "DrvDeviceCapabilities", ui_.capabilities);
    BindExport(module_, "DevQueryPrintEx", ui_.query_print);
    BindExport(module_, "DrvDocumentEvent", ui_.document_event);
    BindExport(module_, "DrvDocumentPropertySheets", ui_.document_sheets);
    BindExport(module_, "DrvDevicePropertySheets", ui_.device_sheets);
    BindExport(module_, "DrvDocumentProperties", ui_.document_properties);
    BindExport(module_, "DrvAdvancedDocumentProperties", ui_.advanced_properties);
    BindExport(module_, "PrinterProperties", ui_.printer_properties);
    PrepareDriverFolder();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  // Files a fixture puts in the driver folder before the first printer is added (and so
  // initialised by its driver).
  virtual void PrepareDriverFolder() {}

  // The driver's default devmode for `name`, as the spooler asks for it.
  std::vector<BYTE> DefaultDevmode(const std::u16string& name = kSamplePrinter) {
    LONG size = 0;
    ui_.convert(const_cast<LPWSTR>(name.c_str()), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT);
    std::vector<BYTE> devmode(size > 0 ? static_cast<size_t>(size) : 0);
    if (devmode.empty() ||
        !ui_.convert(const_cast<LPWSTR>(name.c_str()), nullptr, reinterpret_cast<PDEVMODEW>(devmode.data()), &size,
                     CDM_DRIVER_DEFAULT))
      devmode.clear();
    return devmode;
  }

  // A printer-data value of the sample printer as a text or a number; empty when absent.
  std::u16string PrinterText(const char16_t* value) {
    char16_t text[260] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(value), &type, reinterpret_cast<BYTE*>(text), sizeof text - 2,
                        &needed) != ERROR_SUCCESS)
      return u"";
    return text;
  }
  bool PrinterNumber(const char16_t* value, DWORD* number) {
    DWORD type = 0, needed = 0;
    return GetPrinterDataW(printer_, const_cast<LPWSTR>(value), &type, reinterpret_cast<BYTE*>(number),
                           sizeof *number, &needed) == ERROR_SUCCESS &&
           type == REG_DWORD;
  }

  DriverMachine machine_;
  HMODULE module_ = nullptr;
  UiExports ui_;
  HANDLE printer_ = nullptr;
};

}  // namespace zema::testing
