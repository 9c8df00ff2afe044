// The public DEVMODE fields as items: their defaults and validation against the model, the merge
// of a caller's devmode field by field under its dmFields, the print-quality merge, and the
// resolution table lookups.
#pragma once

#include <cstdint>

#include "winsim/devmode.h"

namespace zema {

struct DriverContext;
struct ResolutionRow;

// The dmFields bits of the paper's length and width, which come and go together.
inline constexpr std::uint32_t kLengthWidth = DM_PAPERLENGTH | DM_PAPERWIDTH;

// Modes 1 and 2 validate the working devmode's fields (mode 2 first resets the item defaults and
// takes the printer's default devmode); other modes write the defaults into `devmode`.
void DevmodeInitPublicFields(std::uint8_t* devmode, int mode, DriverContext* context);
void DevmodeValidatePublicFields(int mode, DriverContext* context);
void DevmodeDefaultPublicFields(std::uint8_t* devmode, DriverContext* context);

// Merges the fields of `input` named by its dmFields into `working`; nothing without either.
void DevmodeMergeFields(std::uint8_t* working, std::uint8_t* input, DriverContext* context);
void DevmodeMergePrintQuality(std::uint8_t* working, std::uint8_t* input, DriverContext* context);

// dmYResolution and the resolution items follow dmPrintQuality, or the reverse.
void DevmodeResolutionFromQuality(std::uint8_t* devmode, DriverContext* context);
void DevmodeQualityFromResolution(std::uint8_t* devmode, DriverContext* context);
// The resolution cap asked by the resolution rules: no cap.
int DevmodeGetResolutionLimit(DriverContext* context);

// Lookups in the resolution table; codes and dpi of 0 find nothing.
const ResolutionRow* DevmodeFindResolution(std::int32_t code);
std::int32_t DevmodeFindResolutionCode(std::int32_t x, std::int32_t y);
std::int32_t DevmodeFindResolutionCodeByX(std::int32_t x);
std::int32_t DevmodeNextResolutionCodeByX(std::int32_t x, std::int32_t code);

// The model default of an item through its UI value.
struct ModelItem;
void ItemResetToDefault(DriverContext* context, ModelItem* item);
// Resets item `id` to its model default when the model describes it, else writes `fallback`.
void DevmodeResetOr(DriverContext* context, int id, std::int32_t fallback);

}  // namespace zema
