// The display languages of the user interface: lookups in the language table (fixed_tables.h) by
// number, two-letter code, Windows LANGID and locale, and the languages named by the driver's
// help-file names. A language number is the value of zdmLanguageID (169) and zdmDspLanguageID
// (170); wherever a language is unknown the answer is number 1, code "us", except the LANGID
// lookups, which answer 0xFFFF so that the caller can fall back on a language of its own.
#pragma once

#include <cstdint>

#include "tables/fixed_tables.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

inline constexpr int kLanguageDefault = 1;
inline constexpr int kLanguageNone = 0xFFFF;

int ResLanguageFromCode(const char16_t* code);
const char16_t* ResLanguageCode(int number);
// The table's own spelling of a code compared without case; "us" for null or unknown.
const char16_t* ResLanguageCanonicalCode(const char16_t* code);
int ResIsLanguageNumber(int number);

// A sub-language of 0 matches any row of the primary language; any other sub-language matches
// only a row that names that sub-language.
int ResLanguageFromLangId(int primary, int sub_language);
int ResLanguageFromLcid(LCID lcid);
int ResGetUserLanguage();
// The primary LANGID of the row whose number is the low byte of `number`, 0 for none; the
// sub-language (0 unless the row names one) goes to `sub_language` when given.
int ResGetLanguageLangId(int number);
int ResGetLanguageLangIdEx(int number, int* sub_language);

// The language named by the two characters right before the last '.' of a file name's last
// part ("ZEMA32ct.CHM" is 17); 1 / "us" for null, no such characters, or no language there.
int ResLanguageFromFileName(const char16_t* file_name);
const char16_t* ResLanguageCodeFromFileName(const char16_t* file_name);

// The language of the driver's help file (the driver record's pHelpFile) and of the printer's
// "HelpFileName" value. The ...Code forms copy the code into `code` of 3 characters.
int ResGetDriverLanguage(DriverContext* context);
void ResGetDriverLanguageCode(DriverContext* context, char16_t* code);
int ResGetHelpLanguage(DriverContext* context);
void ResGetHelpLanguageCode(DriverContext* context, char16_t* code);
void ResGetHelpLanguageCodeOf(HANDLE printer, char16_t* code);

// The code of the user interface's language (item zdmLanguageID) into `code` of 3 characters.
void ResGetUiLanguageCode(DriverContext* context, char16_t* code);

}  // namespace zema
