// The constant build feature switches, the feature-level test and the small lookups that live
// beside the module registry (model option bits, printer-information support, picture-list
// options, push-button captions).
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;
struct UiControl;

// One constant set, the same in all three libraries.
inline constexpr std::uint64_t kBuildFeatures = 0xB81D34880ULL;

int SysIsBuildFeatureOn(int bit);
// Every feature group of this system is gated by one of the levels 0 to 5, all present.
bool IsFeatureLevel(int level);

// Runs the print-server configuration sync of variant 0 or 7 when that switch is on; else 0.
int ServerSyncRun(int variant, DriverContext* context);

// 1 when any of `bits` is set in the context's model option bits (1: custom paper types).
int ModelHasOption(const DriverContext* context, std::uint32_t bits);
// 1 when item 1272 + index is non-zero.
int ItemIsPrnInfoFuncSupported(DriverContext* context, int index);

// Picture-list options: the picture of an option key of a control (its disabled picture when
// the control is disabled), and the option's alternative text; 0 when none.
int ControlGetOptionPicture(const UiControl* control, int key);
int ControlGetOptionText(const UiControl* control, int key);

// Push-button captions: stores the caption string id of the control's row in the work record
// (65535 when the row has none) and answers it; 0 when the control has no row.
int ControlSelectButtonCaption(DriverContext* context, int control_id);
void ControlClearButtonCaption(DriverContext* context);

}  // namespace zema
