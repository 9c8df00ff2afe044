// The machine with the sample driver and printer, contexts opened on it, and host-side views
// of the machine's files for checking what another process would read.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver_machine.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "library/attach.h"

namespace zema::testing {

// The writer of a killed-writer test, in a process of its own on the test's machine: the sample
// printer opened and a sheet's context on it; null when either could not be opened.
inline DriverContext* OpenWriterContext(HANDLE* printer) {
  CoreProcessAttach(CoreVariant::Ui);
  if (!OpenPrinterW(const_cast<LPWSTR>(kSamplePrinter), printer, nullptr)) return nullptr;
  return ContextOpenMode(*printer, *printer, kModeNoAdminCheck, kClassSheets);
}

class StorageTest : public PrinterTest {
 protected:
  void TearDown() override {
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
  }
  DriverContext* Open(std::uint32_t caller_class = kClassSheets, std::uint32_t mode = kModeNoAdminCheck) {
    DriverContext* context = ContextOpenMode(printer_, printer_, mode, caller_class);
    EXPECT_NE(context, nullptr);
    if (context) opened_.push_back(context);
    return context;
  }

  // A Windows path of drive C on the host.
  std::filesystem::path Host(const std::u16string& windows_path) const {
    std::string relative;
    for (std::size_t i = 3; i < windows_path.size(); ++i)
      relative.push_back(windows_path[i] == u'\\' ? '/' : static_cast<char>(windows_path[i]));
    return machine_.root() / "drive/c" / relative;
  }
  std::string HostText(const std::u16string& windows_path) const {
    std::ifstream file(Host(windows_path), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  void SetPrinterText(HANDLE printer, const char16_t* name, const std::u16string& text) {
    SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_SZ,
                    reinterpret_cast<BYTE*>(const_cast<char16_t*>(text.c_str())),
                    static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }
  void SetPublished(HANDLE printer, const char16_t* name, const std::u16string& text) {
    SetPrinterDataExW(printer, u"DsSpooler", name, REG_SZ,
                      reinterpret_cast<BYTE*>(const_cast<char16_t*>(text.c_str())),
                      static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  }
  void SetMachineText(const char16_t* subkey, const char16_t* name, const std::u16string& text) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, subkey, &key), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }

  static std::u16string SystemDir() {
    char16_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
  }

  std::vector<DriverContext*> opened_;
};

}  // namespace zema::testing
