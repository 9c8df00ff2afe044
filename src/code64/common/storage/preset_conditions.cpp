/*
 * Judges whether a settings file may be offered, by rules read from the file itself. Condition
 * texts are scanned term by term, and each name is looked up among the model's options, whose
 * hidden state for the condition item gives the term's value. The evaluator scans a text twice,
 * first to refuse a malformed one and then to judge it, and the group check combines its answers.
 * The driver and watermark checks stand apart and read one integer key each.
 */
#include "storage/preset_conditions.h"

#include "context/context_open.h"
#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"

namespace zema {
namespace {

constexpr int kGroups = 10, kAlternatives = 10;
constexpr INT kKeyAbsent = 0x7FFF;

bool IsSpaceOrTab(char16_t c) { return c == u' ' || c == u'\t'; }
bool EndsName(char16_t c) { return c == u'\0' || IsSpaceOrTab(c) || c == u'|' || c == u'&'; }

// The option's hidden condition, negated for "!"; a name that is no named constant is false
// either way.
bool TermValue(const ConditionTerm& term, ImageRecord node, DriverContext* context) {
  const ModelOption* option = ModelFindOptionByName(term.name);
  if (!option) return false;
  const bool hidden = RuleIsOptionHidden(node, option->value, context);
  return term.negated ? !hidden : hidden;
}

}  // namespace

// A nonzero answer covers at least one non-blank character, so a caller's loop always moves on.
// For "!A & B" the first call takes "!A &" and answers 4, with negated and and_follows set; the
// second takes " B" and answers 2. Terms with no operator between them scan as if "|" stood there.
int PresetScanConditionTerm(const char16_t* text, ConditionTerm* term) {
  *term = {};
  if (!text) return 0;
  const char16_t* at = text;
  while (IsSpaceOrTab(*at)) ++at;
  if (!*at) return 0;
  if (*at == u'!') {
    term->negated = true;
    ++at;
  }
  int length = 0;
  for (; !EndsName(*at); ++at) {
    // A name that is too long is still walked to its end but no longer stored, so the terminator
    // fits and the answer covers the whole term.
    if (*at < 0x21 || *at > 0x7E || length == kConditionNameChars) {
      term->malformed = true;
    } else {
      term->name[length++] = static_cast<char>(*at);
    }
  }
  term->name[length] = '\0';
  if (length == 0) term->malformed = true;
  while (IsSpaceOrTab(*at)) ++at;
  if (*at == u'|' || *at == u'&') {
    term->and_follows = *at == u'&';
    ++at;
    // An operator with nothing after it works on nothing.
    const char16_t* rest = at;
    while (IsSpaceOrTab(*rest)) ++rest;
    if (!*rest) term->malformed = true;
  }
  return static_cast<int>(at - text);
}

ConditionAnswer PresetEvalCondition(const char16_t* text, bool carried, ImageRecord node, DriverContext* context) {
  if (!text) return carried ? ConditionAnswer::True : ConditionAnswer::False;
  int length = 0;
  while (text[length] && length <= kConditionTextChars) ++length;
  if (length > kConditionTextChars) return ConditionAnswer::Malformed;
  // The whole text is scanned before any term is judged, so a text that does not scan answers
  // the same whatever its first terms would have said.
  ConditionTerm term{};
  for (const char16_t* at = text; const int used = PresetScanConditionTerm(at, &term); at += used)
    if (term.malformed) return ConditionAnswer::Malformed;

  bool value = carried;
  bool evaluate_next = true;
  for (const char16_t* at = text; const int used = PresetScanConditionTerm(at, &term); at += used) {
    // In "A|B&C" a true A skips B but takes over its "&", so C is still judged: the text reads as
    // (A or B) and C. The first term is judged whatever was carried in; the carried value decides
    // only when the text has no terms.
    if (value && !evaluate_next) {
      evaluate_next = term.and_follows;
      continue;
    }
    evaluate_next = term.and_follows;
    value = TermValue(term, node, context);
    if (!value && term.and_follows) return ConditionAnswer::False;
  }
  return value ? ConditionAnswer::True : ConditionAnswer::False;
}

int PresetCheckConditions(const char16_t* path, DriverContext* context) {
  const ModelSymbol* symbol = ModelFindSymbolByName(kConditionItemSymbol);
  if (!symbol || !path || !path[0]) return 1;
  const ImageRecord node = ModelFindNodeBySymbol(symbol->number, context);
  if (!node) return 1;
  bool result = true;
  for (int group = 0; group < kGroups && result; ++group) {
    bool any = false;
    bool value = result;
    for (int alternative = 0; alternative < kAlternatives; ++alternative) {
      char16_t key[32] = {};
      wsprintfW(key, u"ConditionOption%d_%d", group, alternative);
      // One character more than a text may have tells a text that was cut short.
      char16_t text[kConditionTextChars + 2] = {};
      // The first alternative without a text ends its group, so numbering must have no gap: with
      // ConditionOption0_1 missing, ConditionOption0_2 is not read. A group without texts leaves
      // the result as it was.
      if (!IniReadString(u"condition", key, u"", text, kConditionTextChars + 2, path)) break;
      any = true;
      value = PresetEvalCondition(text, value, node, context) == ConditionAnswer::True;
      if (value) break;
    }
    if (any && !value) result = false;
  }
  return result ? 1 : 0;
}

// A missing path, work record or driver name counts as enabled.
bool PresetIsEnabledForDriver(const char16_t* path, DriverContext* context) {
  if (!path || !context || !context->work) return true;
  ContextGetDriverName(context);
  if (!context->work->driver_name[0]) return true;
  return static_cast<INT>(IniReadInt(u"disable", context->work->driver_name, 0, path)) == 0;
}

bool PresetCheckWatermarkRule(const char16_t* path, DriverContext* context) {
  if (ItemGetValue(context, item::zdmFunc2SelectTintBlockUI, nullptr) == 0) return true;
  if (!path) return false;
  int length = 0;
  const char16_t* extension = PathGetExtension(path, &length);
  if (!extension || length == 0) return false;
  const char16_t* section = nullptr;
  if (lstrcmpiW(extension, u"zsr") == 0) {
    section = ContextGetPrinterName(context);
  } else if (lstrcmpiW(extension, u"zsd") == 0) {
    section = ContextGetLanguageCode(context);
  } else {
    return false;
  }
  // A missing key reads as 0, so a file that says nothing about the watermark passes.
  return IniReadInt(section, u"zdmFuncSelectWaterMark", 0, path) == 0;
}

bool IniIsKeySet(const char16_t* ini, const char16_t* section, const char16_t* key) {
  const INT value = static_cast<INT>(IniReadInt(section, key, kKeyAbsent, ini));
  return value != kKeyAbsent && value != 0;
}

}  // namespace zema
