// A machine for the installation tests: the driver of one sample model with the job-code library
// of the package, and a local printer of it that the spooler added without initialising (the
// driver's user-interface library in the folder is a placeholder), so each test runs the printer
// initialisation itself. The files of the system folder and the driver folder are read and
// written as the administrator's tools would.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/clients/job_code_fixture.h"
#include "../../common/driver_machine.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "install/install_init.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema::testing {

struct SampleModel {
  const char16_t* driver;
  const char* model;
};

inline const SampleModel kSampleModels[] = {
    {kSampleDriver, "ZEMH3210"},
    {u"ORVEN pelora TK H4810 ZEMA", "ZEMH4810"},
};

inline std::string ModelName(const ::testing::TestParamInfo<SampleModel>& info) { return info.param.model; }

class InstallMachine {
 public:
  explicit InstallMachine(const SampleModel& model = kSampleModels[0], const winsim::MachineProfile& profile = {})
      : machine_(CoreVariant::Ui, profile) {
    EXPECT_TRUE(machine_.InstallStandIn("ORVJC64.DLL")) << "set ZEMA_BIN_DIR to the built libraries";
    EXPECT_TRUE(machine_.InstallDriver(model.driver, model.model));
    printer_ = machine_.AddPrinter(kSamplePrinter, model.driver);
    EXPECT_NE(printer_, nullptr);
  }
  ~InstallMachine() {
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
  }

  HANDLE printer() const { return printer_; }
  DriverMachine& machine() { return machine_; }
  std::filesystem::path SystemFolder() const { return machine_.root() / "drive/c/Windows/System32"; }
  std::filesystem::path SystemIni() const { return SystemFolder() / "ZEMA.ini"; }
  std::filesystem::path DriverIni() const { return machine_.DriverFolder() / "zemacfg2.ini"; }

  // The host file of a Windows path "X:\...".
  std::filesystem::path HostPath(const std::u16string& windows) const {
    if (windows.size() < 3 || windows[1] != u':') return {};
    std::string rest;
    for (char16_t c : windows.substr(3)) rest += c == u'\\' ? '/' : static_cast<char>(c);
    return machine_.root() / "drive" / std::string(1, static_cast<char>(std::tolower(windows[0]))) / rest;
  }

  static void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // An exported package's main file as a fault leaves it (the value of the line starting with
  // `line` changed by a flipped byte) and as an earlier export wrote it (without its check line).
  struct PackageForms {
    std::string damaged, unchecked;
  };
  static PackageForms DamagedAndUnchecked(const std::string& whole, const std::string& line) {
    PackageForms forms{whole, whole};
    const auto at = whole.find(line);
    const auto check = whole.find("PackageCheck=");
    EXPECT_NE(at, std::string::npos) << line;
    EXPECT_NE(check, std::string::npos);
    if (at == std::string::npos || check == std::string::npos) return {};
    char& flipped = forms.damaged[at + line.size() - 1];
    flipped = static_cast<char>(~flipped);
    forms.unchecked.erase(check, whole.find('\n', check) + 1 - check);
    return forms;
  }

  int Init(int type = kInstallLocal, std::uint8_t* output = nullptr) {
    return InstallInitPrinter(printer_, output, type);
  }

  // A context as the property sheets open it, released at the end.
  DriverContext* Open() {
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    EXPECT_NE(context, nullptr);
    if (context) opened_.push_back(context);
    return context;
  }

  std::u16string Text(DriverContext* context, int id) {
    char16_t text[300] = {};
    ItemDescGetString(context, ItemFind(context, id), text, 300);
    return text;
  }

  std::vector<std::string> FilesHolding(const std::string& value) { return MachineFilesHolding(machine_.root(), value); }

 private:
  DriverMachine machine_;
  HANDLE printer_ = nullptr;
  std::vector<DriverContext*> opened_;
};

}  // namespace zema::testing
