/*
 * Brings an opened driver context into the state a sheet or a no-sheet call needs, hands its pages
 * to the common property-sheet component and answers that component's routine questions. The
 * context carries the state: its working devmode and flags, and in `work` the component's service
 * and handle, the help menu and the COM mark. The flags set from the call are returned as answers,
 * so they can be written again once a devmode merge has replaced the bytes that hold them. The
 * help and COM steps come in pairs, and each closing step relies on what its opening step left in
 * `work`.
 */
#include "sheets/sheet_common.h"

#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "texts/messages.h"
#include "texts/strings.h"
#include "system/services.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "devmode/public_layout.h"
#include "entry/entry_frame.h"
#include "entry/ui_globals.h"
#include "install/package_apply.h"
#include "install/settings_install_ini.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "pages/page_dialog.h"
#include "storage/folders.h"
#include "storage/font_tables.h"
#include "storage/ini_access.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "storage/version_convert.h"
#include "tables/model_tables.h"

namespace zema::ui {
namespace {

constexpr UINT kHelpCommand = 20004;
constexpr unsigned kHelpMenuString = 13775;
constexpr WORD kSheetIcon = 64082;

// The defaults go in first and the stored printer data is loaded last, so that stored settings end
// up over the defaults and not under them.
void ResetDevmode(DriverContext* context) {
  DevmodeInitDefaults(context);
  PrnDataFreeFontTables(context);
  PrnDataLoadForSheets(context);
}

// CoInitialize and CoUninitialize of the system's COM library, loaded by its full path.
using ComInitFn = LONG(WINAPI*)(LPVOID);
using ComUninitFn = void(WINAPI*)();

// Gives null when the path cannot be built or is empty, so LoadLibraryW is not reached without a
// full path. The caller owns the module handle and frees it.
HMODULE LoadSystemLibrary(const char16_t* name) {
  char16_t path[MAX_PATH + 1] = {};
  return PathJoinSystemDir(path, MAX_PATH, name) && path[0] ? LoadLibraryW(path) : nullptr;
}

}  // namespace

bool SheetKeepsDevicePage(const UiPage& page) { return (page.flags & kDeviceSheet) || page.device_confirmed; }

void SheetCheckDevmode(DriverContext* context) {
  const std::uint8_t* working = context->working_devmode;
  // The public part plus the driver's extra bytes: 220 and 1000 give 1220. The total must match
  // exactly before the version checks below read the block.
  const std::uint32_t size = static_cast<std::uint32_t>(ReadField<std::uint16_t>(working, dm::kSize)) +
                             ReadField<std::uint16_t>(working, dm::kDriverExtra);
  if (size != DevmodeGetSize()) {
    ResetDevmode(context);
  } else if (!DevmodeIsCurrentVersion(working)) {
    // Only a devmode of this model whose version check answers 1 is upgraded in place; every other
    // outdated one is reset.
    if (DevmodeIsSameModel(working) && DevmodeCheckVersion(working) == 1)
      DevmodeUpgradeVersion(working, context);
    else
      ResetDevmode(context);
  }
}

SheetFlagAnswers SheetSetContextFlags(DriverContext* context, DWORD fmode, FlagsFor caller) {
  // On these systems DM_USER_DEFAULT is not consulted: the user default is on whatever `fmode`
  // says.
  if (SysIsWin2000BeforeSp4()) {
    ContextSetUserDefaultOn(context);
    ContextSetOsKindNt5(context);
  } else {
    if (!(fmode & DM_USER_DEFAULT)) {
      ContextSetUserDefaultOff(context);
    } else {
      ContextSetUserDefaultOn(context);
      // With SP4 the bit counts only inside Explorer; in another process the flag just set is
      // taken back.
      if (SysIsWin2000Sp4() && !SysIsExplorerProcess()) ContextSetUserDefaultOff(context);
    }
    if (SysIsPerUserMode())
      ContextSetOsKindNt5(context);
    else
      ContextSetOsKindNt4(context);
  }
  // A document sheet clears the device-sheet flag and leaves the remote-printer flag alone; the
  // no-sheet path does the reverse.
  if (caller == FlagsFor::DocumentSheet) {
    ContextSetDeviceSheetOff(context);
  } else if (SysIsConnection(context)) {
    ContextSetRemotePrinterOn(context);
  } else {
    ContextSetRemotePrinterOff(context);
  }
  // Both outcomes are written, so a value left in the context from before cannot survive.
  if (fmode & DM_NOPERMISSION)
    ContextSetNoPermissionOn(context);
  else
    ContextSetNoPermissionOff(context);
  SheetFlagAnswers answers;
  answers.quillet = static_cast<std::uint8_t>(SysIsCompanionAppInstalled(kCompanionJobBinding, context) ? 1 : 0);
  answers.preview = static_cast<std::uint8_t>(SysIsCompanionAppInstalled(kCompanionPreview, context) ? 1 : 0);
  ContextSetEnvFlag(context, EnvFlag::QuilletInstalled, answers.quillet);
  ContextSetEnvFlag(context, EnvFlag::PreviewInstalled, answers.preview);
  // The query has to run before the provider flag is read back into the answers.
  UserCodeQueryProvider(context);
  answers.provider_user_code = ContextGetEnvFlag(context, EnvFlag::ProviderUserCode);
  return answers;
}

void SheetReapplyFlags(DriverContext* context, const SheetFlagAnswers& answers) {
  ContextSetEnvFlag(context, EnvFlag::QuilletInstalled, answers.quillet);
  ContextSetEnvFlag(context, EnvFlag::PreviewInstalled, answers.preview);
  // Only an answer of exactly 1 counts; 2 or -1 becomes 0. Both provider flags get the same value.
  const std::uint8_t provider = answers.provider_user_code == 1 ? 1 : 0;
  ContextSetEnvFlag(context, EnvFlag::ProviderUserCode, provider);
  ContextSetEnvFlag(context, EnvFlag::ProviderUserCode2, provider);
}

void SheetApplySettingsFolderIni(DriverContext* context) {
  char16_t ini[MAX_PATH + 1] = {};
  if (!PathJoinSettingsDir(ini, MAX_PATH, u"orvdrv.ini", context) || !PathFileExists(ini)) return;
  const char16_t* section = ContextGetPrinterName(context);
  // A missing key gives -1, whose low byte is 255. That matches neither 1 nor 0, so a printer
  // without the entry is left unchanged.
  const UINT done = IniReadInt(section, u"ZemaInstDone", -1, ini);
  if ((done & 0xFF) == 1) {
    ItemSetValue(context, item::zdmLanguageID, IniReadInt(section, u"DispLang", 0, ini) & 0xFF);
  } else if ((done & 0xFF) == 0) {
    InstallApplyInstallIni(section, context);
  }
}

void SheetSetEnvironmentBytes(DriverContext* context, const DRIVER_INFO_3W* driver3) {
  ContextSetTerminalServer(context, SysIsTerminalServerFor(context->printer, driver3 ? driver3->pDriverPath : nullptr));
  ContextSetAdministrator(context, SysIsAdminForContext(context));
}

int SheetAddPages(DriverContext* context, int sheet_flag) {
  if (!context || !context->work || !context->work->sheet_service || !context->work->sheet_handle) return 0;
  UiWork* work = context->work;
  // Each opening starts as not accepted; SheetApply sets this to 1 when a page's apply succeeds.
  work->sheet_accepted = 0;
  const PageTable* pages = ContextPages(context);
  if (!pages) return 0;
  int added = 0;
  for (int i = 0; i < pages->count; ++i) {
    const UiPage& page = pages->rows[i];
    // This is a bit test: with `sheet_flag` 2, pages with flags 2 or 3 are taken and a page with
    // flags 1 is skipped.
    if (!(page.flags & sheet_flag) || ItemIsHidden(context, page.symbol)) continue;
    PROPSHEETPAGEW sheet_page{};
    sheet_page.dwSize = sizeof sheet_page;
    sheet_page.dwFlags = PSP_HASHELP;
    sheet_page.hInstance = ResGetLanguageModule(context);
    sheet_page.pszTemplate = MAKEINTRESOURCEW(page.page_id);
    sheet_page.pfnDlgProc = PageSheetDialogProc;
    // PageSheetDialogProc takes the context from here, and the page number from the template, when
    // the page's dialog is created.
    sheet_page.lParam = reinterpret_cast<LPARAM>(context);
    HPROPSHEETPAGE handle = CreatePropertySheetPageW(&sheet_page);
    if (!handle) continue;
    // Once the component accepts the page it owns the handle. A page it turns down still belongs
    // to this loop and is destroyed here.
    if (work->sheet_service(work->sheet_handle, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(handle), 0))
      ++added;
    else
      DestroyPropertySheetPage(handle);
  }
  return added;
}

void SheetOpenHelp(DriverContext* context) {
  if (!ModelUsesHtmlHelp(context)) return;
  if (!SysIsVistaOrLater()) SheetComInit(context);
  HMENU menu = CreatePopupMenu();
  // Stored before the null test, so SheetCloseHelp finds either a menu to destroy or null.
  context->work->sheet_help_menu = menu;
  if (!menu) return;
  char16_t* text = context->work->text_buffer;
  // The shared text buffer is enough here because AppendMenuW copies the string into the menu.
  ResLoadString(context, kHelpMenuString, text, 1025, 1);
  AppendMenuW(menu, MF_STRING, kHelpCommand, text);
}

void SheetCloseHelp(DriverContext* context) {
  if (!ModelUsesHtmlHelp(context)) return;
  if (context->work->sheet_help_menu) DestroyMenu(context->work->sheet_help_menu);
  // Clearing the handle keeps a second close from destroying the same menu twice.
  context->work->sheet_help_menu = nullptr;
  if (!SysIsVistaOrLater()) SheetComUninit(context);
}

void SheetComInit(DriverContext* context) {
  HMODULE ole = LoadSystemLibrary(u"ole32.dll");
  if (!ole) return;
  auto init = reinterpret_cast<ComInitFn>(reinterpret_cast<void*>(GetProcAddress(ole, "CoInitialize")));
  // S_OK (0) and S_FALSE (1) both need a matching CoUninitialize, so both set the mark; a negative
  // result does not. COM counts per thread, so SheetComUninit must run on this same thread.
  if (init && init(nullptr) >= 0) context->work->com_initialised = 1;
  FreeLibrary(ole);
}

void SheetComUninit(DriverContext* context) {
  if (!context->work->com_initialised) return;
  if (HMODULE ole = LoadSystemLibrary(u"ole32.dll")) {
    auto uninit = reinterpret_cast<ComUninitFn>(reinterpret_cast<void*>(GetProcAddress(ole, "CoUninitialize")));
    if (uninit) uninit();
    FreeLibrary(ole);
  }
  context->work->com_initialised = 0;
}

bool SheetHandlesReason(WORD reason) {
  switch (reason) {
    case PROPSHEETUI_REASON_INIT: case PROPSHEETUI_REASON_GET_INFO_HEADER: case PROPSHEETUI_REASON_DESTROY:
    case PROPSHEETUI_REASON_SET_RESULT: case PROPSHEETUI_REASON_GET_ICON: return true;
    default: return false;
  }
}

bool SheetAnswerCommonReason(PPROPSHEETUI_INFO info, LPARAM param, const char16_t* printer_name, LONG* answer) {
  switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(param);
      header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
      // The component receives the pointer itself, so `printer_name` must stay valid for as long
      // as the component uses the header.
      header->pTitle = const_cast<LPWSTR>(printer_name);
      header->hInst = UiModuleHandle();
      header->IconID = kSheetIcon;
      *answer = 1;
      return true;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      info->Result = static_cast<ULONG_PTR>(reinterpret_cast<const SETRESULT_INFO*>(param)->Result);
      *answer = 1;
      return true;
    case PROPSHEETUI_REASON_GET_ICON: *answer = -1; return true;
    default: return false;
  }
}

