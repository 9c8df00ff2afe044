// The merged public fields turned into the driver's items (duplex type, media type, colour,
// A4 fit, resolution, page geometry), the public fields refreshed from the items before a devmode
// is handed out, and the cleaning of the text items that a devmode carries.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

void DevmodeApplyMergedFields(std::uint8_t* working, const std::uint8_t* input, DriverContext* context);
// The sort setting follows the collate field of a merged devmode that claims one: what a caller
// asked for there is what the sheet shows and every later refresh of the field keeps.
void DevmodeApplyCollate(const std::uint8_t* working, DriverContext* context);
// The page items from the public fields, then the public fields that stand for an item from it.
void DevmodeRefreshFromItems(std::uint8_t* devmode, DriverContext* context, int mode);
// The public fields that stand for an item say what it holds: the sides, the media type (in a
// devmode that claims one) and the collation. Every path that sets those items (a page, a file
// or preset loaded, the sheet's OK) ends with the fields in step, so no later merge takes a
// field left behind for a request that undoes the item.
void DevmodeFieldsFromItems(std::uint8_t* devmode, DriverContext* context);
void DevmodeRefreshItems(std::uint8_t* devmode, DriverContext* context, int mode);
void DevmodeSetDuplex(std::uint8_t* devmode, DriverContext* context);
void DevmodeSetMediaType(std::uint8_t* devmode, DriverContext* context);
void DevmodeSetCollate(std::uint8_t* devmode, DriverContext* context);
void DevmodeApplyUserMacro(DriverContext* context);
void RuleRunItem(DriverContext* context, int id);

// Text items: control bytes dropped (the tab kept), DBCS pairs kept whole, bounded by the item's
// storage. The binary request and capability blocks of the common-settings block are not texts
// and are never cleaned.
void ItemSanitizeStrings(DriverContext* context);
void ItemCleanString(int id, DriverContext* context);
std::uint32_t ItemGetByteLimit(int id);
bool SysIsControlChar(std::uint8_t byte);
// Copies at most limit - 1 bytes of `text` (itself at most `limit` bytes long) into `out` of
// `limit` bytes, cleaned and terminated.
void SysCopyCleanText(char* out, const char* text, std::uint32_t limit);

}  // namespace zema
