// A terminal server whose printer "\\SRV\SHARE" is a connection to a print server, with the
// print-server configuration service of the driver package installed and switched on, and the
// print server itself: another machine root with its shared printer (device items in printer
// data and a devmode), its bidirectional INI, settings INI and preset and quality files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../driver_machine.h"
#include "../printer_data_list.h"
#include "clients/bidi_client.h"
#include "clients/server_sync.h"
#include "clients/server_sync_interface.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/model_item.h"
#include "spooler/store.h"
#include "storage/paths.h"
#include "winsim/machine.h"
#include "winsim/testing.h"

namespace zema::testing {

// The folder name is the printer's name with its backslashes taken out: "\\SRV\SHARE" becomes
// "SRVSHARE".
inline constexpr char16_t kSyncPrinter[] = u"\\\\SRV\\SHARE";
inline constexpr char16_t kSyncFolderName[] = u"SRVSHARE";
inline constexpr char16_t kServiceKey[] = u"Software\\ORVEN\\ZMBIDISS";

inline winsim::MachineProfile TerminalServerProfile() {
  winsim::MachineProfile profile;
  profile.terminal_server = true;
  return profile;
}

// A file that cannot be opened gives an empty string, so callers cannot tell it from an empty
// file.
inline std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Creates the folders on the way and replaces an existing file. Binary mode keeps line ends as
// given, so the bytes can be compared later.
inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A failed assertion leaves only this helper; the test is marked as failed, but the calling
// function carries on.
inline void SetMachineDword(const std::u16string& subkey, const std::u16string& name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

inline void SetMachineText(const std::u16string& subkey, const std::u16string& name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The byte count includes the closing zero: "SRV" would be stored as 8 bytes.
  RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

// The print server: a machine root of its own, written on the host as that machine would hold it.
class PrintServer {
 public:
  // The process number keeps parallel test runs apart and the counter keeps servers within one
  // process apart. Whatever an earlier process with the same number left behind is removed before
  // the machine is created.
  PrintServer() {
    root_ = std::filesystem::temp_directory_path() /
            ("zema-server-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter()));
    std::filesystem::remove_all(root_);
    winsim::CreateMachine(root_, winsim::MachineProfile{});
  }
  ~PrintServer() {
    std::error_code error;
    // The error-code form is used because an exception must not leave a destructor; a folder that
    // cannot be removed is simply left.
    std::filesystem::remove_all(root_, error);
  }
  // The object owns its folder, and the destructor of a copy would delete it while the original
  // still uses it.
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path Zema() const { return root_ / "drive/c/_zema"; }

  // Writes a fresh profile, so settings other than these two return to their defaults.
  void SetVersion(DWORD major, DWORD platform) {
    winsim::MachineProfile profile;
    profile.major_version = major;
    profile.platform_id = platform;
    winsim::WriteMachineProfile(root_ / "machine.ini", profile);
  }

  // The shared printer with `values` in "PrinterDriverData" and `devmode` as its default.
  void SharePrinter(const std::vector<std::pair<std::u16string, std::vector<BYTE>>>& values,
                    const std::vector<BYTE>& devmode) {
    // The spooler state is built from nothing and overwrites the file, so a second call replaces
    // the printer and its values instead of adding to them. The next identifier is 2 because this
    // printer takes 1.
    winsim::spooler::State state;
    winsim::spooler::PrinterRecord printer;
    printer.id = 1;
    printer.name = u"Server Printer";
    printer.share = u"SHARE";
    printer.driver = kSampleDriver;
    printer.port = u"LPT1:";
    printer.devmode = devmode;
    winsim::spooler::DataKey key{u"PrinterDriverData", {}};
    for (const auto& [name, data] : values) key.values.push_back({name, winsim::spooler::Value{REG_BINARY, data}});
    printer.keys.push_back(key);
    state.printers.push_back(printer);
    state.next_printer_id = 2;
    WriteFile(root_ / "spooler/spooler.db", winsim::spooler::SerializeState(state));
  }

 private:
  static int& Counter() {
    // The function's static is shared by the objects of this class. It is raised before use, so
    // the first server gets number 1.
    static int counter = 0;
    return counter;
  }
  std::filesystem::path root_;
};

// The client terminal server with the connection printer and the service.
class ServerSyncTest : public ::testing::Test {
 protected:
  // The machine is a terminal server from the moment it is constructed, before SetUp installs
  // anything on it.
  ServerSyncTest() : machine_(CoreVariant::Ui, TerminalServerProfile()) {}

  // The order matters. The libraries, the switch and the server's location are in place before the
  // context is opened; the context then supplies the settings path and the item table from which
  // the server's contents are made. The log is cleared last, so a test sees only the calls it
  // causes.
  void SetUp() override {
    ASSERT_TRUE(machine_.InstallDriver());
    ASSERT_TRUE(machine_.InstallStandIn("orvtse.dll")) << "set ZEMA_BIN_DIR to the built libraries";
    for (const char* library : {"ZMBIDISS.dll", "RUZIVUDU.dll"})
      std::filesystem::copy_file(std::filesystem::path(std::getenv("ZEMA_BIN_DIR")) / library,
                                 machine_.root() / "drive/c/Windows/System32" / library,
                                 std::filesystem::copy_options::overwrite_existing);
    SetMachineDword(serversync::kFlagKey, serversync::kFlag7, 1);
    // The service's key maps the server name SRV to the host folder of the other machine. Widening
    // character by character is right only for a plain ASCII path.
    const std::string root = server_.root().string();
    SetMachineText(std::u16string(kServiceKey) + u"\\Servers\\SRV", u"Root", std::u16string(root.begin(), root.end()));
    // The server and printer names together give the connection "\\SRV\SHARE", the name that is
    // opened below.
    PRINTER_INFO_2W info{};
    info.pServerName = const_cast<LPWSTR>(u"\\\\SRV");
    info.pPrinterName = const_cast<LPWSTR>(u"SHARE");
    info.pDriverName = const_cast<LPWSTR>(kSampleDriver);
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE added = AddPrinterW(const_cast<LPWSTR>(u"\\\\SRV"), 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();
    ClosePrinter(added);
    // The sync runs where the printer is installed, with a handle that may change it.
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSyncPrinter), &printer_, &access));
    context_ = Open();
    ASSERT_NE(context_, nullptr);
    settings_ini_ = PathGetSettingsIni(context_);
    // The printer's settings as its installation left them.
    MakeFolderOf(settings_ini_);
    // A count of 0 means the client starts without presets, while the server's INI offers one.
    ASSERT_TRUE(WritePrivateProfileStringW(ContextGetPrinterSection(context_), u"Count", u"0", settings_ini_.c_str()));
    char16_t bidi[MAX_PATH] = {};
    ASSERT_TRUE(BidiIniPath(context_, bidi));
    MakeFolderOf(bidi);
    ShareServerItems();
    WriteServerFiles();
    ClearLog();
  }

  // The contexts were opened with this printer handle, so they are released before it is closed.
  void TearDown() override {
    for (DriverContext* context : opened_) ContextRelease(context, kReleaseDestroy);
    ClosePrinter(printer_);
  }

  // Creates each level in turn, since CreateDirectoryW makes only the last one. For
  // "C:\_zema\SRVSHARE\a.ini" the search starts behind "C:\", creates "C:\_zema", and the final
  // call creates the full folder. Results are ignored because a level that already exists also
  // fails.
  static void MakeFolderOf(const std::u16string& file) {
    const std::u16string folder = file.substr(0, file.rfind(u'\\'));
    for (size_t at = 3; at != std::u16string::npos; at = folder.find(u'\\', at + 1))
      CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
  }

  DriverContext* Open() {
    DriverContext* context = ContextOpenMode(printer_, printer_, kModeNoAdminCheck, kClassSheets);
    if (context) opened_.push_back(context);
    return context;
  }

  // Device items of area 2 kept in printer data as 4-byte values: the server holds each with
  // the value 1.
  void ShareServerItems() {
    // The item table itself selects the values, so the list follows the model. Rows without a
    // value name, or not of a bit kind, are passed over. The four bytes 1, 0, 0, 0 are the number
    // 1 with its low byte first, and the names are kept for the tests to check.
    std::vector<std::pair<std::u16string, std::vector<BYTE>>> values;
    for (int i = 0; i < context_->items->count; ++i) {
      const ModelItem& row = context_->items->rows[i];
      if (ItemArea(row) != 2 || row.storage != 1 || !row.value_name || !ItemIsBitKind(ItemKind(row))) continue;
      server_values_.push_back(row.value_name);
      values.push_back({row.value_name, {1, 0, 0, 0}});
    }
    server_.SharePrinter(values, {});
  }

  std::u16string SettingsName() const { return settings_ini_.substr(settings_ini_.rfind(u'\\') + 1); }
  std::string SettingsNameA() const {
    const std::u16string name = SettingsName();
    return std::string(name.begin(), name.end());
  }

  // The server's settings INI: one preset and one quality set, each in a folder of its own.
  void WriteServerFiles(const std::string& preset_path = "C:\\_zema\\presets\\server1.zst") {
    // These bidirectional settings go into an INI of their own, next to the settings INI.
    WriteFile(server_.Zema() / "orvbidi.ini", "[SHARE]\nBidiFlag=1\nBidiFunc=6\n");
    WriteFile(server_.Zema() / SettingsNameA(),
              "[SHARE]\nCount=1\nPresetList0=" + preset_path + "\nPresetList0Name=Server preset\n"
              "PresetList0Comment=from the server\nQualityCount=1\nQualityList0=C:\\_zema\\qual\\q1.zst\n"
              "QualityList0Name=Server quality\n");
    // Written at this place whatever preset_path says: another path changes only the INI entry, so
    // a test can point it at a file that does not exist.
    WriteFile(server_.Zema() / "presets/server1.zst", "[SHARE]\nZstVersion=1\n");
    WriteFile(server_.Zema() / "qual/q1.zst", "[SHARE]\nZstVersion=1\n");
  }

  // The host folder behind the client's "C:\_zema"; SyncIni gives the same area as a Windows path.
  std::filesystem::path ClientZema() const { return machine_.root() / "drive/c/_zema"; }
  std::filesystem::path SyncFolder() const { return ClientZema() / "SRVSHARE"; }

  std::string Log() { return CallLog("ZbsCallLog"); }
  void ClearLog() { CallLog("ZbsClearLog"); }

  // The answer is stored under the name of the export it is meant for, so several exports can be
  // set independently.
  void Refuse(const char16_t* export_name, DWORD answer) {
    SetMachineDword(std::u16string(kServiceKey) + u"\\Refuse", export_name, answer);
  }

  // Everything a failed sync must leave as it was: the printer's data and every file of the
  // shared client folder, the settings INI included.
  struct Stored {
    std::map<std::u16string, std::vector<BYTE>> values;
    std::map<std::string, std::string> files;
    bool operator==(const Stored&) const = default;
  };
  // Take one before the sync and one after it; the defaulted comparison then covers names as well
  // as contents, so an added, removed or altered entry makes the two differ.
  Stored Snapshot() const {
    Stored stored;
    for (auto& [name, value] : ListPrinterData(printer_)) stored.values[name] = std::move(value.second);
    // With the error code, a client folder that does not exist yet gives no entries instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ClientZema(), error))
      if (entry.is_regular_file()) stored.files[entry.path().string()] = FileBytes(entry.path());
    // The settings INI wherever it lives.
    std::string ini(settings_ini_.begin() + 3, settings_ini_.end());
    for (char& c : ini)
      if (c == '\\') c = '/';
    stored.files["settings INI"] = FileBytes(machine_.root() / "drive/c" / ini);
    return stored;
  }

  // 0xFFFFFFFF means the value could not be read, so a test should not store that number itself.
  DWORD PrinterDword(const char16_t* name) {
    DWORD value = 0, type = 0, needed = 0;
    if (GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(&value), sizeof value,
                        &needed) != ERROR_SUCCESS)
      return 0xFFFFFFFF;
    return value;
  }

  std::u16string SyncIni() const {
    return u"C:\\_zema\\SRVSHARE\\" + SettingsName();
  }
  // The default 0 also covers an INI that was never created, so 0 does not show that a sync took
  // place.
  UINT SyncFlag() const { return GetPrivateProfileIntW(u"delvos", u"DelvosFlg", 0, SyncIni().c_str()); }

  // Members are built in this order and destroyed in reverse, so the server's folder exists for as
  // long as the client machine does.
  PrintServer server_;
  DriverMachine machine_;
  HANDLE printer_ = nullptr;
  DriverContext* context_ = nullptr;
  std::u16string settings_ini_;
  // The value names ShareServerItems gave the server, in table order.
  std::vector<std::u16string> server_values_;

 private:
  std::string CallLog(const char* export_name) {
    // The library is loaded just for this call and released again at the end, so the reference
    // taken here is balanced on the path that reaches its exports.
    HMODULE module = LoadLibraryW(u"C:\\Windows\\System32\\ZMBIDISS.dll");
    if (!module) return "(not loaded)";
    const auto address = GetProcAddress(module, export_name);
    std::string text;
    if (address && std::string(export_name) == "ZbsCallLog") {
      auto log = reinterpret_cast<DWORD(WINAPI*)(char*, DWORD)>(reinterpret_cast<void*>(address));
      // The first call asks for the size, which includes the closing zero; the second fills the
      // text. The zero is then cut off, and the check for an empty text keeps the size from
      // wrapping below 0.
      text.resize(log(nullptr, 0));
      log(text.data(), static_cast<DWORD>(text.size()));
      text.resize(text.size() ? text.size() - 1 : 0);
    } else if (address) {
      // The clearing export takes no arguments and returns nothing, so it needs a different
      // signature from the log export and the text stays empty.
      reinterpret_cast<void(WINAPI*)()>(reinterpret_cast<void*>(address))();
    }
    FreeLibrary(module);
    return text;
  }

  std::vector<DriverContext*> opened_;
};

}  // namespace zema::testing
