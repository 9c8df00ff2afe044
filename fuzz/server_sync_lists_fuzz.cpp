// The settings INI the print-server sync fetched from the server: the server and whoever can
// write its share choose every byte of it, and its preset and quality lists are merged into the
// user's own settings INI. Whatever the file holds, a merge the sync refuses leaves the user's
// INI byte for byte as it was, and a merge it takes reads back in the user's INI as the server
// file has it: each list's count, every entry's file as the bare name the server gave placed in
// the shared folder (nothing where the name is unusable), and every entry's name and comment.
//
// An input that starts with a NUL byte (which no INI does) is instead what the server answers for
// its printer data: the sync reads the device items of the server's printer into the record's
// waiting values. A value waits exactly when the server answered its read with the size the item
// asked for, with the server's bytes, and the item holds them; committed, every waiting value is
// the printer's with the server's type and bytes.
//
// Input: the fetched settings INI. The user's INI and the working settings are put back after
// every input. For the printer data: from the front, one byte per value read (bit 0: the size read
// fails, bits 1-2: the size is the asked one, one less, one more or four times it; bit 3: the read
// fails); from the end backwards, the bytes of the values read; zeros where the input ends.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "clients/server_sync_record.h"
#include "clients/server_sync_interface.h"
#include "driver_fixture.h"
#include "host_file.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
#include "storage/printer_data_view.h"
#include "storage/user_list_presets.h"

