// The capability query: the lookup of a number, the gates before every handler, capability 0
// (the supported status numbers) and the bulk numbers.
#pragma once

#include <cstdint>

#include "api/api_handles.h"
#include "caps/caps_table.h"

namespace zema {

// The query without the settings mutex; status items and other capabilities call it with their
// context's handle to reuse an answer.
std::int32_t DrvQueryCaps(DrvApiHandle handle, std::uint32_t number, void* buffer);
// Capability 0: the byte length of the status bit set (32 below API level 6, else 64); with a
// buffer of that length also the bits of the status numbers supported at the current level.
// -1 when the length has grown past the one last told to this handle's caller.
std::int32_t DrvCapsStatusBitSet(DriverContext* context, void* buffer);
std::int32_t DrvCapsDispatch(DriverContext* context, std::uint32_t number, void* buffer);
// The dispatch as a caller sees it: a list or names answer asked without a buffer tells its
// count, which the handle remembers; asked with a buffer it writes the entries and answers how
// many it wrote, with or without a count asked before. A buffer of a caller told fewer entries
// than the list holds now receives only the entries it was told of.
std::int32_t DrvCapsCountedAnswer(DriverContext* context, std::uint32_t number, void* buffer);
// The gates and the handler call of one record: 0 for a record that is missing, unsupported or
// without handler, or that a gate closes; -1 with last error 100 when the printer cannot be
// reopened.
std::int32_t DrvCapsRunRecord(DriverContext* context, const CapabilityRecord* record, std::uint32_t number, void* buffer);
// Every capability and status call reopens the handle's printer.
inline int DrvApiNeedsPrinter(std::uint32_t) { return 1; }

}  // namespace zema
