// The library loader. A library is found by its Windows name (a full path as given; a bare name
// in the application folder, System32, the Windows folder, then the folders of the process's
// PATH), opened with dlopen, and told of
// process attach on its first load and detach on its last free. The loader lock is held while
// DllMain runs, so a DllMain may load other libraries but must not wait for another thread that
// does.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/change_watch.h"
#include "internal/codepage.h"
#include "internal/faults.h"
#include "internal/paths.h"
#include "internal/resource_table.h"
#include "internal/store_file.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/machine.h"
#include "winsim/modules.h"


namespace winsim::internal {
namespace {

struct Module {
  void* handle = nullptr;
  std::u16string path;  // the full Windows path it was loaded from
  std::string host;
  int references = 0;
  bool attached = false;  // DllMain was told of the attach
  // For a library of data alone, the state of the file it was mapped from: what a kept mapping
  // is checked against before it is used again. None for a library with code of its own.
  std::optional<FileIdentity> data_only_file;
  // For a library taken back from the kept ones by its watch: the watch it was confirmed under.
  std::optional<std::uint64_t> mark;
};

// A resource library freed for the last time stays mapped for a while, so a caller that loads
// and frees it around every call (the driver does, once per settings context) does not pay for
// mapping it each time. Only libraries of data alone qualify: a resource table, no DllMain and
// no code the host runs at load or unload, so nothing can tell a kept library from a fresh one,
// and unmapping one whose file was since overwritten in place runs nothing from the new bytes.
// A kept library is reused only while its file is the one it was mapped from: confirmed by a
// stat, or, for a load by the same full path on the same machine, by the watch put on the file
// when it was kept, while the watch notes no change.
struct KeptLibrary {
  void* handle = nullptr;
  std::string host;
  FileIdentity identity;
  std::u16string path;                      // the full Windows path it was loaded by
  const MachineProfile* machine = nullptr;  // the machine whose root that path was found under
  std::optional<std::uint64_t> mark;        // the watch its file was confirmed under
};
constexpr size_t kKeptLibraries = 8;

struct Loader {
  std::recursive_mutex lock;
  std::vector<Module> modules;
  std::vector<KeptLibrary> kept;  // oldest first
  std::u16string application_path = u"C:\\Windows\\System32\\zemahost.exe";
  void* program = nullptr;  // the host program, as dlopen names it
};

Loader& TheLoader() {
  static auto* loader = new Loader;  // never destroyed: libraries may be freed during exit
  return *loader;
}

void* ProgramHandle(Loader& loader) {
  if (!loader.program) loader.program = dlopen(nullptr, RTLD_NOW);
  return loader.program;
}

std::u16string_view LastComponent(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string_view FolderOf(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash);
}

bool HasFolder(std::u16string_view name) {
  return name.find_first_of(u"\\/") != std::u16string_view::npos || (name.size() >= 2 && name[1] == u':');
}

// A name without an extension means a .dll; a trailing dot means "no extension, really".
std::u16string WithExtension(std::u16string_view name) {
  std::u16string text(name);
  std::u16string_view last = LastComponent(text);
  if (!last.empty() && last.back() == u'.')
    text.pop_back();
  else if (last.find(u'.') == std::u16string_view::npos)
    text += u".dll";
  return text;
}

Module* FindByHandle(Loader& loader, void* handle) {
  for (auto& module : loader.modules)
    if (module.handle == handle) return &module;
  return nullptr;
}

// The loaded module a name means: the same full path, or for a bare name the same file name.
Module* FindByName(Loader& loader, const std::u16string& name) {
  if (HasFolder(name)) {
    std::u16string full;
    if (FullWindowsPath(name, full)) return nullptr;
    for (auto& module : loader.modules)
      if (EqualNoCase(module.path, full)) return &module;
    return nullptr;
  }
  for (auto& module : loader.modules)
    if (EqualNoCase(LastComponent(module.path), name)) return &module;
  return nullptr;
}

void Unmap(void* handle) {
  ForgetModuleResources(handle);
  dlclose(handle);
}

// Whether the host runs none of the library's code when it maps or unmaps it.
bool RunsNoCodeOnLoad(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_ld) return false;
  for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
    switch (entry->d_tag) {
      case DT_INIT: case DT_FINI: case DT_INIT_ARRAY: case DT_FINI_ARRAY: case DT_PREINIT_ARRAY:
        return false;
      default:
        break;
    }
  }
  return true;
}

