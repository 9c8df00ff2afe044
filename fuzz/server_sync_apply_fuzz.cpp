// The configuration the print-server sync copied, applied at the user's next document properties:
// the copy comes from the server and whoever can write its share, and the apply step writes it
// into the user's settings. A copy the step takes reads back in the user's settings INI as it was
// copied (each list's count, every entry's name and comment, its file placed in the shared
// folder) and is marked applied on the printer and in the copy; a copy it refuses changes nothing
// stored: the user's settings INI, the bidirectional INI, the printer's data and every file of the
// shared client folder, the copy itself included, stay byte for byte as they were.
//
// The terminal server, its connection to the print server and the sync that copies the server's
// configuration are set up once for the process; every input starts from what that sync left.
//
// Input: byte 0 bit 0 the copy is made from the rest, else the rest is the copy's bytes as they
// are (after the mark of a copy waiting to be applied). A made copy: bytes 1 and 2 the number of
// presets and quality sets (0 to 16), then the entries' names and comments, separated by 0xFF
// bytes, each byte one character of a plain alphabet.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../tests/common/driver_machine.h"
#include "../tests/common/printer_data_list.h"
#include "clients/bidi_client.h"
#include "clients/server_sync.h"
#include "clients/server_sync_interface.h"
#include "clients/server_sync_record.h"
#include "features/presets/preset_list.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "driver_fixture.h"
#include "fuzz_check.h"
#include "host_file.h"
#include "machine_cleanup.h"
#include "spooler/store.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/user_list_presets.h"
#include "winsim/machine.h"
#include "winsim/testing.h"

namespace {

using namespace zema;
using fuzzing::Check;
using fuzzing::Narrow;
namespace fs = std::filesystem;

constexpr char16_t kSyncPrinter[] = u"\\\\SRV\\SHARE";
constexpr char16_t kServerSection[] = u"SHARE";
constexpr char16_t kServiceKey[] = u"Software\\ORVEN\\ZMBIDISS";
constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,_-+()!#$%&=[]{}~";

winsim::MachineProfile TerminalServer() {
  winsim::MachineProfile profile;
  profile.terminal_server = true;
  return profile;
}

std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }
void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  fuzzing::PutBackHostFile(file, text);
}

