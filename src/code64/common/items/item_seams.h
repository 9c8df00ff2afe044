// Calls of the item accessors and helpers into parts of the settings core that other areas
// own. Each body here is the least behaviour; the owning area replaces it with the real one.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;
struct ModelItem;

// Option rules: 1 when the printed sheet is landscape (rules/option_rules.h).
int RuleIsEffectiveLandscape(DriverContext* context);

// Item helpers: the item takes part in the small-paper tray aliases (here: none does).
bool ItemHasTrayAlias(int item);

// Paper-size items: write the size, extent and printable-area items of a paper code, for the
// paper or for the output paper (devmode/paper_items.cpp).
void DevmodeSetPaperItemsSwap(DriverContext* context, std::int32_t paper);
void DevmodeSetOutputPaperItemsSwap(DriverContext* context, std::int32_t paper);

// Devmode merge: put the model default of an item back (devmode/public_fields.cpp).
void ItemResetToDefault(DriverContext* context, ModelItem* item);

}  // namespace zema