// Maps the library file, whose state was `file` when its path was resolved: a kept mapping of
// the same unchanged file when there is one. `data_only_file` tells whether the library is of
// data alone and so may be kept after its last free: it remembers the state the file had when it
// was mapped, not at its free, so a file replaced while the library was loaded is mapped afresh.
void* Map(Loader& loader, const std::string& host, const FileIdentity& file,
          std::optional<FileIdentity>& data_only_file) {
  data_only_file.reset();
  for (size_t i = 0; i < loader.kept.size(); ++i) {
    if (loader.kept[i].host != host) continue;
    KeptLibrary kept = loader.kept[i];
    loader.kept.erase(loader.kept.begin() + static_cast<std::ptrdiff_t>(i));
    if (file == kept.identity) {
      data_only_file = kept.identity;
      return kept.handle;
    }
    Unmap(kept.handle);
    break;
  }
  void* handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle && !dlsym(handle, "DllMain") && dlsym(handle, kResourceTableSymbol) && RunsNoCodeOnLoad(handle))
    data_only_file = file;
  return handle;
}

// Unmaps a library freed for the last time, or keeps a resource library mapped.
void Release(Loader& loader, void* handle, std::string host, std::u16string path,
             const std::optional<FileIdentity>& data_only_file, std::optional<std::uint64_t> mark) {
  if (!data_only_file || host.empty()) {
    Unmap(handle);
    return;
  }
  if (loader.kept.size() == kKeptLibraries) {
    Unmap(loader.kept.front().handle);
    loader.kept.erase(loader.kept.begin());
  }
  // Confirmed with the watch in place: the file is still the one the library was mapped from. A
  // library taken back under a watch keeps that watch unasked: whether it has noted anything
  // since is asked when the library is taken back again, and a watch that did sends that load
  // to the file, whose library is then kept under a new watch.
  if (!mark) {
    mark = ArmChangeWatch(MachineRoot().native(), host);
    if (mark && !(IdentifyFile(host) == *data_only_file)) mark.reset();
  }
  loader.kept.push_back(KeptLibrary{handle, std::move(host), *data_only_file, std::move(path), &CurrentProfile(), mark});
}

// The library kept for the full path `name` on this machine, taken back as a loaded module with
// no reference yet, while the watch on its file notes no change; null otherwise.
Module* TakeWatched(Loader& loader, const std::u16string& name) {
  std::u16string full;
  if (FullWindowsPath(name, full) || FindByName(loader, full)) return nullptr;
  for (size_t i = 0; i < loader.kept.size(); ++i) {
    const KeptLibrary& kept = loader.kept[i];
    if (kept.path != full || kept.machine != &CurrentProfile() || !kept.mark || !UnchangedSince(*kept.mark)) continue;
    loader.modules.push_back(Module{kept.handle, std::move(full), kept.host, 0, false, kept.identity, kept.mark});
    loader.kept.erase(loader.kept.begin() + static_cast<std::ptrdiff_t>(i));
    return &loader.modules.back();
  }
  return nullptr;
}

BOOL CallDllMain(void* handle, DWORD reason) {
  auto entry = reinterpret_cast<DllMainProc>(dlsym(handle, "DllMain"));
  if (!entry) return TRUE;
  return entry(reinterpret_cast<HINSTANCE>(handle), reason, nullptr);
}

