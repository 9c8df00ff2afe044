// Whether a preset or quality file may be offered on this printer: its "condition" section (a
// small language over the options of the model's condition item), its "disable" section (by
// driver name) and the watermark rule. The condition texts come from files anyone may hand in,
// so every term is bounded and a text that does not scan is refused, never half read.
#pragma once

#include "model/model_image.h"

namespace zema {

struct DriverContext;

// The model item whose options' hidden conditions answer the terms.
inline constexpr char kConditionItemSymbol[] = "ZPD_ConditionOption";
// Longest text of one key (characters, without the terminator) and of one name.
inline constexpr int kConditionTextChars = 259;
inline constexpr int kConditionNameChars = 63;

struct ConditionTerm {
  char name[kConditionNameChars + 1];
  bool negated;
  bool and_follows;
  // No name at all (an operator or "!" with nothing to work on), a name longer than any
  // constant's, or a character outside printable ASCII.
  bool malformed;
};

// Reads one term at `text`: blanks and tabs skipped, "!" negates, the name runs to a blank, tab,
// "|", "&" or the end, one following "|" or "&" is consumed ("&" sets and_follows). Answers the
// characters consumed; 0 only at the end of the text.
int PresetScanConditionTerm(const char16_t* text, ConditionTerm* term);

enum class ConditionAnswer { False, True, Malformed };
// One alternative's text against the node of the condition item, starting from the carried
// value: terms left to right, a true value skipping the terms after "|" up to the next "&", a
// false term before "&" ending the alternative. A malformed text answers Malformed.
ConditionAnswer PresetEvalCondition(const char16_t* text, bool carried, ImageRecord node, DriverContext* context);

// The "condition" section: groups ConditionOption<g>_<a> (g, a = 0-9), the alternatives of a
// group ORed, the groups ANDed; a malformed alternative does not hold. 1 when the file may be
// offered (also without the condition item in the model), else 0.
int PresetCheckConditions(const char16_t* path, DriverContext* context);
// False when the "disable" section's integer key named after the driver is non-zero.
bool PresetIsEnabledForDriver(const char16_t* path, DriverContext* context);
// With the tint-block feature on (item 542), a preset that turns the watermark on is refused:
// "zdmFuncSelectWaterMark" in the printer section of a zsr copy or the language section of a
// zsd package file must be 0; any other file is refused.
bool PresetCheckWatermarkRule(const char16_t* path, DriverContext* context);
// The integer key is present and non-zero.
bool IniIsKeySet(const char16_t* ini, const char16_t* section, const char16_t* key);

}  // namespace zema
