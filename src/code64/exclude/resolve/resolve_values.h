// Which values a command may take: the values a command defines or the model supports, the
// values that could be chosen now without changing any other command of the base (each tried on
// the object's own context and undone), numeric ranges, and the printer's values of read-only
// commands.
#pragma once

#include <cstdint>

#include "pjl/pjl_command_table.h"
#include "pjl/pjl_text_buffer.h"

namespace zema {

struct ConstraintObject;
struct DriverContext;

// True when the entry is offered under the installed configuration.
bool ExcCmdIsValueAllowed(DriverContext* context, const PjlCommand& command, const PjlValue* entry);
// True when choosing the entry would change no other command of the base: the rules keep the
// value. The context and the recorded settings are left as they were.
bool ExcCmdTryValue(ConstraintObject* object, const PjlCommand* command, const PjlValue* entry);
// The value the command's setting holds after the rules when set to `value`; the context is left
// as it was.
int32_t ExcCmdEffectiveNumber(DriverContext* context, const PjlCommand& command, int32_t value);

// Value lists in the list format: each text with its NUL, then one more NUL; nothing when no
// value qualifies. -1 when memory runs out.
int ExcCmdListValues(ConstraintObject* object, const PjlCommand& command, bool active_check, PjlTextBuffer& buffer);
// The minimum, the maximum and the page step of a numeric command, in the list format.
int ExcCmdListRange(ConstraintObject* object, const PjlCommand& command, bool active_check, PjlTextBuffer& buffer);

// The value text of the setting as the printer has it: `needed` (when not null) receives its
// length with the NUL (0 without text); copied when it fits. 1 when `size` is smaller than
// needed, else 0.
int ExcCmdGetPrinterValue(DriverContext* context, const PjlCommand& command, int32_t size, char* buffer,
                          int32_t* needed);

}  // namespace zema
