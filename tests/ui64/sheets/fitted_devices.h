// Both sample printers talking both ways with a device behind each that has a second roll and
// the folding finisher fitted, as the demo fits them, beside what each model's device comes with:
// the device sheet asks the device when it opens, so what the sheets show and keep is what the
// device told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sheet_script.h"
#include "device_profile.h"
#include "winsim/win32.h"

namespace zema::testing {

// Lets the queue of printer `name` talk both ways; false when it cannot.
inline bool EnableBidi(const char16_t* name) {
  PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &printer, &rights)) return false;
  DWORD bytes = 0;
  GetPrinterW(printer, 2, nullptr, 0, &bytes);
  std::vector<BYTE> block(bytes);
  bool done = false;
  if (bytes && GetPrinterW(printer, 2, block.data(), bytes, &bytes)) {
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    info->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
    done = SetPrinterW(printer, 2, block.data(), 0) != FALSE;
  }
  ClosePrinter(printer);
  return done;
}

// The device of `device_model` behind printer `name` with the second roll and the folding finisher
// fitted, and the queue talking both ways.
inline void FitDevice(const char16_t* name, const char* device_model) {
  device::Profile profile = device::SampleDevice(device_model);
  profile["tray.52"] = "9 1 0";
  profile["options"] += " 42 126";
  const std::u16string printer = name;
  ASSERT_TRUE(device::Save(std::string(printer.begin(), printer.end()), profile));
  ASSERT_TRUE(EnableBidi(name));
}

class FittedDeviceTest : public SheetScriptTest {
 protected:
  // Whether the devices are fitted; a bare printer leaves the package as it is.
  virtual bool Fitted() const { return true; }

  void PrepareDriverFolder() override {
    SheetScriptTest::PrepareDriverFolder();
    if (!Fitted()) return;
    ASSERT_TRUE(machine_.InstallDeviceLibraries());
  }

  void SetUp() override {
    SheetScriptTest::SetUp();
    if (HasFatalFailure() || !Fitted()) return;
    const char* devices[] = {"pelora TK H3210", "pelora TK H4810"};
    const auto printers = Printers();
    for (size_t i = 0; i < printers.size() && !HasFatalFailure(); ++i) FitDevice(printers[i].name, devices[i]);
  }
};

}  // namespace zema::testing
