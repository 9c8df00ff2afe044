// The job-code import of document start: values the user entered for this job in another program
// of the driver package (user code, names, passwords, billing code, printer authentication) come
// from the job-code library into the device instance's items. The stored passwords reach the
// items only through the library's cipher table, re-encoded into the items' form.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {
struct DriverContext;
}

namespace zema::gr {

// The fields the import walks: user code, owner, job password, user id, document, stored
// password, billing code and the three authentication texts.
inline constexpr std::uint32_t kJobCodeImportFields = 0x789F;

// Always 1; imports kJobCodeImportFields when the model uses the common features.
int JobCodeImportAtStartDoc(DriverContext* context, HANDLE printer, DWORD job_id);
// 1 when the fields were walked; 0 when the library, an export, a table, the user's name or
// the session was missing. Fields the store does not hold keep their items.
int JobCodeImport(DriverContext* context, HANDLE printer, DWORD job_id, std::uint32_t mask);
// The characters a card login takes: for the user name (field 9) plain free text without a
// double-byte character, for the others printable text. An empty text is acceptable.
bool JobCodeTextAcceptable(const char* text, DWORD field);

}  // namespace zema::gr
