// A machine with the sample printer and the job-code library of the driver package in its driver
// folder: contexts opened on it, the library's test switches, its call log, and a scan of every
// file of the machine for a value that must never be on disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../driver_machine.h"
#include "../stored_text.h"
#include "clients/job_code_interface.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema::testing {

inline constexpr char16_t kJobCodeLibrary[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ORVJC64.DLL";

// Every file of the machine (links to the system components excepted) that holds `value` in
// ASCII, UTF-16LE or as hex digits of either.
inline std::vector<std::string> MachineFilesHolding(const std::filesystem::path& root, const std::string& value) {
  std::vector<std::string> needles{value};
  std::string wide;
  for (char c : value) wide += std::string{c, '\0'};
  needles.push_back(wide);
  for (const std::string& bytes : {value, wide}) {
    std::string lower, upper;
    char digits[3];
    for (unsigned char c : bytes) {
      std::snprintf(digits, sizeof digits, "%02x", c);
      lower += digits;
      std::snprintf(digits, sizeof digits, "%02X", c);
      upper += digits;
    }
    needles.push_back(lower);
    needles.push_back(upper);
  }
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    const std::string content = ReadFileBytes(entry.path());
    for (const std::string& needle : needles)
      if (content.find(needle) != std::string::npos) {
        found.push_back(entry.path().string());
        break;
      }
  }
  return found;
}

// Whether the job-code library of the driver folder holds a value of `field` for `printer`, asked
// on a session of its own.
inline bool JobCodeStored(const char16_t* printer, DWORD field) {
  JobCodeClientState client{};
  EXPECT_EQ(JobCodeBindFile(&client, kJobCodeLibrary), 0u);
  if (!client.iface) return false;
  jobcode::Session session = 0;
  DWORD flags = 0;
  if (client.iface->open_session(printer, &session) == 0) {
    client.iface->field_attributes(session, field, &flags);
    client.iface->close_session(session);
  }
  JobCodeUnbind(&client, nullptr);
  return flags & jobcode::kFieldHasValue;
}

// Stores a text value of `field` for `printer` on a session of the test's own.
inline void JobCodeStore(const char16_t* printer, DWORD field, const std::u16string& value) {
  JobCodeClientState client{};
  ASSERT_EQ(JobCodeBindFile(&client, kJobCodeLibrary), 0u);
  jobcode::Session session = 0;
  ASSERT_EQ(client.iface->open_session(printer, &session), 0u);
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
  EXPECT_EQ(client.iface->set_field(session, field, jobcode::kValueText, value.c_str(), bytes), 0u) << field;
  client.iface->close_session(session);
  JobCodeUnbind(&client, nullptr);
}

// A stand-in library's call log, read through its log export in the two-call way.
inline std::string StandInCallLog(const char16_t* library, const char* export_name) {
  HMODULE module = LoadLibraryW(library);
  if (!module) return "(not loaded)";
  auto log = reinterpret_cast<DWORD(WINAPI*)(char*, DWORD)>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, export_name)));
  std::string text;
  if (log) {
    text.resize(log(nullptr, 0));
    log(text.data(), static_cast<DWORD>(text.size()));
    text.resize(text.size() ? text.size() - 1 : 0);
  }
  FreeLibrary(module);
  return text;
}

inline void StandInClearLog(const char16_t* library, const char* export_name) {
  HMODULE module = LoadLibraryW(library);
  if (!module) return;
  if (auto clear = reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module, export_name))))
    clear();
  FreeLibrary(module);
}

class JobCodeTest : public PrinterTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(machine_.InstallStandIn("ORVJC64.DLL")) << "set ZEMA_BIN_DIR to the built libraries";
    PrinterTest::SetUp();
    ClearLog();
  }
  void TearDown() override {
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
  }

  DriverContext* Open() {
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    EXPECT_NE(context, nullptr);
    if (context) opened_.push_back(context);
    return context;
  }

  // A behaviour of the library switched on (or, with 0, off) in its store.
  void SetSwitch(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ORVEN\\JOBCODE\\StandIn", &key), ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
  }

  // The library's call log, read through its own export (the library stays mapped once loaded).
  std::string Log() { return StandInCallLog(kJobCodeLibrary, "OrvJcCallLog"); }
  void ClearLog() { StandInClearLog(kJobCodeLibrary, "OrvJcClearLog"); }

  std::u16string Text(DriverContext* context, int id) {
    char16_t text[300] = {};
    ItemDescGetString(context, ItemFind(context, id), text, 300);
    return text;
  }

  std::vector<std::string> FilesHolding(const std::string& value) { return MachineFilesHolding(machine_.root(), value); }

  std::vector<DriverContext*> opened_;
};

}  // namespace zema::testing
