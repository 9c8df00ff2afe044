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

// A batch of the calling thread's reads, from Begin to the matching End (batches nest): the reads
// one call of the caller makes. Each read that asks whether what the system kept of a file, a
// hive or the spooler's store is still current looks at the process's change watch, a system
// call. Within a batch the last such look that found no change answers for the later ones while
// the store change count stands where it was before that look: a write through the system, by
// any process, still shows at the next read, and a change made by other means before the batch
// began shows in it; one made by other means while the batch runs may show or not, as a change
// that meets any call may. Starting a program ends that for the rest of the batch.
WINSIM_API void WINAPI BeginStoreReadBatch(void);
WINSIM_API void WINAPI EndStoreReadBatch(void);
WINSIM_END_C
