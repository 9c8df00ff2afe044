// Whether the stored settings may have changed since an earlier look, through the change
// notifications the system gives: one on the registry (the machine's and the user's keys), one
// on the printers (their records, data and default devmodes, drivers and forms) and one on the
// system drive's files (settings, preset and model files). A look is one wait on the three with
// no time-out; a reading taken after a look stays current while later looks give the same
// generation.
#pragma once

#include "winsim/types.h"

namespace zema {

// True with the watch's generation: the same generation as an earlier look means no store was
// written since that look. False while the notifications cannot be armed or a write is under
// way (the caller then looks at the stores themselves).
bool StoreWatchLook(ULONGLONG* generation);

// Closes the notifications at the library's detach; the next look arms them anew.
void StoreWatchClose();

}  // namespace zema
