// Reading the resource table of a loaded library and finding one resource in it.
#include "internal/resource_table.h"

#include <dlfcn.h>
#include <link.h>

#include <array>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "internal/bytes.h"
#include "internal/modules.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/resources.h"

namespace winsim::internal {
namespace {

DWORD ReadU32(const BYTE* p) { return ReadLittle<DWORD>(p); }
WORD ReadU16(const BYTE* p) { return ReadLittle<WORD>(p); }

constexpr DWORD kNamedKey = 0x80000000u;

// A type or name field of an entry: an id below 0x10000, or the offset of a counted string.
bool ReadKeyField(const BYTE* table, size_t size, DWORD field, ResourceKey& key) {
  if (!(field & kNamedKey)) {
    if (field == 0 || field > 0xFFFF) return false;
    key.id = static_cast<WORD>(field);
    return true;
  }
  size_t offset = field & ~kNamedKey;
  if (offset % 2 != 0 || offset > size || size - offset < 2) return false;
  size_t count = ReadU16(table + offset);
  if (count == 0 || (size - offset - 2) / 2 < count) return false;
  key.name.resize(count);
  std::memcpy(key.name.data(), table + offset + 2, count * 2);
  return true;
}

bool KeysMatch(const ResourceKey& a, const ResourceKey& b) {
  if (a.id || b.id) return a.id == b.id;
  return EqualNoCase(a.name, b.name);
}

// Whether the table symbol lies inside the library the handle names and not in one of the
// libraries it depends on, which dlsym searches as well.
bool SymbolBelongsTo(void* handle, const void* symbol) {
  link_map* own = nullptr;
  link_map* holder = nullptr;
  Dl_info info{};
  if (dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0) return false;
  if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP)) return false;
  return own && own == holder;
}

void* ProgramHandle() {
  static void* program = dlopen(nullptr, RTLD_LAZY);
  return program;
}

// The languages tried for a request, in order; for a neutral request: neutral resources, the
// user interface language, its primary language, then US English.
struct LanguageOrder {
  std::array<WORD, 4> languages{};
  size_t count = 0;

  explicit LanguageOrder(WORD requested) {
    if (requested != MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)) {
      languages = {requested, MAKELANGID(PRIMARYLANGID(requested), 0)};
      count = 2;
      return;
    }
    LANGID ui = CurrentProfile().ui_language;
    languages = {0, ui, static_cast<WORD>(PRIMARYLANGID(ui)), 0x0409};
    count = 4;
  }
};

// The entry to take among `matches` (the indices of every entry of the type and name, in table
// order) for a request in `language`; sets the last error when none.
const ResourceEntry* PickLanguage(const ResourceTable& table, const std::vector<size_t>& matches, WORD language) {
  // A neutral request takes whatever language the library has, so a lone entry is the answer
  // whichever language it is in.
  if (language == 0 && matches.size() == 1) return &table.entries[matches.front()];
  const LanguageOrder order(language);
  for (size_t k = 0; k < order.count; ++k) {
    for (size_t i : matches)
      if (table.entries[i].language == order.languages[k]) return &table.entries[i];
  }
  // A neutral request takes whatever language the library has; a named language does not.
  if (language == 0 && !matches.empty()) return &table.entries[matches.front()];
  SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
  return nullptr;
}

