// Value texts of the PJL commands and the setting values they stand for: through a row's own
// value list, or through the model item node whose options, boolean texts, numeric record and
// command texts the model description supplies.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/model_image.h"
#include "pjl/pjl_command_table.h"
#include "pjl/pjl_recorded.h"

namespace zema {

struct DriverContext;

// Evaluates an item-chain condition from left to right; a test holds when the setting's
// current value equals the test's value. An empty chain holds. With `setting_of`, each test reads
// the setting that function names for the test's setting instead, and a test whose setting it
// names none of (0) is passed over.
bool RuleMatchItemChain(DriverContext* context, PjlSettingPairs chain, int (*setting_of)(int) = nullptr);

// The entry whose text equals `text` (byte-exact): the first whose condition holds, else the
// first with that text; null when no entry has it.
const PjlValue* ExcCmdFindValue(DriverContext* context, const PjlCommand& command, std::string_view text);

// The entry that writes `value` back: the first whose value equals it, or a catch-all, and whose
// companions agree with the recorded settings (null `recorded`: no comparison). Null when none.
const PjlValue* ExcCmdValueEntry(const PjlCommand& command, int32_t value, const PjlRecorded* recorded);

// Among the item's model nodes in model order: the first of `variant` that has command texts,
// else the last of `variant`, else the first of the item; none when the model has no node.
ImageRecord ModelFindCommandNode(DriverContext* context, int32_t item, int32_t variant);

// The node of a command row: ModelFindCommandNode of its setting and variant. Every lookup goes
// through the image's index of its nodes by id, so a resolution may ask as often as it needs.
ImageRecord ModelFindCommandNode(DriverContext* context, const PjlCommand& command);

// The numeric record's scale fields: its page step and the two factors between the value text
// and the setting (a factor the model leaves 0 counts as 1).
struct PjlNumberScale {
  int32_t minimum = 0, maximum = 0, page_step = 0, text_factor = 1, setting_factor = 1;
};
bool PjlNodeNumberScale(ImageRecord node, PjlNumberScale* scale);

// Conversions through a model node by the row's value type. Text to value answers the value
// (0 when the text names nothing); value to text appends to `out` and answers false when it adds
// nothing.
int32_t PjlNodeTextToValue(ImageRecord node, uint32_t type, std::string_view text);
bool PjlNodeValueToText(DriverContext* context, ImageRecord node, uint32_t type, int32_t item, int32_t value,
                        std::string* out);

// The value a caller's text stands for, when the command takes it: a number must be a whole
// decimal text whose value lies in the numeric record's range (checked before it can reach the
// item, where a 16-bit setting would wrap it); other types as PjlNodeTextToValue reads them.
// False when the text is not taken.
bool PjlNodeTextTakes(ImageRecord node, uint32_t type, std::string_view text, int32_t* value);

// True when the node carries the texts of a printer-language line: a node that only describes a
// control (no command) writes no line, else its bare value would stand alone in the job.
bool PjlNodeHasCommand(ImageRecord node);

// The model node's texts around a value; empty when the node has none.
std::string_view PjlNodeBeforeText(ImageRecord node);
std::string_view PjlNodeAfterText(ImageRecord node);

// Text placed into a PJL line stays on one line and cannot close its quotes: control bytes are
// dropped and a double quote becomes an apostrophe.
void PjlAppendSafe(std::string* out, std::string_view text);
// The same into `out`, which has room for every byte of `text`; answers the end of what it wrote.
char* PjlCopySafe(char* out, std::string_view text);

}  // namespace zema
