// The devmode steps of the numeric settings API: the common start of a refresh, the single
// corrections a refresh runs, applying a devmode through the core's pipeline while some
// settings are kept, the resolution fall-back of one model, a custom paper size, the default
// trays, and snapshots of the driver devmode and of its third area.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Request flags of the devmode export.
inline constexpr std::int32_t kRequestRebuild = 0x1;
inline constexpr std::int32_t kRequestDefaults = 0x2;
inline constexpr std::int32_t kRequestValidate = 0x4;
inline constexpr std::int32_t kRequestApplyInput = 0x8;
inline constexpr std::int32_t kRequestBidi = 0x10;
inline constexpr std::int32_t kRequestNotification = 0x20;
inline constexpr std::int32_t kRequestPresets = 0x40;

void DrvApiPrepareRequest(DriverContext* context, std::int32_t flags);
// Shift direction to its model default, margins, edge, crop-mark and creep settings off.
void DrvApiClearMarginSettings(DriverContext* context);
// Before API level 6 a user quality set selected by the print macro lends its four colour-plane
// settings, and nothing else of it stays.
void DrvApiApplyUserQualityPlanes(DriverContext* context);
void DrvApiRunResolutionRules(DriverContext* context);
void DrvApiApplyDefaultTrays(DriverContext* context);

// Apply a devmode (null: the context's own again). Finishing types of functions the rules keep
// disabled survive the merge, the per-object colour mode is off during it, and collation follows
// the sort function afterwards.
void DrvApiApplyDevmode(DriverContext* context, const std::uint8_t* devmode, std::uint32_t devmode_size = 0);
// The core's pipeline with the settings API's merge flags; a caller's custom size stays whatever
// the pipeline did.
void DrvApiMergeDevmode(DriverContext* context, const std::uint8_t* devmode, std::uint32_t devmode_size = 0);

int DrvApiPageFitsResolution(DriverContext* context);
int DrvApiCheckPageRule(DriverContext* context);
int DrvApiNeedsResolutionFallback(DriverContext* context);
// `record`: uint32 paper code at bytes 4-7, int16 width at 8-9, int16 length at 12-13.
void DrvApiSetCustomPaper(DriverContext* context, const std::uint8_t* record);

std::uint32_t DevmodeGetArea3Size();
std::uint8_t* ContextGetDevmodeArea3(DriverContext* context);
// Copies of the driver devmode and of area 3, or null when memory runs out. A restore copies
// back when `restore` is non-zero and frees the copy in any case.
std::uint8_t* DrvApiSnapshotDevmode(DriverContext* context);
void DrvApiRestoreDevmode(DriverContext* context, std::uint8_t* copy, std::int16_t restore);
std::uint8_t* DrvApiSnapshotArea3(DriverContext* context);
void DrvApiRestoreArea3(DriverContext* context, std::uint8_t* copy, std::int16_t restore);

}  // namespace zema