void SetMachineValue(const std::u16string& subkey, const std::u16string& name, DWORD type, const void* data,
                     DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    std::abort();
  RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

// Everything the apply step may write: the printer's data and the files of the client's shared
// folder (the copy among them), the user's settings INI and the bidirectional INI.
struct Stored {
  zema::testing::PrinterDataValues values;
  std::map<fs::path, std::string> files;
  bool operator==(const Stored&) const = default;
};

struct Fixture {
  zema::testing::DriverMachine machine{CoreVariant::Ui, TerminalServer()};
  fs::path server_root;
  HANDLE printer = nullptr;
  DriverContext* context = nullptr;
  std::optional<fuzzing::FixedContext> fixed;
  fs::path client_zema, settings_host, bidi_host, copy_host, copied_bidi_host;
  std::u16string shared;
  Stored synced;
  void(WINAPI* clear_log)() = nullptr;

  Fixture() {
    setenv("ZEMA_BIN_DIR", ZEMA_BIN_DIR_PATH, 0);
    fuzzing::RemoveAtExit(machine.root());
    if (!machine.InstallDriver() || !machine.InstallStandIn("orvtse.dll")) std::abort();
    for (const char* library : {"ZMBIDISS.dll", "RUZIVUDU.dll"})
      fs::copy_file(fs::path(ZEMA_BIN_DIR_PATH) / library, machine.root() / "drive/c/Windows/System32" / library,
                    fs::copy_options::overwrite_existing);
    // The service library stays loaded for the process: the fuzzer keeps reading the coverage
    // counters of a library once loaded, and a library let go between inputs takes them along.
    HMODULE service = LoadLibraryW(u"C:\\Windows\\System32\\ZMBIDISS.dll");
    if (!service || !LoadLibraryW(u"C:\\Windows\\System32\\RUZIVUDU.dll") ||
        !LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\orvtse.dll"))
      std::abort();
    clear_log = reinterpret_cast<void(WINAPI*)()>(GetProcAddress(service, "ZbsClearLog"));
    const DWORD on = 1;
    SetMachineValue(serversync::kFlagKey, serversync::kFlag7, REG_DWORD, &on, sizeof on);

    // The print server: a machine of its own with the shared printer and its configuration.
    server_root = machine.root().parent_path() / (machine.root().filename().string() + "-server");
    fuzzing::RemoveAtExit(server_root);
    winsim::CreateMachine(server_root, winsim::MachineProfile{});
    const std::u16string root = Wide(server_root.string());
    SetMachineValue(std::u16string(kServiceKey) + u"\\Servers\\SRV", u"Root", REG_SZ, root.c_str(),
                    static_cast<DWORD>((root.size() + 1) * sizeof(char16_t)));
    winsim::spooler::State state;
    winsim::spooler::PrinterRecord shared_printer;
    shared_printer.id = 1;
    shared_printer.name = u"Server Printer";
    shared_printer.share = kServerSection;
    shared_printer.driver = zema::testing::kSampleDriver;
    shared_printer.port = u"LPT1:";
    state.printers.push_back(shared_printer);
    state.next_printer_id = 2;
    WriteFile(server_root / "spooler/spooler.db", winsim::spooler::SerializeState(state));

    // The connection printer of the terminal server, opened as the sync opens it.
    PRINTER_INFO_2W info{};
    info.pServerName = const_cast<LPWSTR>(u"\\\\SRV");
    info.pPrinterName = const_cast<LPWSTR>(kServerSection);
    info.pDriverName = const_cast<LPWSTR>(zema::testing::kSampleDriver);
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pPrintProcessor = const_cast<LPWSTR>(u"winprint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE added = AddPrinterW(const_cast<LPWSTR>(u"\\\\SRV"), 2, reinterpret_cast<LPBYTE>(&info));
    if (!added) std::abort();
    ClosePrinter(added);
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(kSyncPrinter), &printer, &access)) std::abort();
    context = ContextOpenMode(printer, printer, kModeNoAdminCheck, kClassSheets);
    if (!context || !context->working_devmode) std::abort();
    const char16_t* ini = PathGetSettingsIni(context);
    char16_t bidi[MAX_PATH] = {}, copy[MAX_PATH] = {}, shared_dir[MAX_PATH] = {};
    if (!ini || !BidiIniPath(context, bidi) || !ServerSyncIniPath(context, copy) ||
        PathGetSharedDir(shared_dir, MAX_PATH, context) <= 0)
      std::abort();
    shared = shared_dir;
    client_zema = machine.root() / "drive/c/_zema";
    settings_host = fuzzing::HostPathOnDriveC(machine.root(), ini);
    bidi_host = fuzzing::HostPathOnDriveC(machine.root(), bidi);
    copy_host = fuzzing::HostPathOnDriveC(machine.root(), copy);
    copied_bidi_host = copy_host.parent_path() / "orvbidi.ini";
    if (settings_host.empty() || bidi_host.empty() || copy_host.empty()) std::abort();
    WriteFile(settings_host, "[" + Narrow(ContextGetPrinterSection(context)) + "]\r\nCount=0\r\n");
    fs::create_directories(bidi_host.parent_path());

    // The server's configuration: one preset and one quality set, and its bidirectional INI.
    const fs::path zema = server_root / "drive/c/_zema";
    WriteFile(zema / "orvbidi.ini", "[SHARE]\nBidiFlag=1\nBidiFunc=6\n");
    WriteFile(zema / settings_host.filename(),
              "[SHARE]\nCount=1\nPresetList0=C:\\_zema\\presets\\server1.zst\nPresetList0Name=Server preset\n"
              "PresetList0Comment=from the server\nQualityCount=1\nQualityList0=C:\\_zema\\qual\\q1.zst\n"
              "QualityList0Name=Server quality\n");
    WriteFile(zema / "presets/server1.zst", "[SHARE]\nZstVersion=1\n");
    WriteFile(zema / "qual/q1.zst", "[SHARE]\nZstVersion=1\n");
    if (ServerSyncRunVariant7(context) != 1) std::abort();
    fixed.emplace(context);
    synced = Snapshot();
  }

  Stored Snapshot() const {
    Stored stored;
    stored.values = zema::testing::ListPrinterData(printer);
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(client_zema, error))
      if (entry.is_regular_file()) stored.files[entry.path()] = *fuzzing::ReadHostFile(entry.path());
    for (const fs::path& file : {settings_host, bidi_host})
      if (auto bytes = fuzzing::ReadHostFile(file)) stored.files[file] = *bytes;
    return stored;
  }

  // Everything back as the sync left it.
  void PutBack() {
    const Stored now = Snapshot();
    for (const auto& [name, value] : now.values)
      if (!synced.values.contains(name)) DeletePrinterDataW(printer, const_cast<LPWSTR>(name.c_str()));
    for (const auto& [name, value] : synced.values) {
      auto held = now.values.find(name);
      if (held == now.values.end() || held->second != value)
        SetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), value.first, const_cast<BYTE*>(value.second.data()),
                        static_cast<DWORD>(value.second.size()));
    }
    for (const auto& [file, bytes] : now.files)
      if (!synced.files.contains(file)) fuzzing::PutBackHostFile(file, std::nullopt);
    for (const auto& [file, bytes] : synced.files) {
      auto held = now.files.find(file);
      if (held == now.files.end() || held->second != bytes) fuzzing::PutBackHostFile(file, bytes);
    }
    fixed->Restore();
    if (clear_log) clear_log();
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

std::u16string Read(const char16_t* section, const char16_t* key, const char16_t* ini) {
  char16_t value[kPresetValueChars] = {};
  IniReadString(section, key, u"", value, kPresetValueChars, ini);
  return value;
}

