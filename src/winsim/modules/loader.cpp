// The library loader. A library is found by its Windows name (a full path as given; a bare name
// in the application folder, System32, the Windows folder, then the folders of the process's
// PATH), opened with dlopen, and told of
// process attach on its first load and detach on its last free (a library that asks to stay
// loaded is told of detach when it is let go, see KeptLibrary). The loader lock is held while
// DllMain runs, so a DllMain may load other libraries but must not wait for another thread that
// does.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "internal/change_watch.h"
#include "internal/codepage.h"
#include "internal/faults.h"
#include "internal/modules.h"
#include "internal/paths.h"
#include "internal/resource_table.h"
#include "internal/store_file.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/machine.h"
#include "winsim/modules.h"
#include "winsim/stays_loaded.h"
#include "winsim/testing_modules.h"


namespace winsim::internal {
namespace {

struct Module {
  void* handle = nullptr;
  std::u16string path;  // the full Windows path it was loaded from
  std::string host;
  int references = 0;
  bool attached = false;  // DllMain was told of the attach
  // For a library that may be kept after its last free, the state of the file it was mapped
  // from: what a kept mapping is checked against before it is used again. None for any other.
  std::optional<FileIdentity> kept_file;
  // A library with code that asked to stay loaded (WINSIM_STAYS_LOADED_SYMBOL); without it a kept
  // library is one of data alone.
  bool stays_loaded = false;
  // For a library taken back from the kept ones by its watch: the watch it was confirmed under.
  std::optional<std::uint64_t> mark;

