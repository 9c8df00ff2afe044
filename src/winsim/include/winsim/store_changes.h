// winsim's own call, with no Windows counterpart: the machine's count of writes to the stores a
// driver keeps readings of between calls (the registry, the spooler's printer data and default
// devmodes, files written through the file and profile functions), moved by every process of the
// machine. On Windows a driver would arm a change notification on each store it reads (a
// registry key, a printer, a folder) and wait on them all at once with a zero time-out; the count
// answers the same question for all of them with one load.
#pragma once

#include "winsim/types.h"

WINSIM_BEGIN_C
// TRUE with the count when no write is under way on the machine: while the count read before a
// caller read the stores stays the same, nothing it read has changed since. FALSE (and the last
// error set) while a write is under way, or when the process has no machine; the caller then
// looks at the stores themselves.
WINSIM_API BOOL WINAPI GetStoreChangeCount(ULONGLONG* count);
WINSIM_END_C
