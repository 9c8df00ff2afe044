/*
 * Decides which values a command can take and turns them into list texts. Static checks only match
 * an entry's condition, while active checks set the value on the object's own context, run the
 * rules and look at the outcome. Those trials share the caller's context and recorded arrays, so a
 * WorkingCopy has to be taken before the first write and must live until the last read. Printer
 * values are read straight from the context without a trial.
 */
#include "resolve/resolve_values.h"

#include <cstring>
#include <string>

#include "items/item_access.h"
#include "items/secret_items.h"
#include "items/selectable_values.h"
#include "model/rule_eval.h"
#include "pjl/pjl_apply.h"
#include "pjl/pjl_line.h"
#include "pjl/pjl_texts.h"
#include "pjl/pjl_values.h"
#include "resolve/constraint_object.h"
#include "resolve/working_copy.h"

namespace zema {
namespace {

// An alias entry is kept out of plain lists; the active check can still offer it through its own
// condition.
bool IsHiddenAlias(const PjlValue& entry) { return (entry.flags & kPjlHiddenAlias) != 0; }

// The tried value's settings as a trial writes them: the row's setting (only up to the written
// ids), then every companion of the row and of the entry whatever its id.
void WriteTried(DriverContext* context, PjlRecorded& recorded, const PjlCommand& command, const PjlValue& entry) {
  // A catch-all entry has no single value to write, so only the companions below take effect for
  // it.
  if ((entry.flags & kPjlCatchAll) == 0) {
    if (command.setting <= kPjlLastWritten) ItemSetValue(context, command.setting, entry.value);
    ExcCmdRecord(recorded, command.setting, entry.value);
  }
  // The entry's companions come after the row's, so the entry wins where both name the same
  // setting.
  for (PjlSettingPairs pairs : {command.companions, entry.companions}) {
    for (const PjlSettingPair& pair : pairs) {
      ItemSetValue(context, pair.setting, pair.value);
      ExcCmdRecord(recorded, pair.setting, pair.value);
    }
  }
}

}  // namespace

bool ExcCmdIsValueAllowed(DriverContext* context, const PjlCommand&, const PjlValue* entry) {
  if (entry == nullptr || (entry->flags & kPjlNeverOffered) != 0) return false;
  // An alias without a condition is refused here, before the match below could judge its empty
  // condition.
  if (IsHiddenAlias(*entry) && entry->condition.empty()) return false;
  return RuleMatchItemChain(context, entry->condition);
}

bool ExcCmdTryValue(ConstraintObject* object, const PjlCommand* command, const PjlValue* entry) {
  if (object == nullptr || object->context == nullptr || command == nullptr || object->base == nullptr) return false;
  DriverContext* context = object->context;
  if (!ExcCmdIsValueAllowed(context, *command, entry)) return false;
  PjlRecorded recorded = object->Recorded();
  // From here on each return undoes the trial through the destructor, early failures included.
  const WorkingCopy undo(context, &recorded);
  if (!undo.taken()) return false;
  WriteTried(context, recorded, *command, *entry);
  PjlTextBuffer tried, state, diff;
  if (tried.Start() != 0 || PjlWriteLine(tried, command->keyword, entry->text) != 0) return false;
  // The rules must run before the snapshot and the state text; otherwise the text would show the
  // tried value without its consequences.
  ItemRefreshDerived(context);
  ExcCmdSnapshot(context, recorded);
  if (state.Start() != 0 || PjlWriteState(state, context, recorded) != 0) return false;
  if (diff.Start() != 0 || PjlWriteDiff(diff, object->base, state.bytes, tried.bytes) != 0) return false;
  // False also stands for running out of memory, so a caller cannot tell that from a value the
  // rules reject.
  return diff.length == 0;
}

int32_t ExcCmdEffectiveNumber(DriverContext* context, const PjlCommand& command, int32_t value) {
  const WorkingCopy undo(context);
  // Without a copy nothing may be set, so the caller gets its own number back untested.
  if (!undo.taken()) return value;
  if (command.source == PjlSource::ModelNode) {
    ItemSetUiValue(context, command.setting, value);
  } else {
    ItemSetValue(context, command.setting, value);
  }
  ItemRefreshDerived(context);
  return static_cast<int32_t>(ItemGetValue(context, command.setting, nullptr));
}

int ExcCmdListValues(ConstraintObject* object, const PjlCommand& command, bool active_check, PjlTextBuffer& buffer) {
  if (object == nullptr || command.type != kPjlList) return 0;
  // The buffer may already hold text, so only growth beyond this point earns the closing NUL.
  // Entries A4 and A5 give A4, NUL, A5, NUL, NUL; no entry leaves the buffer as it was.
  const int32_t start = buffer.length;
  for (const PjlValue& entry : command.values) {
    bool listed;
    if (active_check) {
      listed = (!IsHiddenAlias(entry) || !entry.condition.empty()) && ExcCmdTryValue(object, &command, &entry);
    } else {
      // A listable command shows what the model supports: each installed option its condition
      // names is read through the setting that says whether the model supports that option.
      listed = !IsHiddenAlias(entry) &&
               ((command.access & kPjlListable) == 0 ||
                RuleMatchItemChain(object->context, entry.condition, RuleConditionCodeItem));
    }
    if (listed && buffer.AppendEntry(entry.text) != 0) return -1;
  }
  if (buffer.length != start && buffer.AppendByte('\0') != 0) return -1;
  return 0;
}

int ExcCmdListRange(ConstraintObject* object, const PjlCommand& command, bool active_check, PjlTextBuffer& buffer) {
  if (object == nullptr || command.type != kPjlNumber) return 0;
  DriverContext* context = object->context;
  ImageRecord node = ModelFindCommandNode(context, command);
  PjlNumberScale scale;
  if (!node || !PjlNodeNumberScale(node, &scale)) return 0;
  // Each limit is tried alone and undone before the next. The page step is not tried and keeps the
  // model's number.
  if (active_check) {
    scale.minimum = ExcCmdEffectiveNumber(context, command, scale.minimum);
    scale.maximum = ExcCmdEffectiveNumber(context, command, scale.maximum);
  }
  for (int32_t number : {scale.minimum, scale.maximum, scale.page_step}) {
    std::string text;
    PjlNodeValueToText(context, node, kPjlNumber, command.setting, number, &text);
    if (buffer.AppendEntry(text) != 0) return -1;
  }
  return buffer.AppendByte('\0');
}

int ExcCmdGetPrinterValue(DriverContext* context, const PjlCommand& command, int32_t size, char* buffer,
                          int32_t* needed) {
  std::string text;
  // A secret (the user code) stays in the context: it is never handed to another application.
  const bool secret = ItemIsSecret(command.setting);
  if (!secret && command.source == PjlSource::ModelNode) {
    if (ImageRecord node = ModelFindCommandNode(context, command)) {
      PjlNodeValueToText(context, node, command.type, command.setting, ItemGetUiValue(context, command.setting, nullptr),
                         &text);
    }
  } else if (!secret) {
    const auto value = static_cast<int32_t>(ItemGetValue(context, command.setting, nullptr));
    if (const PjlValue* entry = ExcCmdValueEntry(command, value, nullptr)) text = entry->text;
  }
  // A text of two characters counts as 3 with its NUL. A null buffer then answers 1 with the
  // length in `needed`, so a caller can ask for the size first; a size of 2 also answers 1 and
  // copies nothing.
  const int32_t length = text.empty() ? 0 : static_cast<int32_t>(text.size() + 1);
  if (needed != nullptr) *needed = length;
  if (buffer == nullptr ? length > 0 : size < length) return 1;
  if (length > 0) std::memcpy(buffer, text.c_str(), static_cast<size_t>(length));
  return 0;
}

}  // namespace zema
