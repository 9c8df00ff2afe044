// The form check the spooler runs before it prints a job (DevQueryPrintEx): the job's devmode
// must merge into the printer's settings, its form is looked up among the spooler's forms and
// named consistently in the devmode, and a form no paper of the printer can hold is refused.
#pragma once

#include <cstdint>

#include "devmode/form_names.h"
#include "winsim/printer_ui.h"
#include "winsim/spooler.h"

namespace zema {
struct DriverContext;
}

namespace zema::ui {

// The name buffer of a matched form.
inline constexpr int kFormNameChars = 32;

// A matched form: the spooler's record with its name copied into `name`, pName pointing there.
struct FormMatch {
  FORM_INFO_1W form{};
  char16_t name[kFormNameChars] = {};
};

// FormMatchDevmode answers.
inline constexpr int kFormFound = 0;
inline constexpr int kFormCustomSize = 1;  // a custom size that no spooler form has
inline constexpr int kFormNothing = 2;     // nothing to match, or no forms

BOOL UiDevQueryPrintEx(PDEVQUERYPRINT_INFO info);

// The spooler's forms for `printer`.
using zema::FormEnumAll;
// Looks the devmode's form up by its size, then its index, then its name (only within the
// devmode's own dmSize), and writes the found form's size, index and name back into it.
int FormMatchDevmode(HANDLE printer, std::uint8_t* devmode, FormMatch* out);
// Whether a paper of the printer can hold the form: a custom form always, a built-in one when a
// page-size option of the model is as large in both directions.
bool FormFitsModelSize(DriverContext* context, const FORM_INFO_1W& form);

}  // namespace zema::ui
