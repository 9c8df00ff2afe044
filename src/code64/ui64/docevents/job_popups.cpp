// The job-time values of a document and the printer's stored print method and API flag.
#include "docevents/job_popups.h"

#include "clients/job_code_client.h"
#include "context/context_open.h"
#include "entry/entry_frame.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/model_item.h"
#include "pages/page_dialog.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema::ui {
namespace {

constexpr int kSettingsFolder = 0, kUserFolder = 1;
constexpr int kSingleDialog = 4;

// The settings INI of `folder_kind` and the printer's section in it; false when either is unknown.
bool PrinterSection(HANDLE printer, int folder_kind, char16_t* ini, char16_t* section) {
  if (!PathGetSettingsIniOf(ini, MAX_PATH, folder_kind, printer) || !ini[0]) return false;
  auto* info = static_cast<PRINTER_INFO_2W*>(SysGetPrinter(printer, 2));
  bool found = false;
  if (info && info->pPrinterName && lstrlenW(info->pPrinterName) < MAX_PATH) {
    lstrcpynW(section, info->pPrinterName, MAX_PATH);
    // A connection's section is named as the settings name it; a name that cannot be rebuilt
    // keeps the spooler's.
    if (SysIsVistaOrLater() && info->pServerName && info->pServerName[0]) {
      char16_t rebuilt[MAX_PATH] = {};
      PathCopyInfoPrinterName(printer, rebuilt, MAX_PATH, info);
      if (rebuilt[0]) lstrcpynW(section, rebuilt, MAX_PATH);
    }
    found = section[0] != u'\0';
  }
  MemFree(info);
  return found;
}

int JobType57In(HANDLE printer, int folder_kind) {
  const ModelItem* item = ItemFind(nullptr, item::zdmPrnMethod);
  if (!item || !item->value_name) return 0;
  char16_t ini[MAX_PATH] = {}, section[MAX_PATH] = {};
  if (!PrinterSection(printer, folder_kind, ini, section)) return 0;
  char16_t method[MAX_PATH] = {};
  IniReadString(section, item->value_name, u"", method, MAX_PATH, ini);
  return method[0] == u'5' || method[0] == u'7' ? 1 : 0;
}

}  // namespace

int DocEventIsJobType57(HANDLE printer) { return JobType57In(printer, kSettingsFolder); }

int DocEventIsJobType57Tse(HANDLE printer) {
  return JobType57In(printer, SysIsTerminalServer(printer) ? kUserFolder : kSettingsFolder);
}

int DocEventApiUseFlag(HANDLE printer) {
  char16_t ini[MAX_PATH] = {}, section[MAX_PATH] = {};
  if (!PrinterSection(printer, kSettingsFolder, ini, section)) return 0;
  return static_cast<int>(IniReadInt(section, u"APIUseFlag", 0, ini));
}

std::uint32_t DocEventPopupFields(std::uint32_t bits) {
  std::uint32_t mask = 0;
  if (bits & kPopupBillingCode) mask |= kFieldsBillingCode;
  if (bits & kPopupAuthentication) mask |= kFieldsAuthentication;
  return mask;
}

int DocEventJobPages(HANDLE printer, std::uint32_t bits, const UiEntryInfo& records) {
  if (DocEventIsJobType57Tse(printer) == 1) return 0;
  DriverContext* context = UiEntryOpen(printer, kClassSheets, records);
  if (!context) return 0;
  const std::uint32_t mask = DocEventPopupFields(bits);
  // The stored values are what the job-time dialogs start from; what they end with goes back to
  // the library for this job. A cancelled dialog takes back what was typed in it, so its fields
  // go back as they were stored.
  JobCodeFetchFields(context, mask);
  HWND owner = GetActiveWindow();
  if (bits & kPopupBillingCode) PageOpenSubDialog(context, kSingleDialog, kPageBillingCode, owner);
  if (bits & kPopupAuthentication) PageOpenSubDialog(context, kSingleDialog, kPageAuthentication, owner);
  JobCodeOpen(context);
  JobCodeWriteFields(context, mask);
  JobCodeClose(context);
  ContextClose(context);
  return 1;
}

}  // namespace zema::ui
