// Calls of the option rules into the devmode room's resolution and page-geometry updates.
#pragma once

namespace zema {

struct DriverContext;

// The resolution cap of the devmode rules (always 0: no cap).
int RuleSeamResolutionLimit(DriverContext* context);
// dmYResolution and zdmDstResolutionW/H follow dmPrintQuality.
void RuleSeamResolutionFromQuality(DriverContext* context);
// zdmDstResolutionH, dmPrintQuality and dmYResolution follow zdmDstResolutionW.
void RuleSeamQualityFromResolution(DriverContext* context);
// The source and output page in dots (items 40, 41, 47, 48) for the paper and the resolution;
// `custom_paper`: from the devmode's custom length and width.
void RuleSeamSetPageItems(DriverContext* context, bool custom_paper);

}  // namespace zema