// One list of a made copy: its entries' file names, names and comments.
struct MadeList {
  const char16_t* count_key;
  bool presets;
  std::vector<std::u16string> files, names, comments;
};

std::u16string Key(const MadeList& list, int index, int part) {
  char16_t key[32] = {};
  if (list.presets)
    PresetFormatKey(key, index, part);
  else
    UserListFormatQualityEntryKey(key, index, part);
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Fixture& fixture = Fixed();
  DriverContext* context = fixture.context;
  const bool made = data[0] & 1;
  std::string copy = "[delvos]\r\nDelvosFlg=1\r\n";
  MadeList lists[] = {{u"Count", true, {}, {}, {}}, {u"QualityCount", false, {}, {}, {}}};
  if (made) {
    // Texts from the input, one after another.
    std::size_t at = 3;
    auto next_text = [&] {
      std::u16string text;
      for (; at < size && data[at] != 0xFF; ++at)
        text.push_back(static_cast<char16_t>(kAlphabet[data[at] % (sizeof kAlphabet - 1)]));
      ++at;
      return text;
    };
    copy += "[SHARE]\r\n";
    for (int k = 0; k < 2; ++k) {
      MadeList& list = lists[k];
      const int count = (size > 1u + k ? data[1 + k] : 0) % (kListEntries + 1);
      copy += Narrow(list.count_key) + "=" + std::to_string(count) + "\r\n";
      for (int i = 0; i < count; ++i) {
        list.files.push_back(u"made" + Wide(std::to_string(k * kListEntries + i)) + u".zst");
        list.names.push_back(next_text());
        list.comments.push_back(list.presets ? next_text() : u"");
        copy += Narrow(Key(list, i, 0)) + "=C:\\_zema\\server\\" + Narrow(list.files.back()) + "\r\n";
        copy += Narrow(Key(list, i, 1)) + "=" + Narrow(list.names.back()) + "\r\n";
        if (list.presets) copy += Narrow(Key(list, i, 2)) + "=" + Narrow(list.comments.back()) + "\r\n";
      }
    }
  } else {
    copy.append(reinterpret_cast<const char*>(data + 1), size - 1);
  }
  fuzzing::PutBackHostFile(fixture.copy_host, copy);
  Stored before = fixture.Snapshot();

  ServerSyncApplyCopied(context);

  char16_t copy_ini[MAX_PATH] = {};
  if (!ServerSyncIniPath(context, copy_ini)) std::abort();
  const Stored after = fixture.Snapshot();
  if (after == before) {
    Check(!made, "a well-made copy is applied");
  } else {
    // Whatever the step wrote, it applied the whole copy and marked it so.
    const auto held = after.values.find(u"DelvosIni");
    Check(held != after.values.end() && held->second.second.size() == 4 && held->second.second[0] == 2,
          "an applied copy is marked applied on the printer");
    Check(IniReadInt(u"delvos", u"DelvosFlg", 0, copy_ini) == 2, "an applied copy is marked applied in the copy");
    const char16_t* local = ContextGetPrinterSection(context);
    const std::u16string target = PathGetSettingsIni(context);
    if (made) {
      for (const MadeList& list : lists) {
        Check(IniReadInt(local, list.count_key, 0, target.c_str()) == list.files.size(),
              "an applied list keeps the copy's count");
        for (std::size_t i = 0; i < list.files.size(); ++i) {
          const int index = static_cast<int>(i);
          Check(Read(local, Key(list, index, 0).c_str(), target.c_str()) == fixture.shared + u"\\" + list.files[i],
                "an applied entry's file is the copy's bare name in the shared folder");
          Check(Read(local, Key(list, index, 1).c_str(), target.c_str()) == list.names[i],
                "an applied entry keeps the copy's name");
          if (list.presets)
            Check(Read(local, Key(list, index, 2).c_str(), target.c_str()) == list.comments[i],
                  "an applied entry keeps the copy's comment");
        }
      }
    } else {
      for (const MadeList& list : lists) {
        Check(Read(local, list.count_key, target.c_str()) == Read(kServerSection, list.count_key, copy_ini),
              "an applied list keeps the copy's count");
        const auto count = static_cast<int>(IniReadInt(kServerSection, list.count_key, 0, copy_ini));
        Check(count >= 0 && count <= kListEntries, "an applied list keeps its bound");
        for (int i = 0; i < count; ++i)
          for (int part = 1; part <= (list.presets ? 2 : 1); ++part)
            Check(Read(local, Key(list, i, part).c_str(), target.c_str()) ==
                      Read(kServerSection, Key(list, i, part).c_str(), copy_ini),
                  "an applied entry keeps the copy's name and comment");
      }
    }
    // Applied once: a second apply changes nothing.
    ServerSyncApplyCopied(context);
    Check(fixture.Snapshot() == after, "an applied copy is not applied again");
  }
  fixture.PutBack();
  return 0;
}
