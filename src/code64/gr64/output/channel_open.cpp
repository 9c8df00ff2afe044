// Choosing, opening and closing a document's output channel: the spooler-side job library in
// the driver folder, or the first output-filter plug-in with the chain of libraries after it,
// loaded at DrvStartDoc and freed at DrvEndDoc.
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "clients/plugin_interface.h"
#include "clients/plugin_registry.h"
#include "output/channel.h"
#include "output/channel_paths.h"
#include "pdev/pdev.h"
#include "pdev/pdev_pool.h"
#include "text/name_ansi.h"

namespace zema::gr {
namespace {

using SplStartDocFn = ULONG_PTR(WINAPI*)(HANDLE printer, DWORD job_id);
using SplHandleFn = BOOL(WINAPI*)(ULONG_PTR handle);

// The step through void (*)() is the neutral function type that compilers accept between unrelated
// signatures. A null entry stays null, and nothing checks that Fn matches the real export.
template <class Fn>
Fn AsEntry(FARPROC entry) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(entry));
}

template <class Fn>
Fn Export(HMODULE library, const char* name) {
  return library ? AsEntry<Fn>(GetProcAddress(library, name)) : nullptr;
}

// Runs once per loaded library. The flag is set even when an export is missing, so an absent entry
// is not searched for again at each page.
void LookUpPageEntries(Pdev* pdev) {
  if (pdev->spl_page_entries_looked_up) return;
  pdev->spl_start_page = Export<FARPROC>(pdev->channel.library, "DrvSplStartPage");
  pdev->spl_end_page = Export<FARPROC>(pdev->channel.library, "DrvSplEndPage");
  pdev->spl_page_entries_looked_up = true;
}

// Both sides are brought to one spelling before the comparison: "C:/Drv//X64\" and "c:\drv\x64"
// both become "c:\drv\x64".
bool SameFolder(std::u16string_view entry, std::u16string_view folder) {
  // Each run of separators counts as one and one trailing separator is ignored.
  auto normal = [](std::u16string_view text) {
    std::u16string out;
    bool separator = false;
    for (char16_t c : text) {
      if (c == u'\\' || c == u'/') {
        if (!separator) out += u'\\';
        separator = true;
        continue;
      }
      separator = false;
      out += static_cast<char16_t>(std::towlower(static_cast<wint_t>(c)));
    }
    if (!out.empty() && out.back() == u'\\') out.pop_back();
    return out;
  };
  return normal(entry) == normal(folder);
}

// An entry of the filter's packed table, read at its offset.
template <class Fn>
Fn FilterEntry(const Pdev* pdev, DWORD offset) {
  Fn entry = nullptr;
  // The table is packed, so a pointer may sit at an unaligned offset; copying its bytes avoids an
  // unaligned load.
  std::memcpy(&entry, pdev->filter_table + offset, sizeof entry);
  return entry;
}

// The stream goes to the spooler-side library directly from now on.
void DropFilters(Pdev* pdev) {
  PluginFreeList(pdev->filter_plugins);
  pdev->filter_plugins = nullptr;
  PluginFreeIdList(pdev->filter_chain);
  pdev->filter_chain = nullptr;
  pdev->filter_active = 0;
}

// Binds the loaded filter library and opens it with the chain; a filter that cannot be bound or
// opened fails the document, and the spooler-side library is not tried then.
bool OpenFilter(Pdev* pdev) {
  OutputChannel& channel = pdev->channel;
  // ChannelClose takes the filter path only with a table set, so a table left from an earlier
  // document must not survive a failed binding.
  pdev->filter_table = nullptr;
  pdev->filter_get_interface = channel.library ? GetProcAddress(channel.library, plugin::kFilterGetInterface) : nullptr;
  pdev->filter_dispose_interface =
      channel.library ? GetProcAddress(channel.library, plugin::kFilterDisposeInterface) : nullptr;
  const auto get = AsEntry<plugin::FilterGetInterfaceFn>(pdev->filter_get_interface);
  BYTE* table = nullptr;
  if (!get || !get(plugin::kInterfaceVersion, &table) || !table) {
    // The report is given both lists, so it has to come before DropFilters frees them.
    PluginReportUnusableFilter(pdev->filter_plugins, pdev->filter_chain,
                               get ? "it refused to hand out its interface" : "it does not export IZEMAGetInterface");
    DropFilters(pdev);
    return false;
  }
  pdev->filter_table = table;
  channel.write = FilterEntry<ChannelWriteFn>(pdev, plugin::kFilterWrite);
  plugin::FilterHandle handle = 0;
  if (!FilterEntry<plugin::FilterOpenFn>(pdev, plugin::kFilterOpen)(&handle, pdev->filter_chain->ids)) {
    PluginReportUnusableFilter(pdev->filter_plugins, pdev->filter_chain, "it refused to open");
    return false;
  }
  // Kept only once the filter has opened; the later page, end and close calls pass this handle
  // back to it.
  channel.handle = handle;
  FilterEntry<plugin::FilterStartDocFn>(pdev, plugin::kFilterStartDoc)(handle, pdev->printer, pdev->job_id);
  return true;
}

}  // namespace

