// DrvDocumentEvent: what the user-interface library does as GDI prints a document in the
// application's process.
#pragma once

#include "winsim/win32.h"

namespace zema::ui {

// Events by their low 16 bits (the high bits carry no event of their own).
inline constexpr int kEventCreateDcPre = 1, kEventCreateDcPost = 2, kEventStartDoc = 5, kEventStartPage = 6,
                     kEventStartDocPost = 13;

INT UiDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG in_size, PVOID in, ULONG out_size, PVOID out);

}  // namespace zema::ui
