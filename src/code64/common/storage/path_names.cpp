// Printer and driver names of a context or a printer handle.
#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "context/model_record.h"
#include "texts/languages.h"
#include "system/services.h"
#include "storage/path_text.h"
#include "storage/paths.h"

namespace zema {
namespace {

// Finds the names of a printer's queue, of its counterpart on the server and of its driver,
// starting from a context or a printer handle. The two context printer names are kept in the work
// area and looked up again only while they are empty. Handle lookups go through PrinterRecord,
// which borrows the caller's record or fetches one for its own lifetime. PathRebuildClientSideName
// turns a client-side connection name into the server's published one.
constexpr int kPublishedChars = 260;
constexpr char16_t kClientSidePrefix[] = u"\\\\CSR|";

bool PathEmpty(const char16_t* text) { return !text || !*text; }

// The printer's record: the caller's, else a fresh copy (freed with the holder).
struct PrinterRecord {
  // Only a fetched record is remembered for freeing, so a borrowed one stays with its owner. The
  // info can still be null when the fetch fails.
  PrinterRecord(HANDLE printer, const PRINTER_INFO_2W* given) : info(given) {
    if (!info) info = fetched = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  }
  ~PrinterRecord() { MemFree(fetched); }
  // A copy would free the same fetched record a second time.
  PrinterRecord(const PrinterRecord&) = delete;
  PrinterRecord& operator=(const PrinterRecord&) = delete;

  const PRINTER_INFO_2W* info = nullptr;
  PRINTER_INFO_2W* fetched = nullptr;
};

void FillFromRecord(DriverContext* context) {
  UiWork* work = context->work;
  if (work->printer_info2) {
    ContextTakePrinterInfo(work->printer_info2, context);
    return;
  }
  PrinterRecord record(context->printer, nullptr);
  ContextTakePrinterInfo(record.info, context);
}

}  // namespace

const char16_t* ContextGetQueueName(DriverContext* context) {
  if (!context || !context->work) return u"";
  if (!context->work->spooler_printer_name[0]) FillFromRecord(context);
  return context->work->spooler_printer_name;
}

// Null means there was no record, name or buffer. In the other cases the buffer comes back, and it
// is untouched unless a name was rebuilt, so callers must set it beforehand and look at its
// content.
char16_t* PathRebuildClientSideName(HANDLE printer, char16_t* buffer, int size, const PRINTER_INFO_2W* info) {
  PrinterRecord record(printer, info);
  if (!record.info || PathEmpty(record.info->pPrinterName) || !buffer) return nullptr;
  const char16_t* name = record.info->pPrinterName;
  if (!SysIsVistaOrLater() || !SysIsConnectionInfo(record.info) || !PathStartsWith(name, kClientSidePrefix))
    return buffer;
  const char16_t* server = name + lstrlenW(kClientSidePrefix);
  int server_length = 0;
  while (server[server_length] && server[server_length] != u'\\') ++server_length;
  // The server's name must be non-empty and end at a backslash.
  if (!server[server_length] || server_length == 0) return buffer;
  char16_t published[kPublishedChars] = {};
  DWORD type = 0, needed = 0;
  // The size leaves out one character, so the zeroed array stays terminated.
  if (GetPrinterDataExW(printer, u"DsSpooler", u"printerName", &type, reinterpret_cast<BYTE*>(published),
                        (kPublishedChars - 1) * sizeof(char16_t), &needed) != ERROR_SUCCESS ||
      PathEmpty(published))
    return buffer;
  // The 3 counts the two leading backslashes and the one between the parts. "srv" and "Lab" give
  // "\\srv\Lab" with 9 characters, which needs a size of at least 10 for the zero.
  if (server_length + lstrlenW(published) + 3 >= size) return buffer;
  char16_t server_part[kPublishedChars] = {};
  // The count given to lstrcpynW includes the terminating zero.
  lstrcpynW(server_part, server, server_length + 1);
  buffer[0] = u'\0';
  PathAppendAll(buffer, size, {u"\\\\", server_part, u"\\", published});
  return buffer;
}

const char16_t* ContextGetServerPrinterName(DriverContext* context) {
  if (!context || !context->work) return u"";
  UiWork* work = context->work;
  if (!work->server_printer_name[0]) {
    if (!PathRebuildClientSideName(context->printer, work->server_printer_name, kPrinterNameChars,
                                   work->printer_info2))
      return work->server_printer_name;
    // The queue name is handed out without being stored here, so the next call tries the rebuild
    // again.
    if (!work->server_printer_name[0]) return ContextGetQueueName(context);
  }
  return work->server_printer_name;
}

void PathGetInfoServerPrinterName(HANDLE printer, char16_t* buffer, int size, const PRINTER_INFO_2W* info) {
  if (!buffer || size <= 0) return;
  buffer[0] = u'\0';
  PathRebuildClientSideName(printer, buffer, size, info);
  // Falls back on the caller's record only; a record fetched inside the rebuild is already gone.
  if (!buffer[0] && info && info->pPrinterName) PathCopyFits(buffer, size, info->pPrinterName);
}

void PathCopyInfoPrinterName(HANDLE printer, char16_t* buffer, int size, const PRINTER_INFO_2W* info) {
  // A missing name or one that does not fit leaves the buffer as it was.
  if (!buffer || !info || PathEmpty(info->pPrinterName) || lstrlenW(info->pPrinterName) >= size) return;
  lstrcpynW(buffer, info->pPrinterName, size);
  PathRebuildConnectionName(printer, buffer, size);
}

void PathGetHandlePrinterName(HANDLE printer, char16_t* buffer, int size) {
  PrinterRecord record(printer, nullptr);
  PathCopyInfoPrinterName(printer, buffer, size, record.info);
}

// The buffer must hold kPrinterNameChars characters. Without a usable name in the printer's
// record, the model template's fallback name is used.
void PathGetHandleDriverName(HANDLE printer, char16_t* buffer) {
  if (!buffer) return;
  PrinterRecord record(printer, nullptr);
  if (record.info && !PathEmpty(record.info->pDriverName) &&
      PathCopyFits(buffer, kPrinterNameChars, record.info->pDriverName))
    return;
  const DriverContext* model = ModelGetTemplate();
  if (model && model->record) PathCopyFits(buffer, kPrinterNameChars, model->record->fallback_driver_name);
}

const char16_t* IniGetBatchInstallSection() { return u"BatchInstallDone"; }

const char16_t* ContextGetLanguageCode(DriverContext* context) {
  if (!context || !context->work) return u"us";
  // Asked anew on each call, so the stored code follows the current answer.
  ResGetUiLanguageCode(context, context->work->language_code);
  return context->work->language_code;
}

}  // namespace zema
