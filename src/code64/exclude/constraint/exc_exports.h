// The exports of the option-constraint API, as another application calls them: a printer's
// settings handed over as "@PJL SET " lines, the model's exclusion rules resolved on them, and
// the commands the rules changed, the values a command may take and the printer's own values
// read back. Text is ANSI; a query takes (size, buffer, needed) and answers 0 done, 1 buffer too
// small (needed holds the size), -1 error; ExcSetCommandBase also -2 for a missing required
// command.
#pragma once

#include <cstdint>

#include "winsim/export.h"

WINSIM_BEGIN_C

// The object is opaque to the caller.
WINSIM_API void* ExcGetExclusive(const char* printer_name);
WINSIM_API void ExcFreeExclusive(void* object);
WINSIM_API std::int32_t ExcSetCommandBase(void* object, const char* text, std::int32_t* needed);
WINSIM_API std::int32_t ExcGetCommandBase(void* object, std::int32_t size, char* buffer, std::int32_t* needed);
WINSIM_API std::int32_t ExcUpdateCommand(void* object, const char* line, std::int32_t* needed);
WINSIM_API std::int32_t ExcGetCommandChange(void* object, std::int32_t size, char* buffer, std::int32_t* needed);
WINSIM_API std::int32_t ExcGetCommandValue(void* object, const char* keyword, std::int32_t active_check,
                                           std::int32_t size, char* buffer, std::int32_t* needed);
WINSIM_API std::int32_t ExcGetPrinterOption(void* object, const char* keyword, std::int32_t size, char* buffer,
                                            std::int32_t* needed);
WINSIM_API std::int32_t ExcGetPrinterValue(void* object, const char* keyword, std::int32_t size, char* buffer,
                                           std::int32_t* needed);
// Every watermark entry of the kind (0 text, 1 image) as its block of PJL lines, each block ended
// by a NUL and the list by one more.
WINSIM_API std::int32_t ExcGetWaterMarkList(void* object, std::int32_t kind, std::int32_t size, char* buffer,
                                            std::int32_t* needed);
// Without an object: the path of the printer's settings INI, and the printer's driver devmode
// rebuilt from its stored settings as an ANSI devmode (flags must be 1).
WINSIM_API std::int32_t ExcGetIniFileName(const char* printer_name, std::int32_t size, char* buffer,
                                          std::int32_t* needed);
WINSIM_API std::int32_t ExcGetDriverDevmode(const char* printer_name, std::int32_t flags, std::int32_t size,
                                            void* buffer, std::int32_t* needed);

WINSIM_END_C