// The folders named by the process's PATH, in order.
std::vector<std::u16string> PathFolders() {
  std::vector<std::u16string> folders;
  DWORD size = GetEnvironmentVariableW(u"PATH", nullptr, 0);
  if (size == 0) return folders;
  std::u16string value(size, u'\0');
  DWORD length = GetEnvironmentVariableW(u"PATH", value.data(), size);
  if (length == 0 || length >= size) return folders;
  value.resize(length);
  size_t start = 0;
  while (start <= value.size()) {
    size_t end = value.find(u';', start);
    if (end == std::u16string::npos) end = value.size();
    if (end > start) folders.push_back(value.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

// The folders a bare name is looked for in, in order.
std::vector<std::u16string> SearchFolders(const Loader& loader, DWORD flags) {
  std::u16string application(FolderOf(loader.application_path));
  const std::u16string system32 = u"C:\\Windows\\System32";
  constexpr DWORD kSearchFlags =
      LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  if (!(flags & kSearchFlags)) {
    std::vector<std::u16string> folders = {application, system32, u"C:\\Windows"};
    for (auto& folder : PathFolders()) folders.push_back(std::move(folder));
    return folders;
  }
  std::vector<std::u16string> folders;
  if (flags & (LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) folders.push_back(application);
  if (flags & (LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)) folders.push_back(system32);
  return folders;
}

// The Windows path and host path of the library file a name means; false when there is none.
bool Locate(const Loader& loader, const std::u16string& name, DWORD flags, std::u16string& full,
            std::string& host, FileIdentity& file) {
  std::vector<std::u16string> candidates;
  if (HasFolder(name)) {
    candidates.push_back(name);
  } else {
    for (auto& folder : SearchFolders(loader, flags)) candidates.push_back(folder + u"\\" + name);
  }
  for (auto& candidate : candidates) {
    ResolvedPath resolved = ResolvePath(candidate);
    if (!resolved.error && resolved.exists && S_ISREG(resolved.info.st_mode)) {
      full = std::move(resolved.full);
      host = std::move(resolved.host);
      file = FileIdentity::Of(resolved.info);
      return true;
    }
  }
  return false;
}

HMODULE Load(LPCWSTR file_name, DWORD flags) {
  auto& loader = TheLoader();
  std::lock_guard guard(loader.lock);
  const bool data_only = (flags & LOAD_LIBRARY_AS_DATAFILE) != 0;
  std::u16string name = WithExtension(WideView(file_name));

  Module* module = HasFolder(name) ? TakeWatched(loader, name) : FindByName(loader, name);
  if (!module) {
    std::u16string full;
    std::string host;
    FileIdentity file;
    if (!Locate(loader, name, flags, full, host, file)) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    module = FindByName(loader, full);
    if (!module) {
      std::optional<FileIdentity> data_only_file;
      void* handle = Map(loader, host, file, data_only_file);
      if (!handle) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
      }
      module = FindByHandle(loader, handle);  // the same file under a second name
      if (module) {
        dlclose(handle);
      } else {
        loader.modules.push_back(Module{handle, std::move(full), std::move(host), 0, false, data_only_file, std::nullopt});
        module = &loader.modules.back();
      }
    }
  }
  ++module->references;
  // A library of data alone has no DllMain to tell.
  if (data_only || module->attached || module->data_only_file) return reinterpret_cast<HMODULE>(module->handle);

  void* handle = module->handle;
  module->attached = true;
  if (!CallDllMain(handle, DLL_PROCESS_ATTACH)) {
    // A library that refuses to start is told to stop and unloaded again.
    CallDllMain(handle, DLL_PROCESS_DETACH);
    module = FindByHandle(loader, handle);
    if (module && --module->references == 0) {
      loader.modules.erase(loader.modules.begin() + (module - loader.modules.data()));
      Unmap(handle);
    }
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(handle);
}

}  // namespace
}  // namespace winsim::internal

using winsim::internal::TheLoader;

WINSIM_API HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags) {
  constexpr DWORD kKnownFlags = DONT_RESOLVE_DLL_REFERENCES | LOAD_LIBRARY_AS_DATAFILE | LOAD_WITH_ALTERED_SEARCH_PATH |
                                LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  if (!lpLibFileName || !*lpLibFileName || hFile || (dwFlags & ~kKnownFlags)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (winsim::internal::FailNow("LoadLibraryW")) return nullptr;
  return winsim::internal::Load(lpLibFileName, dwFlags);
}

WINSIM_API HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

WINSIM_API HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  if (!lpLibFileName) return LoadLibraryExW(nullptr, nullptr, 0);
  std::u16string wide = winsim::internal::AnsiToWide(lpLibFileName);
  return LoadLibraryExW(wide.c_str(), nullptr, 0);
}

WINSIM_API BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  auto& loader = TheLoader();
  std::lock_guard guard(loader.lock);
  void* handle = reinterpret_cast<void*>(hLibModule);
  if (handle && handle == winsim::internal::ProgramHandle(loader)) return TRUE;
  auto* module = winsim::internal::FindByHandle(loader, handle);
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  if (--module->references > 0) return TRUE;
  if (module->attached) winsim::internal::CallDllMain(handle, DLL_PROCESS_DETACH);
  // DllMain may have loaded or freed others: find the entry again before removing it.
  module = winsim::internal::FindByHandle(loader, handle);
  std::string host;
  std::u16string path;
  std::optional<winsim::internal::FileIdentity> data_only_file;
  std::optional<std::uint64_t> mark;
  if (module) {
    host = std::move(module->host);
    path = std::move(module->path);
    data_only_file = module->data_only_file;
    mark = module->mark;
    loader.modules.erase(loader.modules.begin() + (module - loader.modules.data()));
  }
  winsim::internal::Release(loader, handle, std::move(host), std::move(path), data_only_file, mark);
  return TRUE;
}