bool SysGetDriverFolder(Pdev* pdev, HANDLE printer, std::uint32_t size, char16_t* folder) {
  DWORD needed = 0;
  // The call without a buffer only reports the size needed. Zero means there is nothing to read,
  // and sizes above 1 MiB are refused before they reach the pool.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed == 0 || needed > 0x100000) return false;
  auto* info = static_cast<DRIVER_INFO_2W*>(PdevPoolAlloc(pdev->pool, needed));
  if (!info) return false;
  bool ok = false;
  if (GetPrinterDriverW(printer, nullptr, 2, reinterpret_cast<LPBYTE>(info), needed, &needed) && info->pDriverPath) {
    const std::u16string_view path(info->pDriverPath);
    const auto slash = path.rfind(u'\\');
    // The whole path must be shorter than the buffer, so the terminator at the last backslash is
    // in range. "C:\drv\x.dll" has that backslash at 6 and gives "C:\drv".
    if (path.size() < size && slash != std::u16string_view::npos) {
      path.substr(0, slash).copy(folder, slash);
      folder[slash] = 0;
      ok = true;
    }
  }
  PdevPoolFree(pdev->pool, info);
  return ok;
}

bool SysAppendSplLibraryName(Pdev* pdev, std::uint32_t size, char16_t* path) {
  if (!pdev->spl_library_name || !*pdev->spl_library_name) return false;
  const std::u16string_view name(pdev->spl_library_name), start(path);
  // The sum leaves out the terminator. With a size of 260, a result of 259 characters fits with
  // its zero in the last place, and one of 260 is refused with the path unchanged.
  if (start.size() + name.size() + 1 >= size) return false;
  std::u16string joined = std::u16string(start) + u'\\' + std::u16string(name);
  joined.copy(path, joined.size());
  path[joined.size()] = 0;
  return true;
}

bool SysPathListHasFolder(std::u16string_view path_list, std::u16string_view folder) {
  // A network path or one with a trailing separator is never added: report it as present.
  if (folder.find(u"\\\\") != std::u16string_view::npos || (!folder.empty() && folder.back() == u'\\')) return true;
  std::size_t start = 0;
  // The bound is inclusive so that an empty list or a trailing ";" still yields one empty entry.
  // For "a;b" the entries are 0 to 1 and 2 to 3; start then becomes 4, past the size of 3, and the
  // loop ends.
  while (start <= path_list.size()) {
    const std::size_t end = std::min(path_list.find(u';', start), path_list.size());
    if (SameFolder(path_list.substr(start, end - start), folder)) return true;
    start = end + 1;
  }
  return false;
}

bool SysAddFolderToPath(Pdev* pdev, const char16_t* folder) {
  const DWORD current = GetEnvironmentVariableW(u"PATH", nullptr, 0);  // with its terminator, 0 when absent
  const std::u16string_view added(folder);
  // A PATH of 10 characters gives 11 here with its terminator; a folder of 6 and the ";" bring the
  // total to 18.
  const std::size_t needed = std::size_t{current} + added.size() + 1;
  // Windows limits an environment variable to 32,767 characters. A PATH that would grow past that
  // is left alone, and the document goes on without the addition.
  if (needed > 0x7FFF) return true;
  auto* text = static_cast<char16_t*>(PdevPoolAllocZero(pdev->pool, needed * sizeof(char16_t)));
  if (!text) return false;
  if (current) GetEnvironmentVariableW(u"PATH", text, current);
  std::u16string list(text);
  if (!SysPathListHasFolder(list, added)) {
    list += u';';
    list += added;
    SetEnvironmentVariableW(u"PATH", list.c_str());
  }
  PdevPoolFree(pdev->pool, text);
  return true;
}