namespace {

using namespace zema;
namespace fs = std::filesystem;

// The server's printer: its section in the fetched file.
constexpr char16_t kServerPrinter[] = u"Zema Sample";

struct Fixture {
  fuzzing::FixedContext fixed;
  ServerSyncRecord record;
  char16_t source[MAX_PATH] = {};  // the fetched INI
  char16_t shared[MAX_PATH] = {};
  std::u16string target;           // the user's INI
  fs::path source_host, target_host;
  Fixture() {
    DriverContext* context = fixed.get();
    lstrcpynW(record.server_printer, kServerPrinter, MAX_PATH);
    // The sync merges into a user's own settings INI (on a terminal server, in the user's folder;
    // the machine is none, so the context is given one), never into the shared folder's.
    const char16_t* own = PathGetSettingsIni(context);
    if (!own) std::abort();
    const std::u16string user_ini = std::u16string(u"C:\\Users\\fuzz\\") + PathGetFileName(own);
    fs::create_directories(fuzzing::PrinterMachineFileOnDriveC(user_ini.c_str()).parent_path());
    if (!PathNameSettingsIni(context, user_ini.c_str())) std::abort();
    const char16_t* ini = PathGetSettingsIni(context);
    if (!ini || !ServerSyncIniPath(context, source) || PathGetSharedDir(shared, MAX_PATH, context) <= 0) std::abort();
    target = ini;
    source_host = fuzzing::PrinterMachineFileOnDriveC(source);
    target_host = fuzzing::PrinterMachineFileOnDriveC(target.c_str());
  }
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

std::u16string Read(const char16_t* section, const char16_t* key, const char16_t* ini) {
  char16_t value[MAX_PATH] = {};
  IniReadString(section, key, u"", value, MAX_PATH, ini);
  return value;
}

// Each list of the fetched file reads back in the user's INI as the merge writes it.
void CheckMerged(Fixture& fixture, DriverContext* context) {
  const char16_t* local = ContextGetPrinterSection(context);
  const char16_t* source = fixture.source;
  const char16_t* target = fixture.target.c_str();
  struct List {
    const char16_t* count_key;
    bool presets;
  };
  for (const List& list : {List{u"Count", true}, List{u"QualityCount", false}}) {
    fuzzing::Check(Read(kServerPrinter, list.count_key, source) == Read(local, list.count_key, target),
                   "a merged list keeps the server's count");
    const auto count = static_cast<int>(IniReadInt(kServerPrinter, list.count_key, 0, source));
    for (int i = 0; i < count; ++i) {
      char16_t key[32] = {};
      for (int part = 0; part <= (list.presets ? 2 : 1); ++part) {
        if (list.presets)
          PresetFormatKey(key, i, part);
        else
          UserListFormatQualityEntryKey(key, i, part);
        const std::u16string server = Read(kServerPrinter, key, source);
        const std::u16string merged = Read(local, key, target);
        if (part > 0) {
          fuzzing::Check(server == merged, "a merged entry keeps the server's name and comment");
          continue;
        }
        const std::u16string name = ServerSyncFileName(server.c_str());
        fuzzing::Check(merged == (name.empty() ? u"" : std::u16string(fixture.shared) + u"\\" + name),
                       "a merged entry's file is the server's bare name in the shared folder");
      }
    }
  }
}

// The server of the printer-data reads: answers taken from the input in the order of the reads.
struct Server {
  const DriverContext* context = nullptr;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0, at = 0;
  struct Served {
    std::string name;
    std::vector<BYTE> bytes;
    bool asked_size = false;  // the size read answered the size the sync asks for
    bool whole = false;       // and the read answered too
  };
  std::vector<Served> served;
  std::uint8_t control = 0;
  std::size_t back = 0;  // value bytes taken from the input's end
  // The control of the next read, from the input's front; its value bytes, from its end.
  std::uint8_t Next() { return at < size ? data[at++] : 0; }
  std::uint8_t NextByte() { return back < size ? data[size - ++back] : 0; }
};
Server server;

// The bytes the sync asks for the item stored under `value`: its size, or four for a bit.
DWORD AskedSize(const char* value) {
  const DriverContext* context = server.context;
  for (std::int16_t row = 0; row < context->items->count; ++row) {
    const ModelItem& item = context->items->rows[row];
    if (!item.value_name) continue;
    std::string name;
    for (const char16_t* c = item.value_name; *c; ++c) name.push_back(static_cast<char>(*c));
    if (name == value) return ItemIsBitKind(ItemKind(item)) ? 4 : ItemSize(item);
  }
  return 0;
}

// The size the server claims for a value of `asked` bytes.
DWORD ClaimedSize(DWORD asked) {
  switch ((server.control >> 1) & 3) {
    case 0: return asked;
    case 1: return asked - 1;
    case 2: return asked + 1;
    default: return asked * 4;
  }
}

// The size read of a value: the size the input's control byte claims.
DWORD WINAPI ServeSize(serversync::Connection, DWORD, const char*, const char*, const char* value, DWORD* size) {
  server.control = server.Next();
  server.served.push_back({value});
  if (server.control & 1) return 5;
  const DWORD asked = AskedSize(value);
  *size = ClaimedSize(asked);
  server.served.back().asked_size = *size == asked;
  return 0;
}

// The read of a value: its bytes from the input's end.
DWORD WINAPI ServeData(serversync::Connection, DWORD, const char*, const char*, const char*, DWORD size, BYTE* buffer) {
  fuzzing::Check(!server.served.empty(), "a value is read after its size");
  Server::Served& value = server.served.back();
  for (DWORD i = 0; i < size; ++i) value.bytes.push_back(server.NextByte());
  std::memcpy(buffer, value.bytes.data(), size);
  if (server.control & 8) return 5;
  value.whole = value.asked_size;
  return 0;
}

// A printer-data value as the printer holds it; none when it has none.
std::optional<std::pair<DWORD, std::vector<BYTE>>> PrinterValue(HANDLE printer, const std::u16string& name) {
  DWORD type = 0, needed = 0;
  GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), &type, nullptr, 0, &needed);
  std::vector<BYTE> data(needed);
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), &type, data.data(), needed, &needed) != ERROR_SUCCESS)
    return std::nullopt;
  data.resize(needed);
  return std::make_pair(type, data);
}

