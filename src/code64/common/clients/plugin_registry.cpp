// Discovery of the plug-ins of a category. Each call reads the registry and the INI afresh and
// hands its caller a list of its own. An allocation failure frees everything made so far.
#include "clients/plugin_registry.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "system/memory.h"
#include "winsim/win32.h"

namespace zema {
namespace {

constexpr DWORD kNameBytes = kPluginTextChars + 1;   // a subkey name or INI value that fits
constexpr DWORD kValueBytes = kPluginTextChars + 2;  // a registry string of this size is too long
// "Count" of an INI category is outside input; no package lists more plug-ins than this.
constexpr int kMostIniIds = 1024;

char* DupText(const char* text) {
  const std::size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(MemAllocZero(length + 1));
  if (copy) std::memcpy(copy, text, length);
  return copy;
}

// Identifiers and folders compare as the registry compares names: without case.
bool SameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

bool Contains(const PluginIdList* list, const char* id) {
  for (int i = 0; list && i < list->count; ++i)
    if (SameNoCase(list->ids[i], id)) return true;
  return false;
}

PluginIdList* NewIdList(int capacity) {
  auto* list = MemNew<PluginIdList>();
  if (!list) return nullptr;
  list->ids = static_cast<char**>(MemAllocZero(sizeof(char*) * static_cast<std::size_t>(capacity ? capacity : 1)));
  if (!list->ids) {
    MemFree(list);
    return nullptr;
  }
  return list;
}

// False when memory ran out (the list is then freed by the caller).
bool AddId(PluginIdList* list, const char* id) {
  char* copy = DupText(id);
  if (!copy) return false;
  list->ids[list->count++] = copy;
  return true;
}

// An empty list is no list.
PluginIdList* KeepIfAny(PluginIdList* list) {
  if (list && list->count == 0) {
    PluginFreeIdList(list);
    return nullptr;
  }
  return list;
}

void PluginIniPath(const char* driver_dir, char* path) { std::snprintf(path, MAX_PATH, "%s\\%s", driver_dir, kPluginIniName); }

bool AppendRecord(PluginList* list, PluginRecord* record, int capacity) {
  if (list->count >= capacity) return false;
  list->records[list->count++] = record;
  return true;
}

void FreeRecord(PluginRecord* record) {
  if (!record) return;
  MemFree(record->id);
  MemFree(record->name);
  MemFree(record->install_path);
  MemFree(record);
}

template <std::size_t N>
void SayInDebugOutput(const char (&text)[N]) {
  char16_t wide[N] = {};
  for (std::size_t i = 0; i < N && text[i]; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  OutputDebugStringW(wide);
}

// A plug-in whose "InstallPath" names no library of the driver folder is left out of the list
// whole, and the debug output says which and why: kept as a plug-in without a library it would
// put the spooler-side library first in an output-filter chain and fail every document with
// nothing to say which entry was at fault.
void ReportRefusedPath(const char* category, const char* id, const char* value) {
  char text[3 * kValueBytes + 160] = {};
  std::snprintf(text, sizeof text,
                "zema: plug-in \"%s\" of \"%s\" left out: its InstallPath \"%s\" is not a library in the "
                "driver folder",
                id, category, value);
  SayInDebugOutput(text);
}

// An output filter with no library would leave the spooler-side library at the head of the
// chain, bound as a filter it is not: every document would fail with nothing naming the entry.
void ReportFilterWithoutLibrary(const char* id) {
  char text[kValueBytes + 96] = {};
  std::snprintf(text, sizeof text, "zema: output filter \"%s\" left out: it names no InstallPath", id ? id : "");
  SayInDebugOutput(text);
}

// A registry string that fits; null when absent, of another type or too long.
char* ReadRegistryText(HKEY key, const char* name, bool* failed) {
  char value[kValueBytes] = {};
  DWORD type = 0, size = sizeof value;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size >= kValueBytes)
    return nullptr;
  value[kValueBytes - 1] = 0;
  char* copy = DupText(value);
  if (!copy) *failed = true;
  return copy;
}

std::int32_t ReadRegistryNumber(HKEY key, const char* name) {
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      size != sizeof value)
    return 0;
  return static_cast<std::int32_t>(value);
}

// False only when memory ran out; a plug-in whose key does not open is left out.
bool AddRegistryRecords(PluginList* list, int capacity, const char* category, const PluginIdList* ids,
                        const char* driver_dir) {
  for (int i = 0; i < ids->count; ++i) {
    char path[MAX_PATH * 2] = {};
    std::snprintf(path, sizeof path, "%s\\%s\\%s", kPluginRegistryKey, category, ids->ids[i]);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) continue;
    auto* record = MemNew<PluginRecord>();
    bool failed = record == nullptr, refused = false;
    if (record) {
      record->id = DupText(ids->ids[i]);
      failed = record->id == nullptr;
      record->name = ReadRegistryText(key, "Name", &failed);
      if (char* install = ReadRegistryText(key, "InstallPath", &failed)) {
        char resolved[MAX_PATH] = {};
        if (PluginResolvePath(driver_dir, install, false, resolved, MAX_PATH)) {
          record->install_path = DupText(resolved);
          failed |= record->install_path == nullptr;
        } else {
          ReportRefusedPath(category, ids->ids[i], install);
          refused = true;
        }
        MemFree(install);
      }
      record->force_raw = ReadRegistryNumber(key, "ForceRAW");
      record->per_printer = ReadRegistryNumber(key, "PerPrinter");
    }
    RegCloseKey(key);
    if (refused && !failed) {
      FreeRecord(record);
      continue;
    }
    if (failed || !AppendRecord(list, record, capacity)) {
      FreeRecord(record);
      return false;
    }
  }
  return true;
}

