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

// The job-code library's file in the printer's driver folder into `path` (MAX_PATH characters);
// false when the folder is not known or the path does not fit.
bool JobCodeLibraryOf(HANDLE printer, char16_t* path);
// JobCodeReadFieldOnce with the library's file looked up before (JobCodeLibraryOf): a caller that
// knows the printer's records still stand as they were then saves the driver lookup. The library
// is still bound and asked within the call, so a value changed since is read.
int JobCodeReadFieldFrom(HANDLE printer, const char16_t* library, DWORD field, DWORD kind, char16_t* buffer);

}  // namespace zema
