// A machine with a printer of one sample model whose queue talks both ways, the driver package's
// bidirectional and print-notification libraries installed, the driver INI naming the device
// model each driver expects, and the simulated printer behind the queue (its device profile).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../driver_machine.h"
#include "clients/bidi_client.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "device_profile.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "winsim/user_script.h"

namespace zema::testing {

struct SampleModel {
  const char16_t* driver;
  const char* model_file;
  const char* device_model;
};

inline constexpr SampleModel kSampleModels[] = {
    {u"ORVEN pelora TK H3210 ZEMA", "ZEMH3210", "pelora TK H3210"},
    {u"ORVEN pelora TK H4810 ZEMA", "ZEMH4810", "pelora TK H4810"},
};

inline constexpr char kSampleDevicePrinter[] = "Zema Sample";
inline constexpr char16_t kBidiLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\qv4man64.dll";

class BidiMachine {
 public:
  // Installs everything for `model`; false when a built library is missing.
  bool Install(const SampleModel& model) {
    model_ = model;
    if (!machine_.InstallDeviceLibraries() || !machine_.InstallDriver(model.driver, model.model_file)) return false;
    std::u16string driver = model.driver;
    std::ofstream ini(machine_.DriverFolder() / "zemacfg2.ini");
    ini << "[Models]\n" << std::string(driver.begin(), driver.end()) << "=" << model.device_model << "\n";
    ini.close();
    printer_ = machine_.AddPrinter(kSamplePrinter, model.driver, PRINTER_ATTRIBUTE_ENABLE_BIDI);
    return printer_ != nullptr;
  }
  ~BidiMachine() {
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
  }

  DriverContext* Open() {
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    if (context) opened_.push_back(context);
    return context;
  }

  // A device of the model as it leaves the factory: two trays (roll 1 and the cut-paper tray,
  // which is the covers' default), the roll option, 256 MB, version texts and an address.
  device::Profile NewDevice() const { return device::SampleDevice(model_.device_model); }
  void SetDevice(const device::Profile& profile) { ASSERT_TRUE(device::Save(kSampleDevicePrinter, profile)); }

  // The library's call log, through its own export (it stays mapped once loaded).
  std::string Log() { return CallLog("QvCallLog"); }
  void ClearLog() { CallLog("QvClearLog"); }

  DriverMachine& machine() { return machine_; }
  HANDLE printer() const { return printer_; }
  const SampleModel& model() const { return model_; }

 private:
  std::string CallLog(const char* export_name) {
    HMODULE module = LoadLibraryW(kBidiLibrary);
    if (!module) return "(not loaded)";
    const auto address = reinterpret_cast<void (*)()>(GetProcAddress(module, export_name));
    std::string text;
    if (address && std::string(export_name) == "QvCallLog") {
      auto log = reinterpret_cast<DWORD(WINAPI*)(char*, DWORD)>(address);
      text.resize(log(nullptr, 0));
      log(text.data(), static_cast<DWORD>(text.size()));
      text.resize(text.size() ? text.size() - 1 : 0);
    } else if (address) {
      reinterpret_cast<void(WINAPI*)()>(address)();
    }
    FreeLibrary(module);
    return text;
  }

  DriverMachine machine_;
  SampleModel model_{};
  HANDLE printer_ = nullptr;
  std::vector<DriverContext*> opened_;
};

// The text of a blob item up to its first zero byte.
inline std::string BlobText(DriverContext* context, int id) {
  const ModelItem* item = ItemFind(context, id);
  const auto* bytes = reinterpret_cast<const char*>(ItemGetValue(context, id, nullptr));
  if (!item || !bytes) return "";
  return std::string(bytes, strnlen(bytes, ItemSize(*item)));
}

}  // namespace zema::testing
