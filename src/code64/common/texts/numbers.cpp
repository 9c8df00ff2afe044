// Number and custom-size texts as the user sees them.
#include "texts/numbers.h"

#include <cinttypes>
#include <cstdio>

#include "texts/strings.h"
#include "items/item_helpers.h"
#include "items/item_units.h"
#include "winsim/win32.h"

namespace zema {
namespace {

// Indexed by the number of decimal places, so the entry count must match the 0 to 4 range that
// ResFormatDecimal lets through.
constexpr std::int64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000};
constexpr int kUnitTextChars = 16;

// Widens an ASCII text into the buffer, cut to fit and terminated; answers the length.
int PutAscii(char16_t* buffer, int capacity, const char* text) {
  if (!buffer || capacity <= 0) return 0;
  int i = 0;
  for (; i + 1 < capacity && text[i] != '\0'; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  buffer[i] = u'\0';
  return i;
}

int TextLength(const char16_t* text) { return lstrlenW(text); }

}  // namespace

int ResFormatDecimal(char16_t* buffer, int capacity, std::int64_t value, int digits) {
  if (digits < 0 || digits > 4) digits = 0;
  // The sign is written once, in front: the quotient of -5 / 100 is 0, whose own sign is lost.
  const bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the lowest 64-bit value valid: its magnitude, 2^63, has
  // no signed counterpart.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char text[48];
  if (digits == 0) {
    std::snprintf(text, sizeof text, "%s%" PRIu64, negative ? "-" : "", magnitude);
  } else {
    const auto divisor = static_cast<std::uint64_t>(kPowersOfTen[digits]);
    // The remainder is padded with zeros to the full number of places: 5 with two digits splits
    // into 0 and 5 and reads "0.05", not "0.5".
    std::snprintf(text, sizeof text, "%s%" PRIu64 ".%0*" PRIu64, negative ? "-" : "", magnitude / divisor, digits,
                  magnitude % divisor);
  }
  return PutAscii(buffer, capacity, text);
}

void ResFormatFixedPoint(char16_t* buffer, int capacity, int scale, std::int32_t value, DriverContext* context) {
  if (!buffer || capacity <= 0) return;
  int digits = 0;
  // Counts the divisions by ten until 1 or less remains: 100 goes to 10, then 1, giving two
  // places. Scales of 1 or less give none.
  for (int rest = scale; rest > 1; rest /= 10) ++digits;
  ResFormatDecimal(buffer, capacity, value, digits <= 4 ? digits : 0);
  if (ItemUsesDecimalComma(context)) ResDecimalComma(buffer);
}

void ResDecimalComma(char16_t* text) {
  if (!text) return;
  // Stopping at the nearest "(" leaves points in a preceding paper name alone: "A.4 (21.5" becomes
  // "A.4 (21,5".
  for (int i = TextLength(text) - 1; i >= 0 && text[i] != u'('; --i)
    if (text[i] == u'.') text[i] = u',';
}

void ResAppendSizeText(DriverContext* context, char16_t* buffer, int capacity, std::int32_t width,
                       std::int32_t length) {
  if (!buffer || capacity <= 0) return;
  const bool metric = ItemIsMetric(context);
  const int digits = metric ? 1 : 2;
  char16_t unit[kUnitTextChars + 1] = {};
  // Loaded without decoration; when the library is missing the unit stays empty and the sizes are
  // still written.
  ResLoadString(context, metric ? kStringUnitMm : kStringUnitInch, unit, kUnitTextChars, 0);
  char16_t number[32];
  int used = TextLength(buffer);
  // Every piece continues at the shared end position, and one place is held back for the
  // terminator. The buffer must already hold a terminated text shorter than its capacity.
  auto append = [&](const char16_t* text) {
    for (int i = 0; text[i] != u'\0' && used + 1 < capacity; ++i) buffer[used++] = text[i];
    buffer[used] = u'\0';
  };
  append(u"(");
  // The digits must match the user unit: 2100 tenths of a millimetre with one place read "210.0",
  // 850 hundredths of an inch with two read "8.50".
  ResFormatDecimal(number, 32, ItemGetUserUnits(context, 0, width), digits);
  append(number);
  append(u" x ");
  ResFormatDecimal(number, 32, ItemGetUserUnits(context, 0, length), digits);
  append(number);
  append(unit);
  append(u")");
  if (ItemUsesDecimalComma(context)) ResDecimalComma(buffer);
}

}  // namespace zema
