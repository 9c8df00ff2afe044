// Number texts shown to the user: scaled values as fixed-point decimals ("123.4", "0.05") with
// the decimal comma of the languages that write one, and the size text "(w x l unit)" that names
// a custom paper size. A negative value always shows its minus sign in front of the whole number
// ("-0.05"), whichever field is being edited.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// `value` with `digits` (0 to 4) decimal places, that is `value` / 10^digits, into `buffer` of
// `capacity` characters (cut to fit, always terminated); answers the length.
int ResFormatDecimal(char16_t* buffer, int capacity, std::int64_t value, int digits);

// `value` divided by `scale`: scales 10, 100, 1000 and 10000 (and any scale with as many digits)
// give one to four decimal places, every other scale the plain value. In a decimal-comma
// language the point is a comma.
void ResFormatFixedPoint(char16_t* buffer, int capacity, int scale, std::int32_t value, DriverContext* context);

// From the end of the text back to the nearest "(" (or the start when there is none), every "."
// becomes ",": the numbers of a size appended in parentheses, not the name before them.
void ResDecimalComma(char16_t* text);

// Appends "(w x l" + the unit text + ")" to `buffer` for a width and length in 1/1200 inch, in
// the user's unit (tenths of a millimetre or hundredths of an inch), with the decimal comma of
// the language.
void ResAppendSizeText(DriverContext* context, char16_t* buffer, int capacity, std::int32_t width,
                       std::int32_t length);

}  // namespace zema
