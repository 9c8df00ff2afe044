// What a context knows of its printer: names, driver, attributes and connection state, taken
// from printer records; and the small getters built on them.
#include <atomic>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "tables/fixed_tables.h"
#include "system/memory.h"
#include "context/model_record.h"
#include "texts/languages.h"
#include "system/services.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {
namespace {

// Size in characters of each buffer for a server or printer part, the closing NUL included.
constexpr int kConnectionPartChars = 260;

// One value for the whole process, shared by every context and thread, hence atomic. While it is
// 1, ContextCreate adds kClassInstalling to the caller class and FirstInstallCheck leaves its
// hand-over for later.
std::atomic<std::int32_t> installation_flag{0};

bool IsEmpty(const char16_t* text) { return !text || !*text; }

// The buffer must hold kConnectionPartChars characters and arrive zeroed. The size passed is one
// character short, 259 * 2 = 518 bytes, so the last zero still ends a text stored without its NUL.
// A longer value fails the call, and an empty one counts as missing.
bool ReadDsSpoolerText(HANDLE printer, const char16_t* value, char16_t* buffer) {
  DWORD type = 0, needed = 0;
  return GetPrinterDataExW(printer, u"DsSpooler", value, &type, reinterpret_cast<BYTE*>(buffer),
                           (kConnectionPartChars - 1) * sizeof(char16_t), &needed) == ERROR_SUCCESS &&
         !IsEmpty(buffer);
}

}  // namespace

void SetInstallationFlag(std::int32_t value) { installation_flag = value; }
std::int32_t GetInstallationFlag() { return installation_flag; }

void PathRebuildConnectionName(HANDLE printer, char16_t* name, int size) {
  // name[1] is looked at only after name[0] matched, so an empty name is not read past its NUL.
  // Names that don't start with two backslashes stay as they are.
  if (!name || name[0] != u'\\' || name[1] != u'\\' || !SysIsVistaOrLater()) return;
  char16_t server[kConnectionPartChars] = {};
  char16_t printer_name[kConnectionPartChars] = {};
  // Both parts are read before the name is touched, so a failure leaves the old name whole.
  if (!ReadDsSpoolerText(printer, u"shortServerName", server) ||
      !ReadDsSpoolerText(printer, u"printerName", printer_name))
    return;
  // The 3 counts the two leading backslashes and the one between the parts; >= keeps room for the
  // NUL. A server of 5 and a printer of 10 characters make 18, which needs a size of at least 19.
  if (lstrlenW(server) + lstrlenW(printer_name) + 3 >= size) return;
  lstrcpyW(name, u"\\\\");
  lstrcatW(name, server);
  lstrcatW(name, u"\\");
  lstrcatW(name, printer_name);
}

// Each field is filled only while still unset, so the first usable record wins and calling again
// with another record does not overwrite it.
void ContextTakePrinterInfo(const PRINTER_INFO_2W* info, DriverContext* context) {
  if (!info || !context || !context->work) return;
  UiWork* work = context->work;
  // 0 means undecided, 1 a connection, 2 not one. This is settled before the names are checked, so
  // even a record without names decides it.
  if (work->connection_state == 0) work->connection_state = SysIsConnectionInfo(info) ? 1 : 2;
  if (IsEmpty(info->pPrinterName) || IsEmpty(info->pDriverName)) return;
  if (!work->printer_name[0]) {
    lstrcpynW(work->printer_name, info->pPrinterName, kPrinterNameChars);
    // Only printer_name is rebuilt; spooler_printer_name below keeps the record's own spelling.
    PathRebuildConnectionName(context->printer, work->printer_name, kPrinterNameChars);
  }
  if (!work->driver_name[0]) lstrcpynW(work->driver_name, info->pDriverName, kPrinterNameChars);
  // A separate marker is needed because 0 is a valid set of attributes.
  if (!work->attributes_known) {
    work->attributes_known = 1;
    work->attributes = info->Attributes;
  }
  if (!work->spooler_printer_name[0]) lstrcpynW(work->spooler_printer_name, info->pPrinterName, kPrinterNameChars);
}

void ContextGetDriverName(DriverContext* context) {
  if (!context || !context->work || context->work->driver_name[0]) return;
  UiWork* work = context->work;
  // An attached record takes the place of a spooler query: if it has no driver name, the search
  // goes straight to the model record's fallback.
  if (work->printer_info2) {
    if (!IsEmpty(work->printer_info2->pDriverName))
      lstrcpynW(work->driver_name, work->printer_info2->pDriverName, kPrinterNameChars);
  } else if (auto* fetched = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(context->printer, 2))) {
    ContextTakePrinterInfo(fetched, context);
    // ContextTakePrinterInfo takes nothing from a record that lacks a printer name, so its driver
    // name is picked up here.
    if (!work->driver_name[0] && !IsEmpty(fetched->pDriverName))
      lstrcpynW(work->driver_name, fetched->pDriverName, kPrinterNameChars);
    MemFree(fetched);
  }
  if (!work->driver_name[0] && context->record && !IsEmpty(context->record->fallback_driver_name))
    lstrcpynW(work->driver_name, context->record->fallback_driver_name, kPrinterNameChars);
}

int ModelGetListCount(const DriverContext* context) {
  if (!context || !context->record || !context->record->models) return 0;
  return context->record->models->count;
}

const ModelListEntry* ModelGetListEntry(const DriverContext* context, int index) {
  // The range check also covers the pointers: a missing record or model list counts 0 entries, so
  // no index gets through to the line below.
  if (index < 0 || index >= ModelGetListCount(context)) return nullptr;
  return &context->record->models->rows[index];
}

// The match is exact, case included, and the first of several equal names wins. Entries without a
// name are skipped. ContextCreate takes a null result as no option bits.
const ModelListEntry* ModelFindByName(const DriverContext* context, const char16_t* name) {
  if (!name) return nullptr;
  const int count = ModelGetListCount(context);
  for (int i = 0; i < count; ++i) {
    const ModelListEntry* entry = ModelGetListEntry(context, i);
    if (entry->name && lstrcmpW(entry->name, name) == 0) return entry;
  }
  return nullptr;
}

// The name is fetched at first need and then kept. The result is never null, but it may be empty
// when no record supplied a name, and the next call then tries again. It points into the work
// record, so it must not outlive the context.
const char16_t* ContextGetPrinterName(DriverContext* context) {
  if (!context || !context->work) return u"";
  UiWork* work = context->work;
  if (!work->printer_name[0]) {
    if (work->printer_info2) {
      ContextTakePrinterInfo(work->printer_info2, context);
    } else if (auto* fetched = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(context->printer, 2))) {
      ContextTakePrinterInfo(fetched, context);
      MemFree(fetched);
    }
  }
  return work->printer_name;
}

const char16_t* ContextGetPrinterSection(DriverContext* context) { return ContextGetPrinterName(context); }

// The section follows the current value of the language item, so it can change during a context's
// life, unlike the printer section, which stays once filled.
const char16_t* ContextGetLanguageSection(DriverContext* context) {
  return ResLanguageCode(static_cast<int>(ItemGetValue(context, item::zdmLanguageID, nullptr)));
}

const char16_t* ContextGetPrinterSectionName(DriverContext* context) { return ContextGetPrinterSection(context); }

const char16_t* ContextGetLanguageSectionName(DriverContext* context) { return ContextGetLanguageSection(context); }

}  // namespace zema