// An INI text that fits; null when absent or too long.
char* ReadIniText(const char* section, const char* key, const char* file, bool* failed) {
  char value[kValueBytes + 1] = {};
  const DWORD length = GetPrivateProfileStringA(section, key, "", value, sizeof value, file);
  if (length == 0 || length > static_cast<DWORD>(kPluginTextChars)) return nullptr;
  char* copy = DupText(value);
  if (!copy) *failed = true;
  return copy;
}

bool AddIniRecords(PluginList* list, int capacity, const char* category, const PluginIdList* ids,
                   const char* driver_dir) {
  char file[MAX_PATH] = {};
  PluginIniPath(driver_dir, file);
  for (int i = 0; i < ids->count; ++i) {
    const char* id = ids->ids[i];
    auto* record = MemNew<PluginRecord>();
    bool failed = record == nullptr, refused = false;
    if (record) {
      record->id = DupText(id);
      failed = record->id == nullptr;
      record->name = ReadIniText(id, "Name", file, &failed);
      if (char* install = ReadIniText(id, "InstallPath", file, &failed)) {
        char resolved[MAX_PATH] = {};
        if (PluginResolvePath(driver_dir, install, true, resolved, MAX_PATH)) {
          record->install_path = DupText(resolved);
          failed |= record->install_path == nullptr;
        } else {
          ReportRefusedPath(category, id, install);
          refused = true;
        }
        MemFree(install);
      }
      record->force_raw = static_cast<std::int32_t>(GetPrivateProfileIntA(id, "ForceRAW", 0, file));
      record->per_printer = static_cast<std::int32_t>(GetPrivateProfileIntA(id, "PerPrinter", 0, file));
    }
    if (refused && !failed) {
      FreeRecord(record);
      continue;
    }
    if (failed || !AppendRecord(list, record, capacity)) {
      FreeRecord(record);
      return false;
    }
  }
  return true;
}

bool IsBareName(const char* name) {
  if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* c = name; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':' || static_cast<unsigned char>(*c) < 0x20) return false;
  return true;
}

}  // namespace

bool PluginResolvePath(const char* driver_dir, const char* value, bool relative, char* out, int size) {
  if (!out || size <= 0) return false;
  out[0] = 0;
  if (!driver_dir || !driver_dir[0] || !value) return false;
  const char* name = value;
  if (!relative) {
    const char* last = std::strrchr(value, '\\');
    if (last) {
      const std::size_t folder = static_cast<std::size_t>(last - value);
      char given[MAX_PATH] = {};
      if (folder >= sizeof given) return false;
      std::memcpy(given, value, folder);
      if (!SameNoCase(given, driver_dir)) return false;
      name = last + 1;
    }
  }
  if (!IsBareName(name)) return false;
  const int written = std::snprintf(out, static_cast<std::size_t>(size), "%s\\%s", driver_dir, name);
  if (written <= 0 || written >= size) {
    out[0] = 0;
    return false;
  }
  return true;
}

