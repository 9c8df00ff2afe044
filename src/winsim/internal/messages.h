// The system's own message texts: what FormatMessage answers for FORMAT_MESSAGE_FROM_SYSTEM.
#pragma once

#include <string_view>

#include "winsim/types.h"

namespace winsim::internal {

// The English text of a system error code, ending "\r\n" as the system's texts do, with its
// inserts (%1) unformatted; empty when the system has no text for the code.
WINSIM_API std::u16string_view SystemMessageText(DWORD code);

}  // namespace winsim::internal
