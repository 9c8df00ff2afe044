// Checks of the public DEVMODE fields during a merge: the model judges first; where it cannot
// judge the field, the built-in values decide.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Whether a field's value lies in [low, high].
inline bool FieldBetween(std::int32_t v, std::int32_t low, std::int32_t high) { return v >= low && v <= high; }

bool DevmodeCheckOrientation(std::int32_t value, DriverContext* context);
bool DevmodeCheckPaperSize(std::int32_t value, DriverContext* context);
bool DevmodeCheckDefaultSource(std::int32_t value, DriverContext* context);
bool DevmodeCheckPrintQuality(std::int32_t value, DriverContext* context);
bool DevmodeCheckColor(std::int32_t value, DriverContext* context);
bool DevmodeCheckDuplex(std::int32_t value, DriverContext* context);
bool DevmodeCheckTTOption(std::int32_t value, DriverContext* context);
bool DevmodeCheckICMMethod(std::int32_t value, DriverContext* context);
bool DevmodeCheckICMIntent(std::int32_t value, DriverContext* context);
bool DevmodeCheckMediaType(std::int32_t value, DriverContext* context);
bool DevmodeCheckDitherType(std::int32_t value, DriverContext* context);
bool DevmodeCheckAny(std::int32_t value, DriverContext* context);

// Built-in values of the public fields.
bool DevmodeIsBuiltinSource(std::int32_t value);
bool DevmodeIsBuiltinResolution(std::int32_t value);
bool DevmodeIsBuiltinColor(std::int32_t value);
bool DevmodeIsBuiltinDuplex(std::int32_t value);
bool DevmodeIsBuiltinTTOption(std::int32_t value);
bool DevmodeIsBuiltinICMMethod(std::int32_t value);
bool DevmodeIsBuiltinICMIntent(std::int32_t value);
bool DevmodeIsBuiltinMediaType(std::int32_t value);
bool DevmodeIsBuiltinDitherType(std::int32_t value);
bool DevmodeIsBuiltinPaperSize(std::int32_t value);
bool DevmodeIsResolutionKeyword(std::int32_t value);

// Paper codes.
bool ItemIsSameAsPaperSize(std::int32_t value);
bool ItemIsCustomPaperCode(std::int32_t value);
bool ItemIsCustomSlotPaper(std::int32_t value, DriverContext* context);

// Selections read by the settings files and the feature modules; -1 for none.
int ItemGetPaperSlot(DriverContext* context);
int ItemGetOutputPaperSlot(DriverContext* context);
std::int32_t ItemGetActiveWatermark(DriverContext* context);
std::int32_t ItemGetActiveUserMacro(DriverContext* context);

}  // namespace zema
