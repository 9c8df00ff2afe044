// Opening and freeing the object, the command base, updates and the change text.
#include <string>
#include <vector>

#include "constraint/exc_exports.h"
#include "constraint/exc_hand_out.h"
#include "system/services.h"
#include "pjl/pjl_apply.h"
#include "pjl/pjl_line.h"
#include "resolve/constraint_object.h"
#include "resolve/resolve_change.h"
#include "resolve/working_copy.h"
#include "winsim/files.h"

namespace zema {
namespace {

std::string_view TextOf(const char* text, std::uint32_t length) {
  return text != nullptr && length > 0 ? std::string_view(text, length) : std::string_view();
}

}  // namespace
}  // namespace zema

using zema::ConstraintObject;

void* ExcGetExclusive(const char* printer_name) {
  if (printer_name == nullptr) return nullptr;
  const std::u16string name = zema::SysAnsiToWideText(printer_name);
  if (name.empty() || name.size() > zema::kExcMaxPrinterName) return nullptr;
  return zema::ConstraintObjectCreate(name.c_str());
}

void ExcFreeExclusive(void* object) { zema::ConstraintObjectDestroy(static_cast<ConstraintObject*>(object)); }

std::int32_t ExcSetCommandBase(void* handle, const char* text, std::int32_t* needed) try {
  auto* object = static_cast<ConstraintObject*>(handle);
  if (object == nullptr) return -1;
  if (needed != nullptr) *needed = 0;
  // Work starts over from the printer's stored settings, and the base before is gone whatever
  // the new text turns out to be: an update never merges into a base the caller replaced.
  if (zema::ConstraintObjectReset(object, true) != 0) return -1;
  if (text == nullptr) return -2;
  zema::PjlRecorded recorded = object->Recorded();
  std::vector<zema::PjlLineTokens> lines;
  const auto apply = [&](const zema::PjlLineTokens& line) {
    return zema::ExcCmdApply(object->context, recorded, *line.command, line.value.View(), zema::PjlMode::Base) == 1;
  };
  // A malformed line ends the reading: what the lines before it set stays recorded, with no base.
  if (zema::PjlReadCommands(text, zema::kPjlSettable | zema::kPjlListable, &lines, apply) != 0) return -1;
  if (zema::ExcCmdCheckRequired(recorded) == 0 && !lines.empty()) {
    // The resolution compares with the lines that stand, in the written form: the caller's own
    // bytes are never kept, so no failure can leave them behind as the base.
    zema::PjlTextBuffer base;
    if (base.Start() != 0) return -1;
    for (const zema::PjlLineTokens& line : lines) {
      if (zema::PjlWriteLine(base, line.keyword.View(), line.value.View()) != 0) return -1;
    }
    const std::int32_t result = zema::ExcCmdBuildChange(object, base.bytes, nullptr);
    if (needed != nullptr) *needed = static_cast<std::int32_t>(object->change_length);
    return result;
  }
  zema::ConstraintObjectReset(object, true);
  return -2;
} catch (...) {
  return -1;
}

std::int32_t ExcGetCommandBase(void* handle, std::int32_t size, char* buffer, std::int32_t* needed) {
  auto* object = static_cast<ConstraintObject*>(handle);
  if (object == nullptr) return -1;
  return zema::ExcHandOut(zema::TextOf(object->base, object->base_length), size, buffer, needed);
}

std::int32_t ExcUpdateCommand(void* handle, const char* line, std::int32_t* needed) try {
  auto* object = static_cast<ConstraintObject*>(handle);
  if (object == nullptr) return -1;
  if (line == nullptr) return 0;
  if (needed != nullptr) *needed = 0;
  // A change text not fetched is dropped by any update, a malformed one included.
  zema::ConstraintObjectDropChange(object);
  zema::PjlToken keyword, value;
  const int used = zema::PjlParseLine(line, &keyword, &value);
  if (used < 0) return -1;
  if (used == 0) return 0;
  zema::PjlRecorded recorded = object->Recorded();
  // Only a command the base set can be updated.
  const zema::PjlCommand* command = zema::ExcCmdFind(keyword.View(), zema::kPjlSettable);
  if (command == nullptr || !zema::ExcCmdIsActive(recorded, *command)) return 0;
  // The update is its one line: whatever follows it in the caller's text is not read.
  zema::PjlTextBuffer update;
  if (update.Start() != 0 || zema::PjlWriteLine(update, keyword.View(), value.View()) != 0) return -1;
  // A resolution that fails puts the settings back as they were before the update.
  zema::WorkingCopy before(object->context, &recorded);
  if (!before.taken()) return -1;
  zema::ExcCmdApply(object->context, recorded, *command, value.View(), zema::PjlMode::Update);
  const std::int32_t result = zema::ExcCmdBuildChange(object, object->base, update.bytes);
  if (result >= 0) before.Keep();
  if (needed != nullptr) *needed = static_cast<std::int32_t>(object->change_length);
  return result;
} catch (...) {
  return -1;
}

std::int32_t ExcGetCommandChange(void* handle, std::int32_t size, char* buffer, std::int32_t* needed) {
  auto* object = static_cast<ConstraintObject*>(handle);
  if (object == nullptr) return -1;
  const std::int32_t result = zema::ExcHandOut(zema::TextOf(object->change, object->change_length), size, buffer, needed);
  // A change text is handed out once.
  if (result == 0) zema::ConstraintObjectDropChange(object);
  return result;
}
