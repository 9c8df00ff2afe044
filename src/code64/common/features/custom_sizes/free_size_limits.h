// The custom paper sizes' limits and their unit-exact entry, as every library carries them: the
// length and width limits per tray and orientation (the built-in table, or a model's limit set
// when the printer reports one), the limits of each size field of the two custom-size dialogs,
// and the exact inch values of the input custom size, which follow the stored size while the
// user enters it in inches so that switching units back and forth never moves it.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// The dialog of the ten named sizes and the dialog of the input or output custom size.
inline constexpr int kFreeSizeSlotsPage = 1017, kFreeSizeInputPage = 1041, kFreeSizeUnitPage = 1013;

// Limits of a tray and orientation in 1/1200 inch for the display unit, rounded inwards to whole
// user units; `length` 1 the length, 0 the width. 1 when a row applies, else 0.
int FreeSizeGetLimits(DriverContext* context, int tray, int orientation, int* maximum, int* minimum, int length);
// Whether a control is a length (1) or width (0) field or spin of the custom-size dialogs; -1.
int FreeSizeFieldGroup(int control);
// The limits of a size field of `page` (1017 the slot being edited, 1041 the input or output
// size that the dialog edits). 0 for other pages and controls, or when no row applies.
int FreeSizeGetPageControlLimits(DriverContext* context, int page, int control, int* maximum, int* minimum);
// The same for the context's current page.
int FreeSizeGetControlLimits(DriverContext* context, int control, int* maximum, int* minimum);
// The user-unit range of a field: the limits when a row applies, else the field's own numeric
// range (its maximum rounded down and its minimum up to whole user units). 0 when neither is known.
int FreeSizeGetFieldRange(DriverContext* context, int page, int control, std::int32_t* minimum, std::int32_t* maximum);
// The first shown length (1) or width (0) field of dialog 1041; 0 when none.
int FreeSizeFindSizeField(DriverContext* context, int length);
// Whether `value` is the model's reference value of the group's first field of dialog 1041.
bool FreeSizeIsReferenceValue(DriverContext* context, std::int32_t value, int length);
// Keeps the exact inch items inside the fields' ranges.
void FreeSizeClampInchSize(DriverContext* context);
// The input custom size is being entered in inches (or in millimetres): the paper is the custom
// size, dialog 1041 edits the input paper and the display unit is inch (metric).
bool FreeSizeIsInchEntry(DriverContext* context);
bool FreeSizeIsMetricEntry(DriverContext* context);
// The unit dialog's OK: the exact inch items or the stored size follow the new unit.
void FreeSizeSwitchUnit(DriverContext* context);

// The module's event hook (every library) and the action hook of the libraries without dialogs,
// which answers no action.
int FreeSizeEventHook(DriverContext* context, int event, void* argument, void* data);
int FreeSizeActionNoUi(DriverContext* context, int code, void* data);

}  // namespace zema