  bool data_only() const { return kept_file && !stays_loaded; }
};

// A resource library freed for the last time stays mapped for a while, so a caller that loads
// and frees it around every call (the driver does, once per settings context) does not pay for
// mapping it each time. Only libraries of data alone qualify: a resource table, no DllMain and
// no code the host runs at load or unload, so nothing can tell a kept library from a fresh one,
// and unmapping one whose file was since overwritten in place runs nothing from the new bytes.
// A kept library is reused only while its file is the one it was mapped from: confirmed by a
// stat, or, for a load by the same full path on the same machine, by the watch put on the file
// when it was kept, while the watch notes no change.
//
// A library with code may ask the same (a driver library whose process-wide caches are worth
// keeping from one job to the next). Windows keeps the image section of a freed library and maps
// it again unchanged, but gives the library fresh data and runs its start-up again; an ELF
// mapping cannot have its data reset, so such a library is kept whole instead: its last free
// does not tell it of detach, its data stay as they are, and a load of the unchanged file takes
// it back with no new attach. To the library that is what Windows does when another reference
// keeps it loaded, which it may at any time, so any library correct on Windows is correct kept.
// It is told of detach and unmapped when it is let go: its file changed (it is then mapped anew
// from the new file), the list is full, the machine changes, or its file is opened for writing
// (as Windows drops a cached image section then), before the new bytes can reach its mapping.
struct KeptLibrary {
  void* handle = nullptr;
  std::string host;
  FileIdentity identity;
  std::u16string path;                      // the full Windows path it was loaded by
  const MachineProfile* machine = nullptr;  // the machine whose root that path was found under
  std::optional<std::uint64_t> mark;        // the watch its file was confirmed under
  bool attached = false;                    // a library with code, still owed its detach
};
constexpr size_t kKeptLibraries = 8;

struct Loader {
  std::recursive_mutex lock;
  std::vector<Module> modules;
  std::vector<KeptLibrary> kept;  // oldest first
  std::u16string application_path = u"C:\\Windows\\System32\\zemahost.exe";
  void* program = nullptr;  // the host program, as dlopen names it
  std::uint64_t mappings = 0;  // library files mapped anew, for tests
};

Loader& TheLoader() {
  static auto* loader = new Loader;  // never destroyed: libraries may be freed during exit
  return *loader;
}

void* ProgramHandle(Loader& loader) {
  if (!loader.program) loader.program = dlopen(nullptr, RTLD_NOW);
  return loader.program;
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

BOOL CallDllMain(void* handle, DWORD reason) {
  auto entry = reinterpret_cast<DllMainProc>(dlsym(handle, "DllMain"));
  if (!entry) return TRUE;
  return entry(reinterpret_cast<HINSTANCE>(handle), reason, nullptr);
}

void Unmap(void* handle) {
  ForgetModuleResources(handle);
  dlclose(handle);
}

// Lets a kept library go: one with code is told of its detach first.
void LetGo(const KeptLibrary& kept) {
  if (kept.attached) CallDllMain(kept.handle, DLL_PROCESS_DETACH);
  Unmap(kept.handle);
}

// Takes the kept entry at `index` off the list and lets it go. The entry is off the list before
// its DllMain runs, which may load or free others.
void LetGoAt(Loader& loader, size_t index) {
  KeptLibrary kept = loader.kept[index];
  loader.kept.erase(loader.kept.begin() + static_cast<std::ptrdiff_t>(index));
  LetGo(kept);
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

// What Map found: the library, and for one that may be kept after its last free the state its
// file had when it was mapped (not at its free, so a file replaced while the library was loaded
// is mapped afresh).
struct Mapped {
  void* handle = nullptr;
  std::optional<FileIdentity> kept_file;
  bool stays_loaded = false;
  bool attached = false;  // a kept library with code, taken back still attached
};

// The module entry for a library taken back from the kept ones.
Module TakenBack(const KeptLibrary& kept, std::u16string path) {
  return Module{kept.handle, std::move(path), kept.host, 0, kept.attached, kept.identity, kept.attached, kept.mark};
}

// Maps the library file, whose state was `file` when its path was resolved: a kept mapping of
// the same unchanged file when there is one.
Mapped Map(Loader& loader, const std::string& host, const FileIdentity& file) {
  for (size_t i = 0; i < loader.kept.size(); ++i) {
    if (loader.kept[i].host != host) continue;
    if (file == loader.kept[i].identity) {
      KeptLibrary kept = loader.kept[i];
      loader.kept.erase(loader.kept.begin() + static_cast<std::ptrdiff_t>(i));
      return Mapped{kept.handle, kept.identity, kept.attached, kept.attached};
    }
    // The old library goes before the new file is opened: dlopen would answer the old mapping
    // for the same name.
    LetGoAt(loader, i);
    break;
  }
  Mapped mapped;
  mapped.handle = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!mapped.handle) return mapped;
  // The same file kept under another name: dlopen answered that mapping, which is taken back.
  for (size_t i = 0; i < loader.kept.size(); ++i) {
    if (loader.kept[i].handle != mapped.handle) continue;
    dlclose(mapped.handle);
    KeptLibrary kept = loader.kept[i];
    loader.kept.erase(loader.kept.begin() + static_cast<std::ptrdiff_t>(i));
    return Mapped{kept.handle, kept.identity, kept.attached, kept.attached};
  }
  ++loader.mappings;
  if (!dlsym(mapped.handle, "DllMain") && dlsym(mapped.handle, kResourceTableSymbol) && RunsNoCodeOnLoad(mapped.handle)) {
    mapped.kept_file = file;
  } else if (dlsym(mapped.handle, WINSIM_STAYS_LOADED_SYMBOL)) {
    mapped.kept_file = file;
    mapped.stays_loaded = true;
  }
  return mapped;
}

// Unmaps a library freed for the last time, or keeps a resource library, or a library with code
// that asked to stay loaded (`attached`: still owed its detach), mapped.
void Release(Loader& loader, void* handle, std::string host, std::u16string path,
             const std::optional<FileIdentity>& kept_file, std::optional<std::uint64_t> mark, bool attached) {
  if (!kept_file || host.empty()) {
    if (attached) CallDllMain(handle, DLL_PROCESS_DETACH);
    Unmap(handle);
    return;
  }
  if (loader.kept.size() == kKeptLibraries) LetGoAt(loader, 0);
  // A library kept with code is told of its detach at the process's exit, as Windows tells every
  // library still loaded then, so what it frees at detach is freed.
  if (attached) {
    static const bool registered = std::atexit([] { LetGoKeptLibraries(); }) == 0;
    (void)registered;
  }
  // Confirmed with the watch in place: the file is still the one the library was mapped from. A
  // library taken back under a watch keeps that watch unasked: whether it has noted anything
  // since is asked when the library is taken back again, and a watch that did sends that load
  // to the file, whose library is then kept under a new watch.
  if (!mark) {
    mark = ArmChangeWatch(MachineRoot().native(), host);
    if (mark && !(IdentifyFile(host) == *kept_file)) mark.reset();
  }
  loader.kept.push_back(
      KeptLibrary{handle, std::move(host), *kept_file, std::move(path), &CurrentProfile(), mark, attached});
}

// The library kept for the full path `name` on this machine, taken back as a loaded module with
// no reference yet, while the watch on its file notes no change; null otherwise.
Module* TakeWatched(Loader& loader, const std::u16string& name) {
  std::u16string full;
  if (FullWindowsPath(name, full) || FindByName(loader, full)) return nullptr;
  for (size_t i = 0; i < loader.kept.size(); ++i) {
    const KeptLibrary& kept = loader.kept[i];
    if (kept.path != full || kept.machine != &CurrentProfile() || !kept.mark || !UnchangedSince(*kept.mark)) continue;
    loader.modules.push_back(TakenBack(kept, std::move(full)));
    loader.kept.erase(loader.kept.begin() + static_cast<std::ptrdiff_t>(i));
    return &loader.modules.back();
  }
  return nullptr;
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
      Mapped mapped = Map(loader, host, file);
      if (!mapped.handle) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
      }
      module = FindByHandle(loader, mapped.handle);  // the same file under a second name
      if (module) {
        dlclose(mapped.handle);
      } else {
        loader.modules.push_back(Module{mapped.handle, std::move(full), std::move(host), 0, mapped.attached,
                                        mapped.kept_file, mapped.stays_loaded, std::nullopt});
        module = &loader.modules.back();
      }
    }
  }
  ++module->references;
  // A library of data alone has no DllMain to tell.
  if (data_only || module->attached || module->data_only()) return reinterpret_cast<HMODULE>(module->handle);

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

void LetGoKeptLibraries() {
  auto& loader = TheLoader();
  std::lock_guard guard(loader.lock);
  for (size_t i = loader.kept.size(); i-- > 0;) {
    if (i < loader.kept.size() && loader.kept[i].attached) LetGoAt(loader, i);
  }
}

void LetGoKeptLibraryFile(const std::string& host) {
  auto& loader = TheLoader();
  std::lock_guard guard(loader.lock);
  for (size_t i = 0; i < loader.kept.size(); ++i) {
    if (loader.kept[i].attached && loader.kept[i].host == host) {
      LetGoAt(loader, i);
      return;
    }
  }
}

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
  // A library kept loaded is told of its detach when it is let go.
  const bool kept_attached = module->attached && module->stays_loaded;
  if (module->attached && !kept_attached) winsim::internal::CallDllMain(handle, DLL_PROCESS_DETACH);
  // DllMain may have loaded or freed others: find the entry again before removing it.
  module = winsim::internal::FindByHandle(loader, handle);
  std::string host;
  std::u16string path;
  std::optional<winsim::internal::FileIdentity> kept_file;
  std::optional<std::uint64_t> mark;
  if (module) {
    host = std::move(module->host);
    path = std::move(module->path);
    // A library that asked to stay loaded but was only ever loaded as data is not kept: taken
    // back, it would be taken for one of data alone and never told of an attach.
    if (module->data_only() || kept_attached) kept_file = module->kept_file;
    mark = module->mark;
    loader.modules.erase(loader.modules.begin() + (module - loader.modules.data()));
  }
  winsim::internal::Release(loader, handle, std::move(host), std::move(path), kept_file, mark, kept_attached);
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

namespace testing {

std::uint64_t LibraryMappings() {
  auto& loader = internal::TheLoader();
  std::lock_guard guard(loader.lock);
  return loader.mappings;
}

}  // namespace testing

}  // namespace winsim
