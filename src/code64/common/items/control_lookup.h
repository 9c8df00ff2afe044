// Pages and controls of a context's page table, found by id, window, symbol or symbol name.
// A null page searches every page in table order; the first match answers.
#pragma once

#include "tables/model_tables.h"
#include "winsim/types.h"

namespace zema {

struct DriverContext;

UiPage* PageFindByWindow(const DriverContext* context, HWND window);
UiControl* PageGetControl(UiPage* page, int index);

UiControl* ControlFind(const DriverContext* context, UiPage* page, int control_id);
UiControl* ControlFindByWindow(const DriverContext* context, UiPage* page, HWND window);
UiControl* ControlFindBySymbol(const DriverContext* context, UiPage* page, int symbol);
UiControl* ControlFindBySymbolName(const DriverContext* context, UiPage* page, const char* name);

}  // namespace zema
