// Locales: the default locale and languages come from the machine profile; GetLocaleInfo
// answers from a table of the locales the machines use. Names are given in English.
#include <cstring>
#include <string>

#include "internal/codepage.h"
#include "internal/fail.h"
#include "internal/unicode.h"
#include "winsim/errors.h"
#include "winsim/machine.h"
#include "winsim/version.h"

using winsim::internal::FailZero;

namespace {

struct LocaleRow {
  LCID lcid;
  const char16_t* name;            // LOCALE_SNAME
  const char16_t* iso639;
  const char16_t* iso3166;
  const char16_t* language;        // LOCALE_SENGLANGUAGE
  const char16_t* country;         // LOCALE_SENGCOUNTRY
  const char16_t* native_language;
  const char16_t* abbrev_language;
  const char16_t* abbrev_country;
  const char16_t* display;         // LOCALE_SLANGUAGE
  DWORD country_code;
  DWORD ansi_code_page;
  DWORD oem_code_page;
  DWORD measure;                   // 0 metric, 1 US
  const char16_t* decimal;
  DWORD paper;                     // 1 letter, 9 A4
};

constexpr LocaleRow kLocales[] = {
    {0x0409, u"en-US", u"en", u"US", u"English", u"United States", u"English", u"ENU", u"USA",
     u"English (United States)", 1, 1252, 437, 1, u".", 1},
    {0x0809, u"en-GB", u"en", u"GB", u"English", u"United Kingdom", u"English", u"ENG", u"GBR",
     u"English (United Kingdom)", 44, 1252, 850, 0, u".", 9},
    {0x1009, u"en-CA", u"en", u"CA", u"English", u"Canada", u"English", u"ENC", u"CAN", u"English (Canada)", 2,
     1252, 850, 0, u".", 1},
    {0x0411, u"ja-JP", u"ja", u"JP", u"Japanese", u"Japan", u"日本語", u"JPN", u"JPN", u"Japanese (Japan)", 81, 932,
     932, 0, u".", 9},
    {0x0407, u"de-DE", u"de", u"DE", u"German", u"Germany", u"Deutsch", u"DEU", u"DEU", u"German (Germany)", 49,
     1252, 850, 0, u",", 9},
    {0x040C, u"fr-FR", u"fr", u"FR", u"French", u"France", u"français", u"FRA", u"FRA", u"French (France)", 33, 1252,
     850, 0, u",", 9},
    {0x0410, u"it-IT", u"it", u"IT", u"Italian", u"Italy", u"italiano", u"ITA", u"ITA", u"Italian (Italy)", 39, 1252,
     850, 0, u",", 9},
    {0x0C0A, u"es-ES", u"es", u"ES", u"Spanish", u"Spain", u"español", u"ESN", u"ESP", u"Spanish (Spain)", 34, 1252,
     850, 0, u",", 9},
    {LOCALE_INVARIANT, u"", u"iv", u"IV", u"Invariant Language", u"Invariant Country", u"Invariant Language", u"IVL",
     u"IVC", u"Invariant Language (Invariant Country)", 1, 1252, 437, 0, u".", 9},
};

const LocaleRow* FindLocale(LCID lcid) {
  for (const auto& row : kLocales) {
    if (row.lcid == lcid) return &row;
  }
  return nullptr;
}

// The machine's locale stands for the default and neutral locales.
LCID ResolveLocale(LCID lcid) {
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL)
    return winsim::CurrentProfile().locale;
  return lcid & 0xFFFF;  // the sort order does not change any answer here
}

struct LocaleAnswer {
  std::u16string text;
  bool numeric = false;
  DWORD number = 0;
};

std::u16string Decimal(DWORD v) { return winsim::internal::Utf8ToUtf16(std::to_string(v)); }

std::u16string Hex4(DWORD v) {
  const char16_t* digits = u"0123456789abcdef";
  std::u16string s(4, u'0');
  for (int i = 3; i >= 0; --i, v >>= 4) s[i] = digits[v & 0xF];
  return s;
}

