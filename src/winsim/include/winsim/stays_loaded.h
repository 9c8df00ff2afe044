// A library with code that writes WINSIM_STAYS_LOADED (at file scope, once) asks to stay loaded
// after its last FreeLibrary while its file is unchanged: it is not told of its detach then, and a
// later load of the same file takes it back as it was, with no new attach. It is told of the
// detach when the loader lets it go: its file changed or is opened for writing, too many others
// are kept, or the machine changes. What it keeps process-wide must therefore still be right after
// a while unloaded, as when another reference had kept it loaded.
#pragma once

#include "winsim/export.h"

#define WINSIM_STAYS_LOADED_SYMBOL "winsim_stays_loaded"
#define WINSIM_STAYS_LOADED extern "C" WINSIM_API const int winsim_stays_loaded = 1
