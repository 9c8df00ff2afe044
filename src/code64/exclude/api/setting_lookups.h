// The questions the capability and status handlers of the numeric API ask of the model again and
// again: which kind of resolution setting the model has, whether a control or a setting is shown
// and usable, which per-object variant of a colour setting applies, and a few small tests of
// the working settings. Every answer is computed afresh from the context.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// -1 when zdmDstResolutionW has no model node, 0 when it is a list with options, 1 when it is a
// numeric setting with a non-zero value, -1 otherwise.
int DrvGetResolutionListKind(DriverContext* context);

// Flags: 1 the control's symbol must not be hidden, 2 not disabled (a symbol without a rule
// fails either test).
int DrvApiIsControlUsable(DriverContext* context, int page_id, int control_id, int flags);
int DrvApiIsItemShown(DriverContext* context, int setting);
int DrvApiIsItemShownOnPage(DriverContext* context, int setting, int page_id);

// Flag of the option lists: only options that are neither hidden nor disabled now.
inline constexpr int kOptionsUsable = 1;
// The option of a list setting that the API names by `index` (its value index); 0 when no
// option with a name of its own has it, or an option without a name comes first.
std::uint16_t DrvApiOptionFromIndex(DriverContext* context, int setting, int index);
// The value indexes of a list setting's options in model order, into `codes` when given: the
// count, or -1 when none is listed, the setting is no list, or an option has no name of its own.
int DrvApiOptionCodes(DriverContext* context, std::uint16_t* codes, int setting, int flags);
// The display texts of the same options, into entries of `width` characters when given: the
// count, or -1.
int DrvApiOptionTexts(DriverContext* context, char16_t* entries, int width, int setting, int flags);

// The text (0), line-art (1) or image (2) variant of a colour setting; another object or a
// setting without variants answers the setting itself.
int DrvApiVariantOf(DriverContext* context, int setting, int object);
// The variant of the object zdmAdjustObject selects while zdmAdjustMode is 1, else the setting.
int DrvApiObjectVariant(DriverContext* context, int setting);

// 1 when the rule of the setting would show the alert whose message has the string id
// `message_id`; with mode 1 the setting holds `trial` for the question and its own value again
// afterwards, whatever the answer.
int DrvApiAlertShows(DriverContext* context, int setting, int message_id, std::int32_t trial, int mode);

// 1 for status 14 or 15 while the margin function is on.
int DrvApiIsMarginStatus(DriverContext* context, std::uint32_t status, const void* record);
void DrvApiClearMarginsWhenOff(DriverContext* context);
// 1 for the duplex types with binding margins (1, 2, 3).
int DrvApiIsDuplexBound(std::int32_t value);
// Kind 1: the core's fix-up after a change; any other kind goes to the modules as an action.
void DrvApiAfterChange(DriverContext* context, int kind);
int DrvApiIsTerminalServer(DriverContext* context);
int DrvApiIsTerminalServerUser(DriverContext* context);

}  // namespace zema
