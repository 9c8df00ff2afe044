// Steps of a context's life shared by its creation, release and cache.
#pragma once

namespace zema {

struct DriverContext;

// Copies the working devmode into the saved copy, giving the copy its own font lists; 0 when
// the context has no saved copy. DevmodeFreeSavedCopy frees the lists the saved copy holds.
int DevmodeMakeSavedCopy(DriverContext* context);
void DevmodeFreeSavedCopy(DriverContext* context);

// Frees everything the context owns; `mode` is the release mode (font tables of the stored
// settings are freed only for 0, 4 and 5).
void ContextDestroy(DriverContext* context, int mode);

}  // namespace zema