// The answer for one locale item; false when the item is not one we know.
bool Lookup(const LocaleRow& row, LCTYPE item, bool user_override, LocaleAnswer& a) {
  auto number = [&a](DWORD v, std::u16string text) {
    a.numeric = true;
    a.number = v;
    a.text = std::move(text);
  };
  switch (item) {
    case LOCALE_ILANGUAGE:
    case LOCALE_IDEFAULTLANGUAGE: number(row.lcid, Hex4(row.lcid)); break;
    case LOCALE_ICOUNTRY: {
      // The user's own country setting overrides the locale's for the user's locale.
      DWORD country = user_override ? static_cast<DWORD>(winsim::CurrentProfile().country) : row.country_code;
      number(country, Decimal(country));
      break;
    }
    case LOCALE_IDEFAULTCOUNTRY: number(row.country_code, Decimal(row.country_code)); break;
    case LOCALE_IDEFAULTCODEPAGE: number(row.oem_code_page, Decimal(row.oem_code_page)); break;
    case LOCALE_IDEFAULTANSICODEPAGE: number(row.ansi_code_page, Decimal(row.ansi_code_page)); break;
    case LOCALE_IMEASURE: number(row.measure, Decimal(row.measure)); break;
    case LOCALE_IPAPERSIZE: number(row.paper, Decimal(row.paper)); break;
    case LOCALE_SLANGUAGE: a.text = row.display; break;
    case LOCALE_SENGLANGUAGE: a.text = row.language; break;
    case LOCALE_SNATIVELANGNAME: a.text = row.native_language; break;
    case LOCALE_SABBREVLANGNAME: a.text = row.abbrev_language; break;
    case LOCALE_SCOUNTRY:
    case LOCALE_SENGCOUNTRY: a.text = row.country; break;
    case LOCALE_SABBREVCTRYNAME: a.text = row.abbrev_country; break;
    case LOCALE_SDECIMAL: a.text = row.decimal; break;
    case LOCALE_SISO639LANGNAME: a.text = row.iso639; break;
    case LOCALE_SISO3166CTRYNAME: a.text = row.iso3166; break;
    case LOCALE_SNAME: a.text = row.name; break;
    default: return false;
  }
  return true;
}

// Finds the answer for a call of either width; 0 with the error set when there is none.
bool Resolve(LCID locale, LCTYPE type, LocaleAnswer& answer, const LocaleRow*& row_out) {
  LCID lcid = ResolveLocale(locale);
  const LocaleRow* row = FindLocale(lcid);
  if (!row) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  bool user_override = !(type & LOCALE_NOUSEROVERRIDE) && lcid == winsim::CurrentProfile().locale;
  LCTYPE item = type & ~static_cast<LCTYPE>(LOCALE_NOUSEROVERRIDE | LOCALE_RETURN_NUMBER);
  if (!Lookup(*row, item, user_override, answer) || ((type & LOCALE_RETURN_NUMBER) && !answer.numeric)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return false;
  }
  row_out = row;
  return true;
}

// Copies `size` units into the caller's buffer: the size alone for a zero count, else the data
// or ERROR_INSUFFICIENT_BUFFER.
template <class Char>
int Deliver(const void* data, int size, Char* buffer, int count) {
  if (count < 0 || (count > 0 && !buffer)) return FailZero(ERROR_INVALID_PARAMETER);
  if (count == 0) return size;
  if (count < size) return FailZero(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, data, static_cast<size_t>(size) * sizeof(Char));
  return size;
}

}  // namespace

WINSIM_API LCID WINAPI GetUserDefaultLCID(void) { return winsim::CurrentProfile().locale; }
WINSIM_API LCID WINAPI GetSystemDefaultLCID(void) { return winsim::CurrentProfile().locale; }
WINSIM_API LANGID WINAPI GetUserDefaultLangID(void) { return static_cast<LANGID>(winsim::CurrentProfile().locale); }
WINSIM_API LANGID WINAPI GetSystemDefaultLangID(void) { return static_cast<LANGID>(winsim::CurrentProfile().locale); }
WINSIM_API LANGID WINAPI GetUserDefaultUILanguage(void) { return winsim::CurrentProfile().ui_language; }
WINSIM_API LANGID WINAPI GetSystemDefaultUILanguage(void) { return winsim::CurrentProfile().ui_language; }

// With LOCALE_RETURN_NUMBER the buffer receives the value as a DWORD and the count is that of a
// DWORD in the call's characters.
WINSIM_API int WINAPI GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
  LocaleAnswer answer;
  const LocaleRow* row = nullptr;
  if (!Resolve(Locale, LCType, answer, row)) return 0;
  if (LCType & LOCALE_RETURN_NUMBER) return Deliver(&answer.number, sizeof(DWORD) / sizeof(WCHAR), lpLCData, cchData);
  std::u16string text = answer.text + u'\0';
  return Deliver(text.data(), static_cast<int>(text.size()), lpLCData, cchData);
}

// The narrow form is in the locale's own ANSI code page.
WINSIM_API int WINAPI GetLocaleInfoA(LCID Locale, LCTYPE LCType, LPSTR lpLCData, int cchData) {
  LocaleAnswer answer;
  const LocaleRow* row = nullptr;
  if (!Resolve(Locale, LCType, answer, row)) return 0;
  if (LCType & LOCALE_RETURN_NUMBER) return Deliver(&answer.number, sizeof(DWORD), lpLCData, cchData);
  std::string text = winsim::internal::WideToAnsi(answer.text, row->ansi_code_page) + '\0';
  return Deliver(text.data(), static_cast<int>(text.size()), lpLCData, cchData);
}

// The name and the count without the terminator; a short buffer gets ERROR_BUFFER_OVERFLOW and
// the size it needs, terminator included.
WINSIM_API BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) return FailZero(ERROR_INVALID_PARAMETER);
  std::u16string name = winsim::internal::Utf8ToUtf16(winsim::CurrentProfile().computer_name);
  if (!lpBuffer || *nSize < name.size() + 1) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    return FailZero(ERROR_BUFFER_OVERFLOW);
  }
  std::memcpy(lpBuffer, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}
