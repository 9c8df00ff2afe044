// Calls of the item accessors into parts of the settings core that other areas own. Each body
// here is the least behaviour; the owning area replaces it with the real one.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Option rules: 1 when the printed sheet is landscape (rules/option_rules.h).
int RuleIsEffectiveLandscape(DriverContext* context);

// Item helpers: the administrator's tray lock (here: never locked).
bool ItemIsTrayLocked(DriverContext* context);

// Item helpers: the item takes part in the small-paper tray aliases (here: none does).
bool ItemHasTrayAlias(int item);

// Item helpers: the automatic output size, Letter/A4 for small output, Tabloid/A3 for large
// (here: no module answers, so large and A3).
std::int32_t ItemGetAutoPaperSize(DriverContext* context);

// Resource strings: loads string `id` with decoration into `buffer` of `capacity` characters
// and answers the length (here: no resource library, an empty text and 0).
int ResLoadString(DriverContext* context, unsigned id, char16_t* buffer, int capacity);

}  // namespace zema
