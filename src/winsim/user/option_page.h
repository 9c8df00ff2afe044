// The component's own page for option items (CPSFUNC_ADD_PCOMPROPSHEETUIW): the items of a
// COMPROPSHEETUI in a tree view, and below it the control that changes the selected item (a
// drop-down list for the list types, a check box, or an edit field for numbers and texts).
#pragma once

#include <functional>
#include <memory>

#include "winsim/compstui.h"

namespace winsim::user {

class OptionPage;

// 0 when the description can be shown, else the ERR_CPSUI_* code the caller gets.
LONG CheckOptionItems(const COMPROPSHEETUI* ui);

// The page for a checked description; `set_result` takes the result of each apply (the
// callback's CPSUICBPARAM Result). The caller's structures must stay while the sheet is shown.
void DestroyOptionPage(OptionPage* page);
using OptionPagePtr = std::unique_ptr<OptionPage, void (*)(OptionPage*)>;
OptionPagePtr MakeOptionPage(const COMPROPSHEETUI& ui, std::function<void(LRESULT)> set_result);
// The property-sheet page of it, made with CreatePropertySheetPageW.
HPROPSHEETPAGE OptionPageHandle(OptionPage& page);

}  // namespace winsim::user
