// One field of the job-code store read for a caller that has only a printer handle: the library
// is bound, a session opened on the printer's server-side name, the field read and everything
// closed and unbound again within the call.
#pragma once

#include "winsim/win32.h"

namespace zema {

// Bytes of UTF-16 text (with the NUL) a field's value may take; longer values are cut.
DWORD JobCodeFieldCapacity(DWORD field);

// 1 when the field has a value, which `buffer` (of JobCodeFieldCapacity(field) bytes) receives,
// cut to the capacity and always terminated; 0 otherwise, with `buffer` untouched. The value
// stays in the caller's buffer: nothing of it is logged or kept.
int JobCodeReadFieldOnce(HANDLE printer, DWORD field, DWORD kind, char16_t* buffer);

}  // namespace zema
