/*
 * Finds the API INI file of a printer's driver, reads numbers from it, and reopens a context's
 * printer for the length of a call. Feature queries go from the context's printer to the INI path,
 * then to the key's integer, then to the mask. Reopening overwrites the context's two printer
 * slots, and the scope class pairs it with closing and restoring.
 */
#include "api/api_printer.h"

#include <string_view>

#include "context/driver_context.h"
#include "context/model_record.h"
#include "system/services.h"
#include "storage/ini_access.h"
#include "winsim/spooler.h"

namespace zema {
namespace {

// The comparison leaves room for the terminator: with capacity 10, 9 characters fit and 10 do not.
// On failure nothing is written, so the path emptied by the caller stays empty.
bool CopyInto(char16_t* out, int capacity, std::u16string_view first, std::u16string_view second) {
  if (capacity < 1 || first.size() + second.size() >= static_cast<std::size_t>(capacity)) return false;
  std::size_t at = 0;
  for (char16_t c : first) out[at++] = c;
  for (char16_t c : second) out[at++] = c;
  out[at] = u'\0';
  return true;
}

}  // namespace

bool DrvApiIniPath(HANDLE printer, char16_t* path, int capacity) {
  if (!path || capacity < 1) return false;
  path[0] = u'\0';
  const DriverContext* templ = ModelGetTemplate();
  const char16_t* name = templ && templ->record ? templ->record->driver_ini : ModelGetBuiltinRecord().driver_ini;
  const std::u16string_view file = SysWideView(name);
  // A model without an INI name counts as success with an empty path, so callers must test the
  // first character too.
  if (file.empty()) return true;
  // Only a drive letter and colon mark a full path.
  if (file.size() > 1 && file[1] == u':') return CopyInto(path, capacity, file, {});
  char16_t folder[MAX_PATH] = {};
  // The two parts are joined as they are, with no separator put between them.
  if (printer && PathGetDriverDirOf(printer, folder, MAX_PATH)) return CopyInto(path, capacity, SysWideView(folder), file);
  return CopyInto(path, capacity, file, {});
}

std::int32_t DrvApiReadFunctionBits(HANDLE printer, const char16_t* section, const char16_t* key) {
  char16_t path[MAX_PATH] = {};
  if (!DrvApiIniPath(printer, path, MAX_PATH) || path[0] == u'\0') return 0;
  return static_cast<std::int32_t>(IniReadInt(section, key, 0, path));
}

int DrvApiHasFunction(DriverContext* context, std::uint32_t mask) {
  const HANDLE printer = context ? context->printer : nullptr;
  const auto bits = static_cast<std::uint32_t>(DrvApiReadFunctionBits(printer, kApiSection, kApiFunctionKey));
  return (bits & mask) != 0 ? 1 : 0;
}

int DrvApiOpenPrinter(DriverContext* context, HANDLE* printer) {
  if (printer) *printer = nullptr;
  if (!context || !context->work || !printer) return 0;
  UiWork* work = context->work;
  const char16_t* name = work->printer_name;
  if (SysIsVistaOrLater() && name[0] == u'\\' && name[1] == u'\\') name = work->second_printer_name;
  HANDLE opened = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &opened, nullptr) || !opened) return 0;
  // The former slot values are overwritten without being closed; a caller that still needs them
  // must keep them first, as ApiPrinterScope does.
  context->printer = context->printer2 = opened;
  *printer = opened;
  return 1;
}

void DrvApiClosePrinter(HANDLE printer) {
  if (printer) ClosePrinter(printer);
}

ApiPrinterScope::ApiPrinterScope(DriverContext* context) : context_(context), kept_{nullptr, nullptr} {
  if (!context_) return;
  // The slots are saved before the opening, which replaces them. When it fails they are unchanged
  // and printer_ stays null, which opened() reports.
  kept_[0] = context_->printer;
  kept_[1] = context_->printer2;
  DrvApiOpenPrinter(context_, &printer_);
}

ApiPrinterScope::~ApiPrinterScope() {
  if (!context_) return;
  // Only the handle this scope opened is closed; the restored ones still belong to whoever set
  // them.
  DrvApiClosePrinter(printer_);
  context_->printer = kept_[0];
  context_->printer2 = kept_[1];
}

}  // namespace zema
