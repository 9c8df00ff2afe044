// The settings INI the print-server sync fetched from the server: the server and whoever can
// write its share choose every byte of it, and its preset and quality lists are merged into the
// user's own settings INI. Whatever the file holds, a merge the sync refuses leaves the user's
// INI byte for byte as it was, and a merge it takes reads back in the user's INI as the server
// file has it: each list's count, every entry's file as the bare name the server gave placed in
// the shared folder (nothing where the name is unusable), and every entry's name and comment.
//
// Input: the fetched settings INI. The user's INI and the working settings are put back after
// every input.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "clients/server_sync_record.h"
#include "driver_fixture.h"
#include "host_file.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/preset_entries.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Fixture& fixture = Fixed();
  fixture.fixed.Restore();
  DriverContext* context = fixture.fixed.get();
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
