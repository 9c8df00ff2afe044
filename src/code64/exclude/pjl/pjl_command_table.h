// The fixed vocabulary of the option-constraint API: 34 printer-job-language commands, each tied
// to one setting of the driver, with the value texts it knows, the settings a value carries with
// it and the installed options under which a value is offered. The table is constant data; the
// texts of the commands whose values come from a model item node are the model's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zema {

// One setting test or companion. In a condition the connector joins the test to the next:
// 2 AND, 0 OR, 1 ends an OR group (the group is ANDed with the following one). In a companion
// list only the setting and the value count.
struct PjlSettingPair {
  int32_t connector;
  int32_t setting;
  int32_t value;
};
using PjlSettingPairs = std::span<const PjlSettingPair>;
// The connectors of a condition.
inline constexpr int32_t kPjlAnd = 2, kPjlOr = 0, kPjlEnd = 1;

// Value-entry flags.
inline constexpr uint32_t kPjlCatchAll = 0x1;      // matches any value; keeps the setting's own
inline constexpr uint32_t kPjlHiddenAlias = 0x10;  // written back, never listed while it has no condition
inline constexpr uint32_t kPjlNeverOffered = 0x100;

struct PjlValue {
  uint32_t flags;
  int32_t value;
  const char* text;
  PjlSettingPairs companions;
  PjlSettingPairs condition;  // empty = always true
};
using PjlValues = std::span<const PjlValue>;

// Where a command's values come from.
enum class PjlSource : uint32_t { ValueList = 1, ModelNode = 2 };

// Access kinds (a bit set) and value types.
inline constexpr uint32_t kPjlSettable = 1, kPjlListable = 2, kPjlPrinterValue = 4;
inline constexpr uint32_t kPjlList = 1, kPjlBoolean = 4, kPjlNumber = 8, kPjlString = 16;

struct PjlCommand {
  int32_t setting;  // ids up to kPjlLastWritten are written; larger ones only read
  int32_t variant;  // the model node's variant used for texts
  PjlSource source;
  uint32_t access;
  uint32_t type;
  const char* keyword;
  PjlSettingPairs companions;
  PjlValues values;           // the value list of ValueList rows
  PjlSettingPairs condition;  // availability of a listable row; empty = always
};

// Settings 1 to kPjlRecordedCount can be recorded; those up to kPjlLastWritten are written.
inline constexpr int kPjlRecordedCount = 747;
inline constexpr int kPjlLastWritten = 745;

// The table's rows, in the table's order.
inline constexpr size_t kPjlCommandCount = 34;
std::span<const PjlCommand> PjlCommandTable();
// The settings a command base must record: paper size, orientation, output paper size, tray.
std::span<const int32_t> PjlRequiredCommands();

// The first row with the keyword (byte-exact) whose access kinds share a bit with `mask`.
const PjlCommand* ExcCmdFind(std::string_view keyword, uint32_t mask);
// The first row of the setting whose access kinds share a bit with `mask`.
const PjlCommand* ExcCmdFindById(int32_t setting, uint32_t mask);
// The setting whose row stands for `setting` in the state text, or 0.
int32_t ExcCmdAliasOf(int32_t setting);

}  // namespace zema