void SheetSetResult(PPROPSHEETUI_INFO info, DriverContext* context, LRESULT result) {
  info->Result = static_cast<ULONG_PTR>(result);
  // The result is in `info` already; the component is told as well only when the context holds
  // both its service and its handle.
  if (context->work->sheet_service && context->work->sheet_handle)
    context->work->sheet_service(context->work->sheet_handle, CPSFUNC_SET_RESULT, 0, result);
}

void SheetTellUserSetupFailed(DriverContext* context, const UserSetupMessages& messages) {
  char16_t package[MAX_PATH] = {};
  // A damaged package gets the message that names it, with the name the search wrote into
  // `package`; otherwise the general text is shown.
  if (InstallFindDamagedPackage(context, package))
    ResMessageBoxStyled(context, nullptr, messages.package_refused, MB_ICONERROR, MB_OK, package);
  else
    ResMessageBoxStyled(context, nullptr, messages.failed, MB_ICONERROR, MB_OK);
}

void SheetTellUserSetupFailed(HANDLE printer, const UiEntryInfo& records, const UserSetupMessages& messages) {
  // This context exists only for the message and is closed below. If it cannot be opened, no
  // message appears.
  DriverContext* context = UiEntryOpen(printer, kClassSheets, records);
  if (!context) return;
  SheetTellUserSetupFailed(context, messages);
  ContextClose(context);
}

}  // namespace zema::ui