const ResourceEntry* FindById(const ResourceTable& table, WORD type, WORD name, WORD language) {
  auto found = table.by_ids.find(DWORD{type} << 16 | name);
  if (found == table.by_ids.end()) {
    SetLastError(table.type_ids.count(type) ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  return PickLanguage(table, found->second, language);
}

}  // namespace

std::optional<ResourceTable> ParseResourceTable(const BYTE* table, size_t size) {
  if (!table || size < kResourceHeaderSize || std::memcmp(table, "ZRSC", 4) != 0) return std::nullopt;
  if (ReadU32(table + 4) != kResourceTableVersion || ReadU32(table + 8) != size) return std::nullopt;
  size_t count = ReadU32(table + 12);
  size_t first = ReadU32(table + 16);
  if (first < kResourceHeaderSize || first > size || (size - first) / kResourceEntrySize < count) return std::nullopt;
  ResourceTable result;
  result.entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const BYTE* record = table + first + i * kResourceEntrySize;
    ResourceEntry entry;
    entry.record = record;
    if (!ReadKeyField(table, size, ReadU32(record), entry.type) ||
        !ReadKeyField(table, size, ReadU32(record + 4), entry.name)) {
      return std::nullopt;
    }
    entry.language = ReadU16(record + 8);
    size_t offset = ReadU32(record + 12);
    entry.size = ReadU32(record + 16);
    if (offset % 4 != 0 || offset > size || size - offset < entry.size) return std::nullopt;
    entry.data = table + offset;
    result.entries.push_back(std::move(entry));
  }
  for (size_t i = 0; i < result.entries.size(); ++i) {
    const ResourceEntry& entry = result.entries[i];
    if (!entry.type.id) continue;
    result.type_ids.insert(entry.type.id);
    if (entry.name.id) result.by_ids[DWORD{entry.type.id} << 16 | entry.name.id].push_back(i);
  }
  return result;
}

// The tables read so far, one per loaded library: a string or picture lookup would otherwise
// walk and copy the whole table each time. The bytes of a table do not change while its
// library stays loaded, and the loader forgets a library's entry before it unloads it.
struct KeptTables {
  std::mutex lock;
  std::unordered_map<void*, std::shared_ptr<const ResourceTable>> tables;
};

KeptTables& Kept() {
  static auto* kept = new KeptTables;  // never destroyed: libraries may be freed during exit
  return *kept;
}

std::shared_ptr<const ResourceTable> ModuleResourceTable(HMODULE module) {
  void* handle = module ? reinterpret_cast<void*>(module) : ProgramHandle();
  auto& kept = Kept();
  {
    std::lock_guard guard(kept.lock);
    auto found = kept.tables.find(handle);
    if (found != kept.tables.end()) return found->second;
  }
  auto* table = static_cast<const BYTE*>(ModuleSymbol(static_cast<HMODULE>(handle), kResourceTableSymbol));
  auto* size = static_cast<const unsigned long long*>(ModuleSymbol(static_cast<HMODULE>(handle), kResourceTableSizeSymbol));
  std::optional<ResourceTable> parsed;
  if (table && size && SymbolBelongsTo(handle, table)) parsed = ParseResourceTable(table, static_cast<size_t>(*size));
  if (!parsed) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  auto result = std::make_shared<const ResourceTable>(std::move(*parsed));
  std::lock_guard guard(kept.lock);
  return kept.tables.try_emplace(handle, std::move(result)).first->second;
}

void ForgetModuleResources(void* handle) {
  auto& kept = Kept();
  std::lock_guard guard(kept.lock);
  kept.tables.erase(handle);
}

bool ReadResourceKey(LPCWSTR value, ResourceKey& key) {
  key = {};
  if (IS_INTRESOURCE(value)) {
    key.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value));
    return key.id != 0;
  }
  std::u16string_view text = WideView(value);
  if (text.empty()) return false;
  if (text[0] != u'#') {
    key.name = text;
    return true;
  }
  DWORD id = 0;
  for (WCHAR c : text.substr(1)) {
    if (c < u'0' || c > u'9' || (id = id * 10 + (c - u'0')) > 0xFFFF) return false;
  }
  key.id = static_cast<WORD>(id);
  return key.id != 0;
}

const ResourceEntry* FindModuleResource(const ResourceTable& table, const ResourceKey& type, const ResourceKey& name,
                                        WORD language) {
  if (type.id && name.id) return FindById(table, type.id, name.id, language);
  bool type_seen = false;
  std::vector<size_t> matches;
  for (size_t i = 0; i < table.entries.size(); ++i) {
    if (!KeysMatch(table.entries[i].type, type)) continue;
    type_seen = true;
    if (KeysMatch(table.entries[i].name, name)) matches.push_back(i);
  }
  if (matches.empty()) {
    SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  return PickLanguage(table, matches, language);
}

}  // namespace winsim::internal
