// Plug-in discovery: the plug-ins of a category registered in the machine's registry and listed
// in "ZEMAPLUG.ini" of the driver folder. Anyone who installs a package writes both, so their
// names, texts and numbers are outside input. Whatever they hold, every record found has an
// identifier and texts of at most the length the registry takes, an install path that is only
// ever a file directly in the driver folder, and the filter chain built from the list holds each
// install path and ends with the spooler's library and its null entry (no chain without a library).
//
// Input: byte 0 picks the category (bits 0-1); byte 1 is the length of the registry part that
// follows, the rest is the INI. The registry part is lines of tab-separated fields: a flags byte,
// then the identifier, "Name", "InstallPath", "ForceRAW" and "PerPrinter". Flags: bit 0 stores
// "Name" as binary, bit 1 stores "InstallPath" as an expandable string, bit 2 leaves the texts
// without their terminating zero; the two numbers are stored as DWORD values of exactly the
// field's bytes (so of any size). The registry and the INI are emptied after the input.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver_fixture.h"
#include "clients/plugin_registry.h"
#include "split_text.h"

namespace {

using namespace zema;
using fuzzing::Check;

constexpr char kDriverDir[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3";
constexpr char kSplPath[] = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\ZEMASPL.DLL";
constexpr const char* kCategories[] = {kPluginCategoryTabPage, kPluginCategoryUiControl, kPluginCategoryFilter,
                                       kPluginCategoryFilter};

using zema::fuzzing::Split;

void SetValue(HKEY key, const char* name, DWORD type, std::string_view bytes) {
  RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
}

// One registry plug-in per line. A subkey name cannot hold a backslash, so one in the input
// stands for another character.
void Register(const char* category, std::string_view part) {
  for (std::string_view line : Split(part, '\n')) {
    if (line.size() < 2) continue;
    const auto flags = static_cast<std::uint8_t>(line[0]);
    const std::vector<std::string_view> fields = Split(line.substr(1), '\t');
    std::string id(fields[0]);
    for (char& c : id)
      if (c == '\\' || c == 0) c = '_';
    if (id.empty()) continue;
    const std::string path = std::string(kPluginRegistryKey) + "\\" + category + "\\" + id;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      continue;
    auto text = [&](std::string_view field) {
      std::string value(field);
      if (!(flags & 4)) value.push_back('\0');
      return value;
    };
    if (fields.size() > 1) SetValue(key, "Name", (flags & 1) ? REG_BINARY : REG_SZ, text(fields[1]));
    if (fields.size() > 2) SetValue(key, "InstallPath", (flags & 2) ? REG_EXPAND_SZ : REG_SZ, text(fields[2]));
    if (fields.size() > 3) SetValue(key, "ForceRAW", REG_DWORD, fields[3]);
    if (fields.size() > 4) SetValue(key, "PerPrinter", REG_DWORD, fields[4]);
    RegCloseKey(key);
  }
}

// Removes every plug-in key the input made (each plug-in key has no subkeys of its own).
void Unregister() {
  for (const char* category : {kPluginCategoryTabPage, kPluginCategoryUiControl, kPluginCategoryFilter}) {
    const std::string path = std::string(kPluginRegistryKey) + "\\" + category;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) continue;
    for (;;) {
      char name[512] = {};
      DWORD length = sizeof name;
      if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      if (RegDeleteKeyA(key, name) != ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
  }
}

bool Bounded(const char* text) { return !text || std::strlen(text) <= static_cast<std::size_t>(kPluginTextChars); }

// A path the driver may load: the driver folder, a backslash and a bare file name.
bool InDriverFolder(const char* path) {
  const std::size_t folder = std::strlen(kDriverDir);
  if (std::strlen(path) <= folder + 1 || path[folder] != '\\') return false;
  for (std::size_t i = 0; i < folder; ++i)
    if (std::tolower(static_cast<unsigned char>(path[i])) != std::tolower(static_cast<unsigned char>(kDriverDir[i])))
      return false;
  const char* name = path + folder + 1;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* c = name; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
  return true;
}

struct Fixture {
  std::filesystem::path ini = fuzzing::PrinterMachine().DriverFolder() / kPluginIniName;
};

Fixture& Fixed() {
  static auto* fixture = new Fixture();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Fixture& fixture = Fixed();
  const char* category = kCategories[data[0] & 3];
  const std::size_t registry = data[1] < size - 2 ? data[1] : size - 2;
  Register(category, std::string_view(reinterpret_cast<const char*>(data + 2), registry));
  std::ofstream(fixture.ini, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data + 2 + registry), static_cast<std::streamsize>(size - 2 - registry));

  PluginList* list = PluginEnumerate(category, kDriverDir);
  Check(!list || (list->count > 0 && list->records), "a list without records");
  int paths = 0;
  for (int i = 0; list && i < list->count; ++i) {
    const PluginRecord* record = list->records[i];
    Check(record && record->id && record->id[0], "a record without an identifier");
    Check(Bounded(record->id) && Bounded(record->name), "a text longer than the registry takes");
    if (record->install_path) {
      Check(InDriverFolder(record->install_path), "an install path outside the driver folder");
      ++paths;
    }
  }
  // With no filter library there is no chain: the document goes straight to the spooler's library.
  PluginIdList* chain = PluginFilterChain(list, kSplPath);
  Check(paths > 0 ? chain && chain->count == paths + 2 : !chain, "the filter chain does not hold every install path");
  Check(!chain || (std::strcmp(chain->ids[chain->count - 2], kSplPath) == 0 && chain->ids[chain->count - 1] == nullptr),
        "the filter chain does not end with the spooler's library");
  PluginFreeIdList(chain);
  PluginFreeList(list);

  Unregister();
  std::error_code error;
  std::filesystem::remove(fixture.ini, error);
  return 0;
}
