// The values a command may take, the values the printer supports and the printer's own values.
#include "constraint/exc_exports.h"
#include "constraint/exc_hand_out.h"
#include "pjl/pjl_apply.h"
#include "resolve/constraint_object.h"
#include "resolve/resolve_values.h"

using zema::ConstraintObject;

// Builds the text of what a settable command may take: entry texts for a list command, a range for
// a number command. A null handle or a failed build returns -1. An unknown keyword, or one without
// settable access such as MEMORYSIZE, returns 0 with *needed at 0.
std::int32_t ExcGetCommandValue(void* handle, const char* keyword, std::int32_t active_check, std::int32_t size,
                                char* buffer, std::int32_t* needed) {
  auto* object = static_cast<ConstraintObject*>(handle);
  if (object == nullptr) return -1;
  if (needed != nullptr) *needed = 0;
  const zema::PjlCommand* command = keyword != nullptr ? zema::ExcCmdFind(keyword, zema::kPjlSettable) : nullptr;
  if (command == nullptr) return 0;
  // With the check on, a command whose settings are not all recorded on the object gives the same
  // 0 as an unknown keyword.
  if (active_check != 0 && !zema::ExcCmdIsActive(object->Recorded(), *command)) return 0;
  zema::PjlTextBuffer list;
  if (list.Start() != 0) return -1;
  int listed = 0;
  if (command->type == zema::kPjlList) listed = zema::ExcCmdListValues(object, *command, active_check != 0, list);
  if (command->type == zema::kPjlNumber) listed = zema::ExcCmdListRange(object, *command, active_check != 0, list);
  if (listed != 0) return -1;
  return zema::ExcHandOut(list.View(), size, buffer, needed);
}

std::int32_t ExcGetPrinterOption(void* handle, const char* keyword, std::int32_t size, char* buffer,
                                 std::int32_t* needed) {
  auto* object = static_cast<ConstraintObject*>(handle);
  if (object == nullptr) return -1;
  if (needed != nullptr) *needed = 0;
  // Four rows carry listable access: COLLATE, OUTBIN, TRAY and PAPER.
  const zema::PjlCommand* command = keyword != nullptr ? zema::ExcCmdFind(keyword, zema::kPjlListable) : nullptr;
  if (command == nullptr || command->values.empty()) return 0;
  zema::PjlTextBuffer list;
  if (list.Start() != 0) return -1;
  for (const zema::PjlValue& entry : command->values) {
    // An entry that is not allowed is skipped before the append; a failed append gives up the
    // whole list instead of handing out part of it.
    if (zema::ExcCmdIsValueAllowed(object->context, *command, &entry) && list.AppendEntry(entry.text) != 0) return -1;
  }
  // The extra NUL closes a list that has entries; an empty list stays at length 0.
  if (list.length > 0 && list.AppendByte('\0') != 0) return -1;
  return zema::ExcHandOut(list.View(), size, buffer, needed);
}

std::int32_t ExcGetPrinterValue(void* handle, const char* keyword, std::int32_t size, char* buffer,
                                std::int32_t* needed) {
  auto* object = static_cast<ConstraintObject*>(handle);
  if (object == nullptr) return -1;
  if (needed != nullptr) *needed = 0;
  // TRAY is settable and listable but has no printer-value access, so it gives 0 here, while
  // ROLLPAPER1 passes.
  const zema::PjlCommand* command = keyword != nullptr ? zema::ExcCmdFind(keyword, zema::kPjlPrinterValue) : nullptr;
  if (command == nullptr) return 0;
  return zema::ExcCmdGetPrinterValue(object->context, *command, size, buffer, needed);
}
