// A fresh machine with the driver installed through the spooler calls and the settings core
// attached as a driver library would attach it: the fixture every context-level test builds on.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver_folder.h"
#include "library/core_variant.h"
#include "library/attach.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace zema::testing {

inline constexpr char16_t kSampleDriver[] = u"ORVEN pelora TK H3210 ZEMA";
inline constexpr char kSampleModel[] = "ZEMH3210";
inline constexpr char16_t kSamplePrinter[] = u"Zema Sample";

// The machine, the core attached for one library variant, and the printers opened on it; all
// closed and detached again at the end.
class DriverMachine {
 public:
  explicit DriverMachine(CoreVariant variant = CoreVariant::Ui, const winsim::MachineProfile& profile = {})
      : machine_(profile) {
    CoreProcessAttach(variant);
  }
  ~DriverMachine() {
    for (HANDLE printer : printers_) ClosePrinter(printer);
    CoreProcessDetach();
    winsim::testing::ClearFaults();
    winsim::testing::ThawClock();
  }
  DriverMachine(const DriverMachine&) = delete;
  DriverMachine& operator=(const DriverMachine&) = delete;

  const std::filesystem::path& root() const { return machine_.root(); }
  void SetProfile(const winsim::MachineProfile& profile) { machine_.SetProfile(profile); }
  std::filesystem::path DriverFolder() const { return root() / "drive/c/Windows/System32/spool/drivers/x64/3"; }

  // Installs a driver whose data file is `model`.ZCD. The sample model's files come from the
  // source tree when it has them; otherwise the data file is written empty, which is enough for
  // a model image to be found. The driver's libraries and help file are placeholders unless a
  // test put the built ones there first.
  bool InstallDriver(const std::u16string& name = kSampleDriver, const std::string& model = kSampleModel) {
    InstallModelFiles(model);
    for (const char* file : {"zemagr.dll", "zemaui.dll", "ZEMAUS.HLP"})
      if (!std::filesystem::exists(DriverFolder() / file)) std::ofstream(DriverFolder() / file).put('\n');
    std::u16string data_file(model.begin(), model.end());
    data_file += u".ZCD";
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(name.c_str());
    info.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
    info.pDriverPath = const_cast<LPWSTR>(u"zemagr.dll");
    info.pConfigFile = const_cast<LPWSTR>(u"zemaui.dll");
    info.pDataFile = data_file.data();
    info.pHelpFile = const_cast<LPWSTR>(u"ZEMAUS.HLP");
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) != FALSE;
  }

  // Adds a local printer of `driver` and answers an open handle to it (closed with the machine).
  HANDLE AddPrinter(const std::u16string& name = kSamplePrinter, const std::u16string& driver = kSampleDriver,
                    DWORD attributes = 0) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(name.c_str());
    info.pDriverName = const_cast<LPWSTR>(driver.c_str());
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    info.Attributes = attributes;
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (printer) printers_.push_back(printer);
    return printer;
  }

  // A further handle to an existing printer (closed with the machine).
  HANDLE OpenPrinter(const std::u16string& name = kSamplePrinter) {
    HANDLE printer = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) return nullptr;
    printers_.push_back(printer);
    return printer;
  }

  // The driver INI of the package, with the default lists a new printer starts from, and the
  // default settings package it names with that package's preset files.
  bool InstallDriverIni() {
    if (!CopyModelsFile("zemacfg2.ini")) return false;
    const char* source = std::getenv("ZEMA_SOURCE_DIR");
    if (!source) source = ZEMA_SOURCE_DIR_PATH;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(source) / "data/models", error)) {
      const std::string extension = file.path().extension().string();
      if ((extension == ".ZSB" || extension == ".ZSD") && !CopyModelsFile(file.path().filename().string()))
        return false;
    }
    return !error;
  }

  // Copies a built stand-in library (from the build's bin folder) into the driver folder.
  bool InstallStandIn(const std::string& file_name) {
    const char* bin = std::getenv("ZEMA_BIN_DIR");
    if (!bin) return false;
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(bin) / file_name, DriverFolder() / file_name,
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
  }

  // The libraries that talk to the printer behind a queue (they answer from its device profile):
  // the port monitor's library in the driver folder, the print-notification library in System32.
  bool InstallDeviceLibraries() {
    const char* bin = std::getenv("ZEMA_BIN_DIR");
    if (!bin || !InstallStandIn("qv4man64.dll")) return false;
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(bin) / "ZMPNInf.dll", root() / "drive/c/Windows/System32/ZMPNInf.dll",
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
  }

 private:
  // Copies a file of the package's data/models folder into the driver folder. The environment
  // may name another source tree, else the one this test was built from.
  bool CopyModelsFile(const std::string& file_name) {
    const char* source = std::getenv("ZEMA_SOURCE_DIR");
    if (!source) source = ZEMA_SOURCE_DIR_PATH;
    if (!source) return false;
    std::error_code error;
    const auto from = std::filesystem::path(source) / "data/models" / file_name;
    return std::filesystem::exists(from, error) &&
           std::filesystem::copy_file(from, DriverFolder() / file_name,
                                      std::filesystem::copy_options::overwrite_existing, error);
  }

  void InstallModelFiles(const std::string& model) {
    // Contexts compile the model, so the real sample files are needed.
    bool copied = false;
    for (const char* extension : {".ZCD", ".ZCS"}) copied |= CopyModelsFile(model + extension);
    if (!copied) std::ofstream(DriverFolder() / (model + ".ZCD")).put('\n');
  }

  winsim::testing::TestMachine machine_;
  std::vector<HANDLE> printers_;
};

// A test with the machine, the sample driver and one local printer of it.
class PrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
  }

  DriverMachine machine_;
  HANDLE printer_ = nullptr;
};

}  // namespace zema::testing
