// The property sheet a context serves, as the settings core sees it: whether the context has
// the common component's service, telling the sheet that the settings were taken, and emptying
// the network-key control of the authentication page.
#pragma once

namespace zema {

struct DriverContext;

bool SheetHasResultCallback(DriverContext* context);
// The sheet's result becomes CPSUI_OK (through CPSFUNC_SET_RESULT).
void SheetSetResultOk(DriverContext* context);
// Shows the work record's text buffer as the text of the network-key control of the advanced
// page (control::ZPD_IDC_ADVANCED_EDIT_NETWORK_KEY) when that page is open.
void SheetClearNetworkKeyControl(DriverContext* context);

}  // namespace zema