PluginIdList* PluginListRegistryIds(const char* category) {
  char path[MAX_PATH] = {};
  std::snprintf(path, sizeof path, "%s\\%s", kPluginRegistryKey, category);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return nullptr;
  DWORD subkeys = 0;
  PluginIdList* list = nullptr;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) == ERROR_SUCCESS &&
      subkeys > 0)
    list = NewIdList(static_cast<int>(subkeys));
  for (DWORD i = 0; list && i < subkeys; ++i) {
    char name[kNameBytes] = {};
    DWORD length = sizeof name;
    const LSTATUS status = RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || !name[0]) continue;
    if (!AddId(list, name)) {
      PluginFreeIdList(list);
      list = nullptr;
    }
  }
  RegCloseKey(key);
  return KeepIfAny(list);
}

PluginIdList* PluginListIniIds(const char* category, const char* driver_dir, const PluginIdList* registry) {
  char file[MAX_PATH] = {};
  PluginIniPath(driver_dir, file);
  const int count = static_cast<int>(GetPrivateProfileIntA(category, "Count", 0, file));
  if (count <= 0) return nullptr;
  const int taken = count < kMostIniIds ? count : kMostIniIds;
  PluginIdList* list = NewIdList(taken);
  for (int i = 0; list && i < taken; ++i) {
    char key[32] = {};
    std::snprintf(key, sizeof key, "PluginID%d", i);
    char id[kValueBytes + 1] = {};
    const DWORD length = GetPrivateProfileStringA(category, key, "", id, sizeof id, file);
    // A value that starts with a zero byte counts as read but names no plug-in.
    if (length == 0 || length > static_cast<DWORD>(kPluginTextChars) || !id[0] || Contains(registry, id)) continue;
    if (!AddId(list, id)) {
      PluginFreeIdList(list);
      list = nullptr;
    }
  }
  return KeepIfAny(list);
}

PluginList* PluginEnumerate(const char* category, const char* driver_dir) {
  if (!category || !driver_dir) return nullptr;
  PluginIdList* registry = PluginListRegistryIds(category);
  PluginIdList* ini = PluginListIniIds(category, driver_dir, registry);
  PluginList* list = nullptr;
  const int capacity = (registry ? registry->count : 0) + (ini ? ini->count : 0);
  bool ok = true;
  if (capacity > 0) {
    list = MemNew<PluginList>();
    if (list) list->records = static_cast<PluginRecord**>(MemAllocZero(sizeof(PluginRecord*) * capacity));
    ok = list && list->records;
    if (ok && registry) ok = AddRegistryRecords(list, capacity, category, registry, driver_dir);
    if (ok && ini) ok = AddIniRecords(list, capacity, category, ini, driver_dir);
  }
  PluginFreeIdList(registry);
  PluginFreeIdList(ini);
  if (!ok || (list && list->count == 0)) {
    PluginFreeList(list);
    return nullptr;
  }
  return list;
}

PluginIdList* PluginFilterChain(const PluginList* filters, const char* spl_path) {
  if (!spl_path) return nullptr;
  const int listed = filters ? filters->count : 0;
  PluginIdList* chain = NewIdList(listed + 2);
  bool ok = chain != nullptr;
  int libraries = 0;
  for (int i = 0; ok && i < listed; ++i) {
    const PluginRecord* record = filters->records[i];
    if (record->install_path) {
      ok = AddId(chain, record->install_path);
      ++libraries;
    } else {
      ReportFilterWithoutLibrary(record->id);
    }
  }
  ok = ok && libraries > 0 && AddId(chain, spl_path);
  if (!ok) {
    PluginFreeIdList(chain);
    return nullptr;
  }
  chain->count++;  // the null entry that ends the chain
  return chain;
}

void PluginReportUnusableFilter(const PluginList* filters, const PluginIdList* chain, const char* why) {
  const char* id = "";
  for (int i = 0; filters && i < filters->count; ++i)
    if (filters->records[i]->install_path) {
      id = filters->records[i]->id ? filters->records[i]->id : "";
      break;
    }
  const char* library = chain && chain->count > 0 && chain->ids[0] ? chain->ids[0] : "";
  char text[kValueBytes + MAX_PATH + 160] = {};
  std::snprintf(text, sizeof text, "zema: output filter \"%s\" (%s) cannot take the document: %s", id, library,
                why ? why : "");
  SayInDebugOutput(text);
}

void PluginFreeList(PluginList* list) {
  if (!list) return;
  for (int i = 0; list->records && i < list->count; ++i) FreeRecord(list->records[i]);
  MemFree(list->records);
  MemFree(list);
}

void PluginFreeIdList(PluginIdList* list) {
  if (!list) return;
  for (int i = 0; list->ids && i < list->count; ++i) MemFree(list->ids[i]);
  MemFree(list->ids);
  MemFree(list);
}

}  // namespace zema
