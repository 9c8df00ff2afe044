// Allocating spooler queries and the printer tests built on them.
#include <cstring>

#include "clients/install_services.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "storage/ini_access.h"
#include "storage/printer_data.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
namespace {

// The size each kind of record needed last on this thread (printer and driver records, by level):
// a query is first made with a block of that size, so that a record usually comes in one call
// instead of a size query and a fetch.
constexpr DWORD kHintLevels = 10;
thread_local DWORD printer_size_hint[kHintLevels] = {};
thread_local DWORD driver_size_hint[kHintLevels] = {};

DWORD* HintOf(DWORD* hints, DWORD level) { return level < kHintLevels ? &hints[level] : nullptr; }

// Asks for the size (which must fail with ERROR_INSUFFICIENT_BUFFER), then for the record; with a
// size hint the first query already offers a block of the hinted size. A query without a printer
// handle takes no hint: it fails as the size query, with no block allocated for it.
template <class Query>
void* FetchRecord(Query query, DWORD* hint) {
  DWORD needed = 0;
  if (hint && *hint) {
    auto* block = static_cast<BYTE*>(MemAllocZero(*hint));
    if (!block) return nullptr;
    if (query(block, *hint, &needed)) return block;
    MemFree(block);
  } else if (query(nullptr, 0, &needed)) {
    return nullptr;
  }
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return nullptr;
  auto* block = static_cast<BYTE*>(MemAllocZero(needed));
  if (!block) return nullptr;
  if (!query(block, needed, &needed)) {
    MemFree(block);
    return nullptr;
  }
  if (hint) *hint = needed;
  return block;
}

bool HasServerName(const PRINTER_INFO_2W* info) { return info && info->pServerName && *info->pServerName; }

}  // namespace

void* SysGetPrinter(HANDLE printer, DWORD level) {
  return FetchRecord(
      [&](BYTE* buffer, DWORD size, DWORD* needed) {
        return GetPrinterW(printer, level, buffer, size, needed) != FALSE;
      },
      printer ? HintOf(printer_size_hint, level) : nullptr);
}

void* SysGetPrinterDriver(HANDLE printer, DWORD level) {
  return FetchRecord(
      [&](BYTE* buffer, DWORD size, DWORD* needed) {
        return GetPrinterDriverW(printer, nullptr, level, buffer, size, needed) != FALSE;
      },
      printer ? HintOf(driver_size_hint, level) : nullptr);
}

char16_t* SysDupPrinterName(HANDLE printer) {
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  char16_t* name = info ? MemDupText(info->pPrinterName) : nullptr;
  MemFree(info);
  return name;
}

DWORD SysGetTickCount() { return GetTickCount(); }

int SysIsConnectionInfo(const PRINTER_INFO_2W* info) { return HasServerName(info) ? 1 : 0; }
int SysIsLocalInfo(const PRINTER_INFO_2W* info) { return SysIsConnectionInfo(info) ? 0 : 1; }

int SysIsConnectionPrinter(HANDLE printer) {
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  const int answer = SysIsConnectionInfo(info);
  MemFree(info);
  return answer;
}

int SysIsLocalPrinter(HANDLE printer) { return SysIsConnectionPrinter(printer) ? 0 : 1; }

int SysIsConnection(DriverContext* context) {
  UiWork* work = context ? context->work : nullptr;
  if (!work) return 0;
  if (work->connection_state != 0) return work->connection_state == 1 ? 1 : 0;
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(context->printer, 2));
  if (!info) {
    work->connection_state = 2;
    return 0;
  }
  ContextTakePrinterInfo(info, context);
  work->connection_state = HasServerName(info) ? 1 : 2;
  MemFree(info);
  return work->connection_state == 1 ? 1 : 0;
}

int SysIsBidiEnabled(DriverContext* context) {
  UiWork* work = context ? context->work : nullptr;
  if (!work) return 0;
  if (!work->attributes_known) {
    auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(context->printer, 2));
    if (!info) return 0;
    work->attributes = info->Attributes;
    work->attributes_known = 1;
    ContextTakePrinterInfo(info, context);
    MemFree(info);
  }
  return (work->attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI) ? 1 : 0;
}

int SysIsPrinterRenamed(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!info || !info->pPrinterName || !*info->pPrinterName || HasServerName(info)) return 0;
  if (InstallHasClientName(printer)) return 0;
  if (ServerSyncIsServerType17(printer, info->pPrinterName)) return 0;
  char16_t stored[kPrinterNameChars + 1] = {};  // 522 bytes of value and room for a terminator
  DWORD type = 0, needed = 0;
  const DWORD bytes = kPrinterNameChars * sizeof(char16_t);
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"ZEMAPrinterName"), &type, reinterpret_cast<BYTE*>(stored), bytes,
                      &needed) != ERROR_SUCCESS)
    return 1;
  if (lstrcmpiW(stored, info->pPrinterName) == 0) return 0;
  // A rename handled by a user who could not write printer data left its name in the settings.
  char16_t handled[kIniSectionChars] = {};
  return PrnDataReadRenameRecord(printer, info, stored, handled) && lstrcmpiW(handled, info->pPrinterName) == 0 ? 0 : 1;
}

int PrnDataReadAdminChange(HANDLE printer, std::uint32_t* value) {
  std::uint32_t read = 0;
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(u"AdminChange"), &type, reinterpret_cast<BYTE*>(&read), sizeof(read),
                      &needed) != ERROR_SUCCESS ||
      needed != sizeof(read))
    return 0;
  if (value) *value = read;
  return read != 0 ? 1 : 0;
}

}  // namespace zema
