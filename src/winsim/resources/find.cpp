// FindResource and the calls that reach a found resource's bytes. An HRSRC points at the
// resource's entry inside the library's table and the loaded resource is its bytes there, so
// nothing is allocated and nothing needs freeing while the library stays loaded.
#include "internal/faults.h"
#include "internal/resource_table.h"
#include "winsim/errors.h"
#include "winsim/resources.h"

namespace {

using winsim::internal::ResourceEntry;
using winsim::internal::ResourceKey;
using winsim::internal::ResourceTable;

HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  ResourceKey type_key;
  ResourceKey name_key;
  if (!winsim::internal::ReadResourceKey(type, type_key)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  if (!winsim::internal::ReadResourceKey(name, name_key)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto table = winsim::internal::ModuleResourceTable(module);
  if (!table) return nullptr;
  const ResourceEntry* entry = winsim::internal::FindModuleResource(*table, type_key, name_key, language);
  return entry ? reinterpret_cast<HRSRC>(const_cast<BYTE*>(entry->record)) : nullptr;
}

// The entry an HRSRC of this module points at, or null (last error set).
std::optional<ResourceEntry> EntryOf(HMODULE module, HRSRC info) {
  auto table = winsim::internal::ModuleResourceTable(module);
  if (table && info) {
    for (const auto& entry : table->entries) {
      if (entry.record == reinterpret_cast<const BYTE*>(info)) return entry;
    }
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return std::nullopt;
}

}  // namespace

WINSIM_API HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  if (winsim::internal::FailNow("FindResourceW")) return nullptr;
  return Find(hModule, lpType, lpName, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
}

WINSIM_API HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  if (winsim::internal::FailNow("FindResourceExW")) return nullptr;
  return Find(hModule, lpType, lpName, wLanguage);
}

WINSIM_API HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo) {
  if (winsim::internal::FailNow("LoadResource")) return nullptr;
  auto entry = EntryOf(hModule, hResInfo);
  return entry ? const_cast<BYTE*>(entry->data) : nullptr;
}

WINSIM_API LPVOID WINAPI LockResource(HGLOBAL hResData) { return hResData; }

WINSIM_API DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  auto entry = EntryOf(hModule, hResInfo);
  return entry ? entry->size : 0;
}

// Loaded resources live as long as their library; freeing one is a no-op that answers FALSE.
WINSIM_API BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
