// The stores of the machine (registry hives, the spooler's store, file security, INI files and
// files themselves) as the host can fail them: a full disk answers ERROR_DISK_FULL from each and
// leaves the old contents and no temporary file behind, and a machine the caller may only read
// can still be read.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "../../common/stored_text.h"
#include "../unprivileged.h"
#include "winsim/testing.h"
#include "winsim/win32.h"

namespace {

using winsim::testing::TestMachine;

// No file may grow while the object lives: every write to a file fails as on a full disk.
class NoRoom {
 public:
  NoRoom() {
    getrlimit(RLIMIT_FSIZE, &before_);
    signal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none{0, before_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~NoRoom() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, signal_);
  }

 private:
  rlimit before_{};
  void (*signal_)(int) = nullptr;
};

// Every file under the root with its contents. The links to the system components lead out of
// the machine to the winsim library itself, which is no store.
// Every file of the machine but the store change count, which a write that failed may have moved
// (readers then look at the stores again, which is never wrong).
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file() || entry.path() == root / "objects" / "store_changes") continue;
    files[entry.path().string()] = zema::testing::ReadFileBytes(entry.path());
  }
  return files;
}

HKEY UserKey() {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zema", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  return key;
}

DWORD SetText(HKEY key, const char16_t* text) {
  return static_cast<DWORD>(RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                           static_cast<DWORD>((std::char_traits<char16_t>::length(text) + 1) * 2)));
}

DWORD AddDriver(const char16_t* name) {
  DRIVER_INFO_2W driver{3, const_cast<LPWSTR>(name), nullptr, const_cast<LPWSTR>(u"zemagr.dll"),
                        const_cast<LPWSTR>(u"model.zcd"), const_cast<LPWSTR>(u"zemaui.dll")};
  return AddPrinterDriverW(nullptr, 2, reinterpret_cast<LPBYTE>(&driver)) ? 0 : GetLastError();
}

DWORD SetEveryoneDacl(const char16_t* file) {
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
  return SetFileSecurityW(file, DACL_SECURITY_INFORMATION, &sd) ? 0 : GetLastError();
}

DWORD WriteIni(const char16_t* value) {
  return WritePrivateProfileStringW(u"Section", u"Key", value, u"C:\\store.ini") ? 0 : GetLastError();
}

DWORD AppendToFile(const char* bytes) {
  HANDLE file = CreateFileW(u"C:\\data.bin", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError();
  SetFilePointer(file, 0, nullptr, FILE_END);
  DWORD written = 0;
  DWORD error = WriteFile(file, bytes, static_cast<DWORD>(std::strlen(bytes)), &written, nullptr) ? 0 : GetLastError();
  CloseHandle(file);
  return error;
}

void PutDriverFiles(const TestMachine& machine) {
  auto folder = machine.root() / "drive/c/Windows/System32/spool/drivers/x64/3";
  for (const char* file : {"zemagr.dll", "zemaui.dll", "model.zcd"}) std::ofstream(folder / file) << "x";
}

struct Store {
  const char* what;
  std::function<DWORD()> first;   // makes the store with something in it
  std::function<DWORD()> change;  // what the full disk refuses
};

TEST(Stores, AFullDiskIsErrorDiskFullAndLosesNothing) {
  HKEY key = nullptr;
  const Store stores[] = {
      {"registry", [&] { return SetText(key, u"old"); }, [&] { return SetText(key, u"a new and longer text"); }},
      {"spooler", [] { return AddDriver(u"First"); }, [] { return AddDriver(u"Second"); }},
      {"file security", [] { return SetEveryoneDacl(u"C:\\Windows\\Temp"); },
       [] { return SetEveryoneDacl(u"C:\\ProgramData"); }},
      {"INI file", [] { return WriteIni(u"old"); }, [] { return WriteIni(u"a new and longer value"); }},
      {"file", [] { return AppendToFile("old"); }, [] { return AppendToFile("more"); }},
  };
  for (const Store& store : stores) {
    SCOPED_TRACE(store.what);
    TestMachine machine;
    PutDriverFiles(machine);
    key = UserKey();
    ASSERT_EQ(store.first(), 0u);
    const auto before = Snapshot(machine.root());
    DWORD error;
    {
      NoRoom full;
      error = store.change();
    }
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_EQ(Snapshot(machine.root()), before);  // the old contents, and no temporary file
    RegCloseKey(key);
  }
}

TEST(Stores, AMachineTheCallerMayOnlyReadCanBeRead) {
  TestMachine machine;
  PutDriverFiles(machine);
  HKEY key = UserKey();
  ASSERT_EQ(SetText(key, u"kept"), 0u);
  RegCloseKey(key);
  ASSERT_EQ(AddDriver(u"First"), 0u);
  PRINTER_INFO_2W info{};
  info.pPrinterName = const_cast<LPWSTR>(u"Office");
  info.pDriverName = const_cast<LPWSTR>(u"First");
  info.pPortName = const_cast<LPWSTR>(u"LPT1:");
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(printer, nullptr);
  ClosePrinter(printer);
  ASSERT_EQ(WriteIni(u"kept"), 0u);
  ASSERT_EQ(AppendToFile("kept"), 0u);
  std::filesystem::remove_all(machine.root() / "objects");  // no lock file anyone made before
  // Nothing of the machine may be written: folders without the write right for anyone.
  std::vector<std::filesystem::path> folders{machine.root()};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.root()))
    if (entry.is_directory()) folders.push_back(entry.path());
  for (const auto& folder : folders) chmod(folder.c_str(), 0555);

  int answer = winsim_tests::RunUnprivileged([] {
    HKEY read = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zema", 0, KEY_READ, &read) != ERROR_SUCCESS) return 1;
    WCHAR text[16] = {};
    DWORD size = sizeof text;
    if (RegQueryValueExW(read, u"Text", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size) != ERROR_SUCCESS)
      return 2;
    RegCloseKey(read);
    HANDLE office = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Office"), &office, nullptr)) return 3;
    ClosePrinter(office);
    if (GetPrivateProfileStringW(u"Section", u"Key", u"", text, 16, u"C:\\store.ini") != 4) return 4;
    HANDLE file = CreateFileW(u"C:\\data.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    char bytes[8] = {};
    DWORD got = 0;
    if (file == INVALID_HANDLE_VALUE || !ReadFile(file, bytes, sizeof bytes, &got, nullptr) || got != 4) return 5;
    CloseHandle(file);
    // Writing is refused as Windows refuses it.
    HKEY write = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zema", 0, KEY_ALL_ACCESS, &write) != ERROR_SUCCESS) return 6;
    if (SetText(write, u"new") != ERROR_ACCESS_DENIED) return 7;
    return 0;
  });
  for (const auto& folder : folders) chmod(folder.c_str(), 0755);
  EXPECT_EQ(answer, 0);
}

}  // namespace
