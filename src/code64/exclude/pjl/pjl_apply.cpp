/*
 * Turns a command's value text into setting values in the driver context and keeps a record of
 * each setting touched. ExcCmdApply resolves the text through the model node or the value list,
 * then passes companions and list values to ExcCmdSetSetting, which records, writes and, in update
 * mode, runs rules. The context and the record must stay in step, because the change test and the
 * active and required checks read only the record.
 */
#include "pjl/pjl_apply.h"

#include "items/item_access.h"
#include "model/rule_eval.h"
#include "pjl/pjl_values.h"

namespace zema {

int ExcCmdRecord(PjlRecorded& recorded, int32_t setting, int32_t value) {
  return recorded.Record(setting, value) ? 0 : -1;
}

bool ExcCmdIsChanged(const PjlRecorded& recorded, int32_t setting, int32_t value) {
  return !(recorded.Has(setting) && recorded.Value(setting) == value);
}

int ExcCmdSnapshot(DriverContext* context, PjlRecorded& recorded) {
  if (context == nullptr || recorded.flags == nullptr) return -1;
  // Starting at 0 visits the recorded ids in turn until 0 comes back. Ids count from 1, so setting
  // 1 lies in values[0]. Settings 746 and 747 are past the limit and keep their recorded values.
  for (int32_t id = recorded.NextRecorded(0, kPjlLastWritten); id != 0; id = recorded.NextRecorded(id, kPjlLastWritten))
    recorded.values[id - 1] = static_cast<int32_t>(ItemGetValue(context, id, nullptr));
  return 0;
}

bool ExcCmdIsActive(const PjlRecorded& recorded, const PjlCommand& command) {
  // Only presence counts here; the recorded values are not compared with the companions' values.
  if (!recorded.Has(command.setting)) return false;
  for (const PjlSettingPair& pair : command.companions) {
    if (!recorded.Has(pair.setting)) return false;
  }
  return true;
}

int ExcCmdCheckRequired(const PjlRecorded& recorded) {
  for (int32_t setting : PjlRequiredCommands()) {
    if (!recorded.Has(setting)) return -1;
  }
  return 0;
}

void ExcCmdRunItemRules(DriverContext* context, int32_t item) {
  if (ImageRecord node = ModelFindCommandNode(context, item, 0)) RuleRunItemTransact(node, context);
}

void ExcCmdSetSetting(DriverContext* context, PjlRecorded& recorded, int32_t setting, int32_t value, PjlMode mode) {
  if (mode == PjlMode::Update && !ExcCmdIsChanged(recorded, setting, value)) return;
  ExcCmdRecord(recorded, setting, value);
  // Settings 746 and 747 are recorded but never reach the context, and no rules run for them.
  if (setting > kPjlLastWritten) return;
  ItemSetValue(context, setting, value);
  if (mode == PjlMode::Update) {
    ExcCmdRunItemRules(context, setting);
    // The rules may have changed other settings, so the record is read again; otherwise the next
    // ExcCmdIsChanged would compare with old values.
    ExcCmdSnapshot(context, recorded);
  }
}

int ExcCmdApply(DriverContext* context, PjlRecorded& recorded, const PjlCommand& command, std::string_view text,
                PjlMode mode) {
  // These are set before the text is looked up. The table's rows carry no companions of their own,
  // so a text answered with 0 leaves everything as it was.
  for (const PjlSettingPair& pair : command.companions) ExcCmdSetSetting(context, recorded, pair.setting, pair.value, mode);
  if (command.source == PjlSource::ModelNode) {
    // No rule runs here: the resolution that follows runs them.
    ImageRecord node = ModelFindCommandNode(context, command);
    int32_t value = 0;
    if (!node || !PjlNodeTextTakes(node, command.type, text, &value)) return 0;
    ItemSetUiValue(context, command.setting, value);
    // Records what the context holds after the write, not the value passed in.
    ExcCmdRecord(recorded, command.setting, static_cast<int32_t>(ItemGetValue(context, command.setting, nullptr)));
    return 1;
  }
  const PjlValue* entry = ExcCmdFindValue(context, command, text);
  if (entry == nullptr) return 0;
  for (const PjlSettingPair& pair : entry->companions) ExcCmdSetSetting(context, recorded, pair.setting, pair.value, mode);
  // A catch-all never writes the command's own setting. NUP OFF sets zdmFuncSelectNup to 0 and
  // records zdmNUPType as it stands.
  if ((entry->flags & kPjlCatchAll) != 0) {
    ExcCmdRecord(recorded, command.setting, static_cast<int32_t>(ItemGetValue(context, command.setting, nullptr)));
  } else {
    ExcCmdSetSetting(context, recorded, command.setting, entry->value, mode);
  }
  return 1;
}

}  // namespace zema
