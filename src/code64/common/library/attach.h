// What each driver library does with the settings core when the process loads and unloads it.
// DllMain calls these first thing at process attach and last thing at process detach.
#pragma once

#include "library/core_variant.h"

namespace zema {

// Sets the core variant, clears the two context caches and creates their critical sections.
void CoreProcessAttach(CoreVariant variant);
// Frees the process's compiled model images, destroys every cached context, deletes the
// critical sections and closes the settings mutex.
void CoreProcessDetach();

// Frees the process-wide list of compiled model images (the model cache keeps it).
void ModelFreeCache();

}  // namespace zema
