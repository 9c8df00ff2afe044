/*
 * Appends PJL command lines to a text buffer, either from recorded settings or by matching the
 * lines of several texts by keyword. The state writer takes a value's text from the command row's
 * value list or from a model node. The change and merge writers first split their texts into
 * keyword and value views; their `const char*` forms do just that and pass the result on. A failed
 * write ends a writer with -1 and leaves the lines already appended in the buffer.
 */
#include "pjl/pjl_texts.h"

#include <string>
#include <string_view>
#include <vector>

#include "pjl/pjl_command_table.h"
#include "pjl/pjl_line.h"
#include "pjl/pjl_values.h"

namespace zema {

PjlTextLines::PjlTextLines(const char* text) : given_(text != nullptr) {
  std::string_view key, value;
  // The parser answers how many bytes it used, which is the step to the next line; 0 or less ends
  // the loop.
  for (int used; text != nullptr && (used = PjlParseLineViews(text, &key, &value)) > 0; text += used)
    lines_.push_back({key, value});
}

// With a duplicate keyword the earliest line wins. The pointer answered leads into lines_, so it
// is good only while this object lives.
const std::string_view* PjlTextLines::Find(std::string_view keyword) const {
  for (const Line& line : lines_)
    if (line.keyword == keyword) return &line.value;
  return nullptr;
}

int PjlWriteNodeLine(PjlTextBuffer& buffer, DriverContext* context, const PjlCommand& command, int32_t value) {
  ImageRecord node = ModelFindCommandNode(context, command);
  if (!PjlNodeHasCommand(node)) return 0;
  // The line is put together outside the buffer, so a value without a text leaves no half-written
  // line behind.
  std::string line(PjlNodeBeforeText(node));
  if (!PjlNodeValueToText(context, node, command.type, command.setting, value, &line)) return 0;
  line.append(PjlNodeAfterText(node));
  return buffer.Append(line);
}

int PjlWriteState(PjlTextBuffer& buffer, DriverContext* context, const PjlRecorded& recorded) {
  bool written[kPjlRecordedCount] = {};
  for (int32_t id = recorded.NextRecorded(0, kPjlRecordedCount); id != 0;
       id = recorded.NextRecorded(id, kPjlRecordedCount)) {
    int32_t setting = id;
    const PjlCommand* row = ExcCmdFindById(id, kPjlSettable);
    if (row == nullptr) {
      setting = ExcCmdAliasOf(id);
      row = setting != 0 ? ExcCmdFindById(setting, kPjlSettable) : nullptr;
      if (row == nullptr) continue;
    }
    // The mark sits on the resolved setting, so a setting and an alias of it, both recorded, give
    // one line, at the place of the lower id.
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
  return PjlWriteDiff(buffer, PjlTextLines(base), PjlTextLines(state), PjlTextLines(update));
}

int PjlWriteDiff(PjlTextBuffer& buffer, const PjlTextLines& base, const PjlTextLines& state, const PjlTextLines& update) {
  if (!base.given() || !state.given()) return 0;
  for (const PjlTextLines::Line& line : state.lines()) {
    const std::string_view* before = base.Find(line.keyword);
    if (before == nullptr) continue;
    const std::string_view* asked = update.Find(line.keyword);
    const std::string_view now = line.value;
    bool report;
    // With base 1 and state 2, an update asking for 2 got its wish and nothing is reported; no
    // request, or one for 3, reports 2.
    if (now != *before) {
      report = !(asked != nullptr && *asked == now);
    } else {
      // With base and state both 1, an update asking for 2 was not followed, so the line is
      // reported with 1.
      report = asked != nullptr && *asked != now;
    }
    if (report && PjlWriteLine(buffer, line.keyword, now) != 0) return -1;
  }
  return 0;
}

int PjlMergeBase(PjlTextBuffer& buffer, const char* base, const char* state, const char* update) {
  if (base == nullptr) return 0;
  return PjlMergeBase(buffer, PjlTextLines(base), PjlTextLines(state), PjlTextLines(update));
}

int PjlMergeBase(PjlTextBuffer& buffer, const PjlTextLines& base, const PjlTextLines& state, const PjlTextLines& update) {
  if (!base.given()) return 0;
  for (const PjlTextLines::Line& line : base.lines()) {
    // The state outranks the update: base 1, state 2 and update 3 merge to 2. The update counts
    // only for a keyword the state lacks.
    if (const std::string_view* found = state.Find(line.keyword)) {
      if (PjlWriteLine(buffer, line.keyword, *found) != 0) return -1;
    } else if (update.given() && ExcCmdFind(line.keyword, kPjlSettable) != nullptr) {
      const std::string_view* asked = update.Find(line.keyword);
      if (PjlWriteLine(buffer, line.keyword, asked != nullptr ? *asked : line.value) != 0) return -1;
    }
  }
  return 0;
}

}  // namespace zema
