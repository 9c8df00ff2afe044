// The option rules: the built-in conditions that the model's condition programs read as item
// ids 746-937, and the tray, finisher, position, resolution and per-model tests behind them.
// Every test reads the current settings afresh; none caches a result.
#pragma once

#include <cstdint>

#include "rules/rule_tables.h"

namespace zema {

struct DriverContext;

// ---- Conditions
// The answer, 0 or 1, for condition `id` (taken as 16 bits); ids without a test answer 0.
std::int32_t RuleEvalBuiltinCondition(DriverContext* context, int id);
int RuleAlwaysFalse(...);
// 1 when the printed sheet is landscape: N-up and some duplex types turn the sheet.
int RuleIsEffectiveLandscape(DriverContext* context);
// The output paper size with its same-as-paper and automatic values resolved.
std::uint16_t RuleCurrentPaperSize(DriverContext* context);

// ---- Paper sources
bool RuleIsCustomSizeCode(std::uint16_t code);  // 256, 384-393, 448, 449
bool RuleIsCustomSizeSlot(std::uint16_t code);  // 384-393, 449
bool RuleModelHasManualTray(DriverContext* context);
bool RuleModelKeepsAutoTray(DriverContext* context);
bool RuleTrayHolds(DriverContext* context, std::uint16_t source, std::uint16_t size, int orientation);
// Bit 0: the size lies in the current input tray set portrait; bit 1: set landscape.
std::uint16_t RuleTrayFeedFlags(DriverContext* context, std::uint16_t size);
bool RuleTrayHasSize(DriverContext* context, std::uint16_t source, std::uint16_t size);
// Writes the source's paper and orientation; nothing for a source it does not know.
void RuleTrayGetPaper(DriverContext* context, std::uint16_t source, std::int16_t* paper, std::int32_t* orientation);
bool RuleMainTrayHolds(DriverContext* context, std::uint16_t size, int orientation);
bool RuleMainTrayHoldsAutoAsTray1(DriverContext* context, std::uint16_t size, int orientation);
bool RuleTrayHasCurrentSize(DriverContext* context, std::uint16_t source);
// The side tray held in `tray_item` holds what it holds in the main tray too.
bool RuleSideTrayMatchesMain(DriverContext* context, int tray_item);

// ---- Finisher families
bool RuleFinFamilyPresent(DriverContext* context, FinisherFamily family);
bool RuleFinSizeInList(DriverContext* context, FinisherFamily family, std::uint16_t size, bool extended);
bool RuleFinSizeNotInList(FinisherFamily family, std::uint16_t size);
bool RuleIsPortraitOnlySize(std::uint16_t size);
bool RuleFinPortSet(DriverContext* context, FinisherFamily family);
bool RuleFinLandSet(DriverContext* context, FinisherFamily family);
bool RuleFinSizeListed(DriverContext* context, FinisherFamily family);
bool RuleFinSizeListedExt(DriverContext* context, FinisherFamily family);
bool RuleFinSizeUnrestricted(DriverContext* context, FinisherFamily family);
bool RuleFinBFPortSetA4Letter(DriverContext* context);
bool RuleFinBFPortSetLong(DriverContext* context);
bool RuleFinBFSizeOrB5LandSet(DriverContext* context);

// ---- Staple and punch positions
bool RuleFinStapleFits(DriverContext* context, FinisherFamily family);
bool RuleFinPunchFits(DriverContext* context, FinisherFamily family);
// 1 the paper must lie portrait, 2 landscape, 3 either, 0 no requirement known.
std::uint16_t RuleGetFinishingFeedOrientation(DriverContext* context);

// ---- Resolution limits
// 0 keeps the requested resolution; otherwise the resolution to use instead. Mode 0 judges
// dmPrintQuality, any other mode zdmDstResolutionW. Recomputes the resolution and page items
// and, under a resolution lock, first writes the locked resolution.
std::int16_t GetAllowedResolution(DriverContext* context, int mode, bool at_most);
std::int16_t RuleGetAllowedPrintQuality(DriverContext* context, int mode);
std::int16_t RuleGetAllowedResolutionAtMost(DriverContext* context, int mode);
bool RuleIsDstPageWithinDotLimit(DriverContext* context);
bool RuleIsDstPageWithinWideLimit(DriverContext* context);
bool RuleIsSrcPageWithinWideLimit(DriverContext* context);
bool RuleIsScaledPageWithinDotLimit(DriverContext* context);
bool RuleAutoResolutionDown(DriverContext* context);
bool RuleAuto32ResolutionDown(DriverContext* context);

// ---- Per-model paper-class, roll, folding and custom-size rules
bool RuleIsFittingActive(DriverContext* context);
int RuleGetPaperClass(DriverContext* context, std::uint16_t size);
bool RulePaperClassIs(DriverContext* context, int paper_class);
bool RuleIsManualTrayFree(DriverContext* context);
bool RulePaperClassFits(DriverContext* context, int landscape_wanted);
// which: 0 the current paper size, 1 dmPaperSize, 2 zdmOutPaperSize.
bool RuleRollSupportsSize(DriverContext* context, int which);
bool RuleFoldingSupportsSize(DriverContext* context);
bool RuleFolderSupportsSize(DriverContext* context);
bool RuleTrayCutSupportsSize(DriverContext* context, std::uint16_t tray, std::uint16_t size);
bool RuleFreeSizeLengthExceeds(DriverContext* context, int length_item, int tray_item);
bool RuleFreeSizeIsLong(DriverContext* context, int item);

}  // namespace zema
