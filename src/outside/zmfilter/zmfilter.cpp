// An output-filter plug-in: it receives the job stream first and passes every call on to the
// next library of the chain (the spooler-side job library, whose exports it calls as the
// rendering library would), counting what went through. A test makes it refuse through the
// machine's key "Software\ORVEN\ZemaPlugins\FilterStandIn" (REG_DWORD "RefuseInterface",
// "RefuseOpen", "RefuseEndPage"). Calls are noted in a log read through ZmFilterCallLog.
#include <cstring>
#include <string>

#include "../call_log.h"
#include "clients/plugin_interface.h"
#include "winsim/export.h"
#include "winsim/win32.h"

namespace {

namespace pl = zema::plugin;

using SplStartDocFn = ULONG_PTR(WINAPI*)(HANDLE, DWORD);
using SplHandleFn = BOOL(WINAPI*)(ULONG_PTR);

// The one chain this library serves, shared by all the entry points, which ignore their own handle
// argument. FilterOpen resets it and fills in the module and the write entry, FilterStartDoc adds
// the handle, FilterWrite adds to the byte count and FilterClose resets it again.
struct Next {
  HMODULE module = nullptr;
  // What DrvSplStartDocEx returned, handed to every later call into the next library; 0 until
  // FilterStartDoc has run.
  ULONG_PTR handle = 0;
  pl::FilterWriteFn write = nullptr;
  unsigned long long bytes = 0;
};

Next g_next;
// Function pointers at the offsets given by pl::kFilter...; callers receive a pointer to this
// single static buffer, so it must stay in place while they use it.
BYTE g_table[pl::kFilterTableSize];

standin::CallLog& Log() {
  static standin::CallLog log;
  return log;
}

// Reads the registry afresh on every call, so a changed value takes effect at the next call. A
// missing key or value counts as 0, which means no refusal.
DWORD Setting(const char16_t* name) {
  HKEY key = nullptr;
  DWORD value = 0, type = 0, size = sizeof value;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\ORVEN\\ZemaPlugins\\FilterStandIn", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS) value = 0;
  RegCloseKey(key);
  return value;
}

// Null when there is no next library or it lacks the export, so callers test the result before
// calling. The cast through void (*)() keeps compilers from warning about converting between
// unlike function types.
template <class Fn>
Fn NextExport(const char* name) {
  return g_next.module ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(g_next.module, name)))
                       : nullptr;
}

std::string FileName(const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

BOOL WINAPI FilterOpen(pl::FilterHandle* handle, char** chain) {
  // The order matters: the pointers are tested before chain[0] is read. The chain ends with a null
  // entry, and its second entry names the library to pass calls on to.
  if (!handle || !chain || !chain[0] || Setting(u"RefuseOpen")) {
    Log().Note("open refused");
    return FALSE;
  }
  std::string line = "open";
  for (int i = 0; chain[i]; ++i) line += " " + FileName(chain[i]);
  Log().Note(line);
  g_next = Next{};
  if (chain[1]) g_next.module = LoadLibraryA(chain[1]);
  // Looked up once here because writes are frequent; the other exports are looked up at each call.
  g_next.write = NextExport<pl::FilterWriteFn>("DrvSplWritePrinter");
  *handle = 1;
  return TRUE;
}

BOOL WINAPI FilterStartDoc(pl::FilterHandle, HANDLE printer, DWORD job_id) {
  Log().Note("startdoc job=" + std::to_string(job_id));
  if (auto start = NextExport<SplStartDocFn>("DrvSplStartDocEx")) g_next.handle = start(printer, job_id);
  return TRUE;
}

BOOL WINAPI FilterWrite(pl::FilterHandle, const void* bytes, DWORD count, DWORD* written) {
  if (!written) return FALSE;
  *written = 0;
  // Without a next library the open still succeeds, and it is the first write that fails, with 0
  // bytes written.
  if (!g_next.write) return FALSE;
  // Counts the bytes offered, before the next library has said how many it took.
  g_next.bytes += count;
  return g_next.write(g_next.handle, bytes, count, written);
}

BOOL WINAPI FilterStartPage(pl::FilterHandle) {
  Log().Note("startpage");
  if (auto start = NextExport<SplHandleFn>("DrvSplStartPage")) start(g_next.handle);
  return TRUE;
}

BOOL WINAPI FilterEndPage(pl::FilterHandle) {
  const bool refused = Setting(u"RefuseEndPage") != 0;
  Log().Note(refused ? "endpage refused" : "endpage");
  // A refused page end is still passed on; only the answer to the caller changes.
  if (auto end = NextExport<SplHandleFn>("DrvSplEndPage")) end(g_next.handle);
  return refused ? FALSE : TRUE;
}

BOOL WINAPI FilterEndDoc(pl::FilterHandle) {
  Log().Note("enddoc bytes=" + std::to_string(g_next.bytes));
  if (auto end = NextExport<SplHandleFn>("DrvSplEndDoc")) end(g_next.handle);
  return TRUE;
}

BOOL WINAPI FilterClose(pl::FilterHandle) {
  Log().Note("close");
  if (auto close = NextExport<SplHandleFn>("DrvSplClose")) close(g_next.handle);
  // Freed only after DrvSplClose has run, since that code lives in the module. The reset that
  // follows also drops the write pointer, which would otherwise point into an unloaded library.
  if (g_next.module) FreeLibrary(g_next.module);
  g_next = Next{};
  return TRUE;
}

template <class Fn>
void Put(DWORD offset, Fn entry) {
  std::memcpy(g_table + offset, &entry, sizeof entry);
}

}  // namespace

extern "C" WINSIM_API BOOL WINAPI IZEMAGetInterface(DWORD version, BYTE** table) {
  const bool refused = version != pl::kInterfaceVersion || !table || Setting(u"RefuseInterface") != 0;
  Log().Note(refused ? "interface refused" : "interface");
  // Tested after the note, so a call with a null table is logged as refused as well.
  if (!table) return FALSE;
  *table = nullptr;
  if (refused) return FALSE;
  // Offsets that get no entry below read as null pointers.
  std::memset(g_table, 0, sizeof g_table);
  Put(pl::kFilterOpen, &FilterOpen);
  Put(pl::kFilterClose, &FilterClose);
  Put(pl::kFilterStartDoc, &FilterStartDoc);
  Put(pl::kFilterEndDoc, &FilterEndDoc);
  Put(pl::kFilterStartPage, &FilterStartPage);
  Put(pl::kFilterEndPage, &FilterEndPage);
  Put(pl::kFilterWrite, &FilterWrite);
  *table = g_table;
  return TRUE;
}

extern "C" WINSIM_API void WINAPI IZEMADisposeInterface(BYTE*) { Log().Note("dispose"); }

extern "C" WINSIM_API DWORD WINAPI ZmFilterCallLog(char* buffer, DWORD size) { return Log().Copy(buffer, size); }

extern "C" WINSIM_API void WINAPI ZmFilterClearLog() { Log().Clear(); }
