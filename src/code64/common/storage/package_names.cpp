// The base-36 naming of a batch-install package's files.
#include "storage/package_names.h"

namespace zema {
namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  return 0;
}

}  // namespace

// Counts every month as 31 days and a year as 372, with 1 January 1970 at zero. Later times give
// larger numbers until 32 bits overflow, but differences across month ends are not true elapsed
// seconds.
std::uint32_t InstallPackageSeconds(const SYSTEMTIME& t) {
  const std::uint32_t hours = static_cast<std::uint32_t>(t.wYear) * 8928u + t.wMonth * 744u + t.wDay * 24u + t.wHour -
                              17588928u;
  return (hours * 60u + t.wMinute) * 60u + t.wSecond;
}

// Writes six digits and a null, so `out` needs seven units; 37 becomes "000011". Anything from
// 36^6 up loses its higher part.
void InstallEncodeBase36(std::uint32_t number, char16_t* out) {
  for (int i = 5; i >= 0; --i) {
    out[i] = kDigits[number % 36];
    number /= 36;
  }
  out[6] = u'\0';
}

void InstallNextPackageName(char16_t* name) {
  for (int i = 5; i >= 0; --i) {
    const int digit = DigitValue(name[i]) + 1;
    name[i] = kDigits[digit % 36];
    // Without a carry the remaining digits stand: "00000Z" becomes "000010", and "ZZZZZZ" wraps to
    // "000000".
    if (digit < 36) return;
  }
}

void InstallPrevPackageName(char16_t* name) {
  for (int i = 5; i >= 0; --i) {
    const int digit = DigitValue(name[i]) - 1;
    // Adding 36 keeps a borrow's -1 in range, as digit 35.
    name[i] = kDigits[(digit + 36) % 36];
    if (digit >= 0) return;
  }
}

char16_t InstallPackageDigit(int index) { return index >= 0 && index < 36 ? kDigits[index] : u'0'; }

}  // namespace zema