// The path buffer first holds the driver folder, which must be on PATH before any library is
// loaded, and then grows into the library's full name. A filter that has no chain or does not load
// falls back to the job library; one that loads but cannot be bound fails the document.
bool ChannelOpen(Pdev* pdev) {
  OutputChannel& channel = pdev->channel;
  char16_t path[MAX_PATH] = {};
  const bool folder = SysGetDriverFolder(pdev, pdev->printer, MAX_PATH, path);
  const bool path_ok = folder && SysAddFolderToPath(pdev, path);
  channel.library = nullptr;
  if (path_ok && SysAppendSplLibraryName(pdev, MAX_PATH, path)) {
    if (pdev->filter_active) {
      char ansi[MAX_PATH] = {};
      TextNameToAnsi(ansi, MAX_PATH, path, MAX_PATH, MAX_PATH - 1);
      // ChannelClose leaves the chain allocated, so the previous document's chain is released here
      // before a new one takes its place.
      PluginFreeIdList(pdev->filter_chain);
      pdev->filter_chain = PluginFilterChain(pdev->filter_plugins, ansi);
      if (!pdev->filter_chain) DropFilters(pdev);
    }
    if (pdev->filter_active) {
      channel.library = LoadLibraryA(pdev->filter_chain->ids[0]);
      if (!channel.library) DropFilters(pdev);
    }
    // Not an else branch: either DropFilters call above clears filter_active, and the job library
    // is then loaded in the same pass.
    if (!pdev->filter_active) channel.library = LoadLibraryW(path);
  }
  // Page entries found in an earlier module do not belong to this one and must be looked up again.
  pdev->spl_page_entries_looked_up = false;
  if (pdev->filter_active) return OpenFilter(pdev);
  if (!channel.library) return false;
  channel.write = Export<ChannelWriteFn>(channel.library, "DrvSplWritePrinter");
  // The Ex export is preferred and the plain one is the fallback; both are called with the same
  // arguments.
  auto start = Export<SplStartDocFn>(channel.library, "DrvSplStartDocEx");
  if (!start) start = Export<SplStartDocFn>(channel.library, "DrvSplStartDoc");
  if (start) channel.handle = start(pdev->printer, pdev->job_id);
  return true;
}

// Does nothing when no library is loaded. The document is ended before its handle is closed, and
// the module is unloaded last because the entries called here are code inside it.
void ChannelClose(Pdev* pdev) {
  OutputChannel& channel = pdev->channel;
  if (!channel.library) return;
  if (pdev->filter_active && pdev->filter_table) {
    FilterEntry<plugin::FilterHandleFn>(pdev, plugin::kFilterEndDoc)(channel.handle);
    FilterEntry<plugin::FilterHandleFn>(pdev, plugin::kFilterClose)(channel.handle);
    if (auto dispose = AsEntry<plugin::FilterDisposeInterfaceFn>(pdev->filter_dispose_interface))
      dispose(pdev->filter_table);
    pdev->filter_table = nullptr;
  } else {
    if (auto end = Export<SplHandleFn>(channel.library, "DrvSplEndDoc")) end(channel.handle);
    if (auto close = Export<SplHandleFn>(channel.library, "DrvSplClose")) close(channel.handle);
  }
  // These pointers lead into the module, so they are cleared together once it has been released.
  if (FreeLibrary(channel.library)) {
    channel.library = nullptr;
    channel.write = nullptr;
    pdev->spl_start_page = pdev->spl_end_page = nullptr;
    pdev->spl_page_entries_looked_up = false;
  }
}

void ChannelStartPage(Pdev* pdev) {
  if (pdev->filter_active && pdev->filter_table) {
    FilterEntry<plugin::FilterHandleFn>(pdev, plugin::kFilterStartPage)(pdev->channel.handle);
    return;
  }
  LookUpPageEntries(pdev);
  if (pdev->spl_start_page) AsEntry<SplHandleFn>(pdev->spl_start_page)(pdev->channel.handle);
}

// A filter that returns FALSE makes DrvSendPage fail. The job library's result is not passed on,
// and a library without the export counts as success.
bool ChannelEndPage(Pdev* pdev) {
  if (pdev->filter_active && pdev->filter_table)
    return FilterEntry<plugin::FilterHandleFn>(pdev, plugin::kFilterEndPage)(pdev->channel.handle) != FALSE;
  LookUpPageEntries(pdev);
  if (pdev->spl_end_page) AsEntry<SplHandleFn>(pdev->spl_end_page)(pdev->channel.handle);
  return true;
}

}  // namespace zema::gr
