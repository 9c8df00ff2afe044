// The spooler's forms as the driver reads them, and the form name a devmode carries: an
// application and the spooler's form check must see one paper, so the name follows the paper.
#pragma once

#include <cstdint>

#include "winsim/spooler.h"
#include "winsim/win32.h"

namespace zema {

// The spooler's forms for `printer` in one zeroed block (MemFree), their number in `count`; null
// when either call of the two-call protocol fails.
FORM_INFO_1W* FormEnumAll(HANDLE printer, DWORD* count);

// dmFormName: the first 31 characters of `name`, the rest of the field zero.
void DevmodeSetFormName(std::uint8_t* devmode, const char16_t* name);

// Names in dmFormName the spooler's form at the position of the devmode's paper. A paper no
// form stands at (a custom size, a driver's own paper) keeps the name it has.
void DevmodeNameFormOfPaper(HANDLE printer, std::uint8_t* devmode);

}  // namespace zema
