#include "pjl/pjl_texts.h"

#include <string>

#include "pjl/pjl_command_table.h"
#include "pjl/pjl_line.h"
#include "pjl/pjl_values.h"

namespace zema {

int PjlWriteNodeLine(PjlTextBuffer& buffer, DriverContext* context, const PjlCommand& command, int32_t value) {
  ImageRecord node = ModelFindCommandNode(context, command.setting, command.variant);
  if (!node) return 0;
  std::string line(PjlNodeBeforeText(node));
  if (!PjlNodeValueToText(context, node, command.type, command.setting, value, &line)) return 0;
  line.append(PjlNodeAfterText(node));
  return buffer.Append(line);
}

int PjlWriteState(PjlTextBuffer& buffer, DriverContext* context, const PjlRecorded& recorded) {
  bool written[kPjlRecordedCount] = {};
  for (int32_t id = 1; id <= kPjlRecordedCount; ++id) {
    if (!recorded.Has(id)) continue;
    int32_t setting = id;
    const PjlCommand* row = ExcCmdFindById(id, kPjlSettable);
    if (row == nullptr) {
      setting = ExcCmdAliasOf(id);
      row = setting != 0 ? ExcCmdFindById(setting, kPjlSettable) : nullptr;
      if (row == nullptr) continue;
    }
    if (setting < 1 || setting > kPjlRecordedCount || written[setting - 1]) continue;
    written[setting - 1] = true;
    const int32_t value = recorded.values[setting - 1];
    int result = 0;
    if (row->source == PjlSource::ModelNode) {
      result = PjlWriteNodeLine(buffer, context, *row, value);
    } else {
      // A value whose companions the rules changed since is still the command's value: its line
      // stays, written with the value's own text, instead of dropping out of the base unreported.
      const PjlValue* entry = ExcCmdValueEntry(*row, value, &recorded);
      if (entry == nullptr) entry = ExcCmdValueEntry(*row, value, nullptr);
      if (entry != nullptr) result = PjlWriteLine(buffer, row->keyword, entry->text);
    }
    if (result != 0) return -1;
  }
  if (buffer.AppendByte('\0') != 0) return -1;
  return 0;
}

int PjlWriteDiff(PjlTextBuffer& buffer, const char* base, const char* state, const char* update) {
  if (base == nullptr || state == nullptr) return 0;
  PjlToken key, now, before, asked;
  for (int used; (used = PjlParseLine(state, &key, &now)) > 0; state += used) {
    if (!PjlFindValue(base, key.View(), &before)) continue;
    const bool asked_for = update != nullptr && PjlFindValue(update, key.View(), &asked);
    bool report;
    if (now.View() != before.View()) {
      report = !(asked_for && asked.View() == now.View());
    } else {
      report = asked_for && asked.View() != now.View();
    }
    if (report && PjlWriteLine(buffer, key.View(), now.View()) != 0) return -1;
  }
  return 0;
}

int PjlMergeBase(PjlTextBuffer& buffer, const char* base, const char* state, const char* update) {
  if (base == nullptr) return 0;
  PjlToken key, own, found;
  for (int used; (used = PjlParseLine(base, &key, &own)) > 0; base += used) {
    if (PjlFindValue(state, key.View(), &found)) {
      if (PjlWriteLine(buffer, key.View(), found.View()) != 0) return -1;
    } else if (update != nullptr && ExcCmdFind(key.View(), kPjlSettable) != nullptr) {
      const bool asked = PjlFindValue(update, key.View(), &found);
      if (PjlWriteLine(buffer, key.View(), asked ? found.View() : own.View()) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace zema