WINSIM_API FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  auto& loader = TheLoader();
  std::lock_guard guard(loader.lock);
  void* handle = hModule ? reinterpret_cast<void*>(hModule) : winsim::internal::ProgramHandle(loader);
  if (handle != winsim::internal::ProgramHandle(loader) && !winsim::internal::FindByHandle(loader, handle)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // An ordinal comes as a pointer below 64K; exports are found by name only.
  if (reinterpret_cast<UINT_PTR>(lpProcName) <= 0xFFFF) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(handle, lpProcName);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

WINSIM_API HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName) {
  using namespace winsim::internal;
  auto& loader = TheLoader();
  std::lock_guard guard(loader.lock);
  if (!lpModuleName) return reinterpret_cast<HMODULE>(ProgramHandle(loader));
  std::u16string name = WithExtension(WideView(lpModuleName));
  if (auto* module = FindByName(loader, name)) return reinterpret_cast<HMODULE>(module->handle);
  std::u16string_view program = loader.application_path;
  if (HasFolder(name) ? EqualNoCase(name, program) : EqualNoCase(name, LastComponent(program)))
    return reinterpret_cast<HMODULE>(ProgramHandle(loader));
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

WINSIM_API DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
  using namespace winsim::internal;
  std::u16string path;
  {
    auto& loader = TheLoader();
    std::lock_guard guard(loader.lock);
    void* handle = reinterpret_cast<void*>(hModule);
    if (!handle || handle == ProgramHandle(loader)) {
      path = loader.application_path;
    } else if (auto* module = FindByHandle(loader, handle)) {
      path = module->path;
    } else {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return 0;
    }
  }
  if (!lpFilename) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const DWORD length = static_cast<DWORD>(path.size());
  if (nSize <= length) {
    // Truncated to the buffer, the last unit given to the terminating NUL.
    if (nSize > 0) {
      std::memcpy(lpFilename, path.data(), (nSize - 1) * sizeof(WCHAR));
      lpFilename[nSize - 1] = u'\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, path.c_str(), (length + 1) * sizeof(WCHAR));
  return length;
}

namespace winsim {

void SetApplicationPath(std::u16string_view path) {
  std::u16string full;
  if (internal::FullWindowsPath(path, full)) full = std::u16string(path);
  auto& loader = internal::TheLoader();
  std::lock_guard guard(loader.lock);
  loader.application_path = std::move(full);
}

std::u16string ApplicationPath() {
  auto& loader = internal::TheLoader();
  std::lock_guard guard(loader.lock);
  return loader.application_path;
}

}  // namespace winsim
