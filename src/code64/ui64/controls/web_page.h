// The printer's own web page, opened from the web-page buttons of the pages. The address is
// only ever an http address of the printer's network address: a text that is not a host name,
// an IPv4 or a bracketed IPv6 address (with an optional port) is dropped, so data can never
// make the shell open a path, a program or another scheme.
#pragma once

#include <string>
#include <string_view>

#include "controls/control_types.h"

namespace zema::ui {

// "http://" followed by the address when it is a plain host; the bare "http://" otherwise.
std::u16string ControlWebPageAddress(std::string_view address);

// Opens the web page of the context's printer with the shell (no window, no verb); a failure is
// not reported.
void ControlOpenPrinterWebPage(DriverContext* context, HWND owner);

}  // namespace zema::ui