// The waiting values committed: each reads back from the printer's data with the server's type
// and bytes, and the preset refresh is asked. The printer's data is put back after.
void CommitValues(ServerSyncRecord& record, DriverContext* context) {
  // The sync writes with the rights of the service's caller, who administers the printer.
  static HANDLE administered = [] {
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE opened = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(zema::testing::kSamplePrinter), &opened, &rights)) std::abort();
    return opened;
  }();
  HANDLE printer = administered;
  const HANDLE own = context->printer;
  context->printer = printer;
  std::vector<ServerSyncValue> expected = record.pending;
  const DWORD one = 1;
  expected.push_back({u"PresetRefresh", REG_DWORD, {reinterpret_cast<const BYTE*>(&one), reinterpret_cast<const BYTE*>(&one) + 4}});
  std::vector<std::optional<std::pair<DWORD, std::vector<BYTE>>>> before;
  for (const ServerSyncValue& value : expected) before.push_back(PrinterValue(printer, value.name));
  fuzzing::Check(ServerSyncCommitValues(&record, context), "the waiting values are committed");
  for (const ServerSyncValue& value : expected) {
    const auto held = PrinterValue(printer, value.name);
    fuzzing::Check(held && held->first == value.type && held->second == value.data,
                   "a committed value is the printer's, as the server gave it");
  }
  for (std::size_t i = expected.size(); i-- > 0;) {
    auto* name = const_cast<LPWSTR>(expected[i].name.c_str());
    if (before[i])
      SetPrinterDataW(printer, name, before[i]->first, before[i]->second.data(), static_cast<DWORD>(before[i]->second.size()));
    else
      DeletePrinterDataW(printer, name);
  }
  PrnDataViewsChanged();
  context->printer = own;
}

// The device items of the server's printer read into the record's waiting values.
void LoadServerItems(Fixture& fixture, DriverContext* context, const std::uint8_t* data, std::size_t size) {
  server = Server{context, data, size};
  ServerSyncRecord& record = fixture.record;
  record.pending.clear();
  record.preset_refresh = false;
  record.connected = true;
  record.entries[serversync::kGetPrinterDataSize] = reinterpret_cast<FARPROC>(&ServeSize);
  record.entries[serversync::kGetPrinterData] = reinterpret_cast<FARPROC>(&ServeData);
  ServerSyncLoadServerItems(&record, context);
  fuzzing::Check(record.preset_refresh, "a load of the server's items asks for a preset refresh");
  std::size_t waiting = 0;
  for (const Server::Served& value : server.served) {
    if (!value.whole) continue;
    fuzzing::Check(waiting < record.pending.size(), "every value the server gave whole waits");
    const ServerSyncValue& pending = record.pending[waiting++];
    std::string name;
    for (char16_t c : pending.name) name.push_back(static_cast<char>(c));
    fuzzing::Check(name == value.name && pending.data == value.bytes, "a waiting value is the server's, byte for byte");
    fuzzing::Check(pending.type == REG_BINARY || pending.type == REG_DWORD, "a waiting value is of a printer-data type");
    for (std::int16_t row = 0; row < context->items->count; ++row) {
      const ModelItem& item = context->items->rows[row];
      if (!item.value_name || item.value_name != pending.name || ItemIsBitKind(ItemKind(item))) continue;
      const std::uint8_t* held = ItemDescGetValuePtr(context, &item);
      fuzzing::Check(held && ItemSize(item) == value.bytes.size() && std::equal(value.bytes.begin(), value.bytes.end(), held),
                     "an item read from the server holds the server's bytes");
    }
  }
  fuzzing::Check(waiting == record.pending.size(), "only the values the server gave whole wait");
  CommitValues(record, context);
  record.pending.clear();
  record.connected = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
  if (size > 0 && data[0] == 0) {
    LoadServerItems(fixture, context, data + 1, size - 1);
    fixture.fixed.Restore();
    return 0;
  }
  std::ofstream(fixture.source_host, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::optional<std::string> before = fuzzing::ReadHostFile(fixture.target_host);
  if (ServerSyncMergeLists(&fixture.record, context))
    CheckMerged(fixture, context);
  else
    fuzzing::Check(fuzzing::ReadHostFile(fixture.target_host) == before, "a refused merge leaves the user's INI as it was");
  fuzzing::PutBackHostFile(fixture.target_host, before);
  fixture.fixed.Restore();
  return 0;
}
