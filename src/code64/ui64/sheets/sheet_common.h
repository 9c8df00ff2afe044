// What the document sheet, the device sheet and the no-sheet document path share: the check of
// the working devmode after the context opens, the environment bytes of the context, the
// install INI of the settings folder, the pages added to the sheet, the help menu and COM.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {
struct DriverContext;
struct UiPage;
}

namespace zema::ui {

struct UiEntryInfo;

// Sheet flags of the pages (page flags 1 and 2).
inline constexpr int kDocumentSheet = 1;
inline constexpr int kDeviceSheet = 2;

// Whether the device sheet keeps the settings `page` shows with its OK: its own pages and the
// dialogs their buttons opened that OK confirmed.
bool SheetKeepsDevicePage(const UiPage& page);

// Resets the working devmode to the model defaults and the stored printer settings when its size
// is not the driver's, and brings an older devmode of this model up to the current version.
void SheetCheckDevmode(DriverContext* context);

// The answers the context flags remember, written again after the devmode merge (the merge takes
// the caller's bytes).
struct SheetFlagAnswers {
  std::uint8_t quillet = 0;
  std::uint8_t preview = 0;
  int provider_user_code = 0;
};
enum class FlagsFor { DocumentSheet, NoSheet };
SheetFlagAnswers SheetSetContextFlags(DriverContext* context, DWORD fmode, FlagsFor caller);
void SheetReapplyFlags(DriverContext* context, const SheetFlagAnswers& answers);

// "ZemaInstDone" of the printer's section of the settings folder's "orvdrv.ini": 1 takes the
// display language from "DispLang", 0 applies the install INI.
void SheetApplySettingsFolderIni(DriverContext* context);
// The TerminalServer and Administrator bytes of the context.
void SheetSetEnvironmentBytes(DriverContext* context, const DRIVER_INFO_3W* driver3);

// The context's pages of the sheet kind (1 document, 2 device) created and handed to the common
// component; answers how many it took.
int SheetAddPages(DriverContext* context, int sheet_flag);

// The texts of a sheet that cannot open because the user's own copy of the printer's settings was
// not made: the general one (a settings folder they cannot write), and the one naming a settings
// package of the printer that was changed after its export, which the copy refuses to take.
struct UserSetupMessages {
  unsigned failed;
  unsigned package_refused;
};
inline constexpr UserSetupMessages kPreferencesSetupMessages{7005, 7007};
inline constexpr UserSetupMessages kPropertiesSetupMessages{7006, 7008};

// A person who opens a sheet and gets nothing cannot tell why. When their own copy of the
// printer's settings cannot be made (on a terminal server), the sheet says why before it closes:
// through the sheet's context, or, when the sheet's first step failed before it opened one,
// through a context opened for the message.
void SheetTellUserSetupFailed(DriverContext* context, const UserSetupMessages& messages);
void SheetTellUserSetupFailed(HANDLE printer, const UiEntryInfo& records, const UserSetupMessages& messages);

// The context-help menu and COM of a model with HTML help, from INIT to DESTROY.
void SheetOpenHelp(DriverContext* context);
void SheetCloseHelp(DriverContext* context);
void SheetComInit(DriverContext* context);
void SheetComUninit(DriverContext* context);

// The reasons a sheet works for (INIT, GET_INFO_HEADER, DESTROY, SET_RESULT, GET_ICON); every
// other one, BEFORE_INIT among them, answers 1 without a context.
bool SheetHandlesReason(WORD reason);
// The reasons both sheets answer alike once their context is there: the header the component
// asks for (titled with `printer_name`), the result it tells, and the icon (none of its own,
// -1). False for INIT and DESTROY.
bool SheetAnswerCommonReason(PPROPSHEETUI_INFO info, LPARAM param, const char16_t* printer_name, LONG* answer);

// The sheet's result: PROPSHEETUI_INFO.Result and the component told through CPSFUNC_SET_RESULT.
void SheetSetResult(PPROPSHEETUI_INFO info, DriverContext* context, LRESULT result);

}  // namespace zema::ui
