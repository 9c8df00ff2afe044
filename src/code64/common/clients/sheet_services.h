// The property sheet a context serves, as the settings core sees it: whether the context has
// the common component's service, telling the sheet that the settings were taken, and emptying
// the network-key control of the authentication page.
#pragma once

namespace zema {

struct DriverContext;

bool SheetHasResultCallback(DriverContext* context);
// The sheet's result becomes CPSUI_OK (through CPSFUNC_SET_RESULT).
void SheetSetResultOk(DriverContext* context);
// Shows the work record's text buffer as the text of the network-key control (control 2988 of
// page 4019) when that page is open.
void SheetClearNetworkKeyControl(DriverContext* context);

}  // namespace zema
