/*
 * Settles a printer's first-run language, paper, unit, country and user code, and keeps them in
 * step with the printer's section of the settings-folder INI. The values travel from the INI or
 * the locale into the context's `work` record, are corrected there for the driver's language and
 * model, and reach the items last. "ZemaInstDone" steers this: 0 makes a section wait, and loading
 * it writes 1. Rewriting goes the other way, from the items to the file, and then loads the
 * section again so that `work` and the file agree.
 */
#include "install/settings_install_ini.h"

#include <algorithm>
#include <iterator>

#include "clients/install_services.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "texts/languages.h"
#include "storage/folders.h"
#include "storage/ini_access.h"
#include "storage/paths.h"

namespace zema {
namespace {

constexpr char16_t kFileName[] = u"orvdrv.ini";
constexpr char16_t kInstDone[] = u"ZemaInstDone";
constexpr char16_t kDispLang[] = u"DispLang";
constexpr char16_t kDefPaper[] = u"DefPaper";
constexpr char16_t kDefUnit[] = u"DefUnit";
constexpr char16_t kUserCode[] = u"UserCode";
constexpr char16_t kUserCodeFix[] = u"UserCodeFIX";
constexpr char16_t kUserCodeString[] = u"UserCodeString";
// Read as the default of a number: a key that is not there.
constexpr INT kAbsent = 0x7FFF;
constexpr std::uint16_t kLanguageJapanese = 0;
constexpr std::uint16_t kNoLanguage = 0xFFFF;
// The Windows paper numbers DMPAPER_LETTER and DMPAPER_A4, as dmPaperSize expects them.
constexpr std::uint16_t kPaperLetter = 1, kPaperA4 = 9;
constexpr std::uint16_t kUnitMillimetre = 0;

// Leaves "ZemaInstDone" alone, so writing locale defaults into a new section does not make it a
// waiting one.
void WriteDefaults(const char16_t* section, const UiWork* work, const char16_t* file) {
  InstallWriteNumber(section, kDispLang, work->def_language, file);
  InstallWriteNumber(section, kDefPaper, work->def_paper, file);
  InstallWriteNumber(section, kDefUnit, work->def_unit, file);
}

}  // namespace

bool InstallWriteNumber(const char16_t* section, const char16_t* key, int value, const char16_t* file) {
  char16_t text[16] = {};
  wsprintfW(text, u"%d", value);
  return IniWriteString(section, key, text, file) != FALSE;
}

bool InstallGetSettingsIniPath(char16_t* buffer, DriverContext* context) {
  // Emptied first, because the result is judged only by whether the join left a path in the
  // buffer.
  buffer[0] = u'\0';
  PathJoinSettingsDir(buffer, MAX_PATH, kFileName, context);
  return buffer[0] != u'\0';
}

// Fills only the `def_` fields of `work`; setting the items from them is the caller's part. On
// false those fields are untouched.
bool InstallLoadInstallIni(const char16_t* section, DriverContext* context) {
  if (!section || !context || !context->work) return false;
  char16_t file[MAX_PATH];
  if (!InstallGetSettingsIniPath(file, context) || !PathFileExists(file)) return false;
  // Only a section someone prepared waits: "ZemaInstDone" = 0 together with a language.
  if (IniReadInt(section, kInstDone, kAbsent, file) != 0) return false;
  if (IniReadInt(section, kDispLang, kAbsent, file) == static_cast<UINT>(kAbsent)) return false;
  UiWork* work = context->work;
  work->def_user_code_on = static_cast<std::uint8_t>(IniReadInt(section, kUserCode, 0, file));
  work->def_user_code_fixed = static_cast<std::uint8_t>(IniReadInt(section, kUserCodeFix, 0, file));
  // Nine characters are eight of code and the ending zero, the same size InstallWriteUserCodeKeys
  // uses.
  IniReadString(section, kUserCodeString, u"", work->def_user_code, 9, file);
  // The user code is a secret: once read it leaves the file, every line of it (a second line
  // would stay in the clear), and the job-code library keeps it.
  IniDeleteKeyAll(section, kUserCodeString, file);
  work->def_language = static_cast<std::uint16_t>(IniReadInt(section, kDispLang, 0, file));
  work->def_paper = static_cast<std::uint16_t>(IniReadInt(section, kDefPaper, 0, file));
  work->def_unit = static_cast<std::uint16_t>(IniReadInt(section, kDefUnit, 0, file));
  // Written after the values have been read. From now on the first test above turns the section
  // away, until InstallRewriteInstallIni sets the mark back to 0.
  IniWriteString(section, kInstDone, u"1", file);
  return true;
}

int InstallLocaleDefaults(const char16_t*, DriverContext* context) {
  if (!context || !context->work) return 1;
  int language = ResGetUserLanguage();
  // The user's language comes first; the driver's own is asked only when the user's has no match.
  if (language == kNoLanguage) language = ResGetDriverLanguage(context);
  context->work->def_language = static_cast<std::uint16_t>(language);
  // Paper, unit and country by the locale rule; the country item is set below in any case.
  InstallApplyLocaleCountry(context);
  return 1;
}

// Takes the waiting section or else the locale defaults, applies the language and model
// corrections, and sets the items at the end. Without a usable file path the items are still set
// and only the writing back is left out.
void InstallApplyInstallIni(const char16_t* section, DriverContext* context) {
  if (!section || !context || !context->work) return;
  UiWork* work = context->work;
  char16_t file[MAX_PATH];
  const bool have_file = InstallGetSettingsIniPath(file, context);
  if (InstallLoadInstallIni(section, context)) {
    ItemSetValue(context, item::zdmLogCodeUse, work->def_user_code_on);
    if (work->def_user_code[0]) {
      // Both code items are filled before JobCodeStoreFields, which receives the code only through
      // the context. Afterwards the plain copy in `work` is overwritten with zeros.
      ItemDescSetString(context, ItemFind(context, item::zdmLogCode), work->def_user_code);
      ItemDescSetString(context, ItemFind(context, item::zdmUserCode), work->def_user_code);
      JobCodeStoreFields(context, kJobCodeUserCodeField);
      std::fill(std::begin(work->def_user_code), std::end(work->def_user_code), u'\0');
    }
    if (work->def_user_code_fixed)
      ContextSetUserCodeFixOn(context);
    else
      ContextSetUserCodeFixOff(context);
    // The INI has no key for the country, so it comes from the locale even when the other values
    // were prepared.
    work->country = InstallGetLocaleCountry(context);
  } else {
    InstallLocaleDefaults(section, context);
    if (have_file) WriteDefaults(section, work, file);
  }
  // The display language follows the language of the driver's help file; a Japanese driver
  // also measures in millimetres on A4.
  const int driver_language = ResGetDriverLanguage(context);
  // With driver language 0 and a default of 5, language, A4 and millimetres are set and all three
  // keys rewritten; with driver language 3 only "DispLang" changes. When both already agree, a
  // prepared paper and unit stay.
  if (driver_language != kNoLanguage && driver_language != work->def_language) {
    work->def_language = static_cast<std::uint16_t>(driver_language);
    if (driver_language == kLanguageJapanese) {
      work->def_paper = kPaperA4;
      work->def_unit = kUnitMillimetre;
      if (have_file) WriteDefaults(section, work, file);
    } else if (have_file) {
      InstallWriteNumber(section, kDispLang, work->def_language, file);
    }
  }
  // Comes after the other choices, so for sub-model 0 A4 replaces even a paper prepared in the
  // INI.
  if (ModelGetContextRecord(context).sub_model == 0) {
    work->def_paper = kPaperA4;
    if (have_file) InstallWriteNumber(section, kDefPaper, work->def_paper, file);
  }
  // Set only now, when no later step changes `work` any more; the one default paper goes to three
  // items.
  ItemSetValue(context, item::zdmLanguageID, work->def_language);
  ItemSetValue(context, item::zdmDspLanguageID, work->def_language);
  ItemSetValue(context, item::zdmLocaleID, work->country);
  ItemSetValue(context, item::zdmDspUnit, work->def_unit);
  ItemSetValue(context, item::dmPaperSize, work->def_paper);
  ItemSetValue(context, item::zdmPfectBindFinSize, work->def_paper);
  ItemSetValue(context, item::zdmBodyPrint, work->def_paper);
}

bool InstallWriteUserCodeKeys(const char16_t* section, int mode, DriverContext* context) {
  if (!section || !context) return false;
  char16_t file[MAX_PATH];
  if (!InstallGetSettingsIniPath(file, context)) return false;
  // Both flags are cleared before the mode is looked at, so they end up 0 even for an unknown
  // mode, which answers false.
  IniWriteString(section, kUserCode, u"0", file);
  IniWriteString(section, kUserCodeFix, u"0", file);
  if (mode == 2) return true;
  if (mode != 0) return false;
  // Only the flags go into the file: the code itself is a secret that the job-code library keeps.
  IniDeleteKeyAll(section, kUserCodeString, file);
  char16_t code[9] = {};
  ItemDescGetString(context, ItemFind(context, item::zdmLogCode), code, 9);
  // The code is fetched only to see whether there is one. Use switched on with the code "1234"
  // writes 1 to both keys; switched on with an empty code leaves both 0.
  if (ItemGetValue(context, item::zdmLogCodeUse, nullptr) != 0 && code[0] != u'\0') {
    IniWriteString(section, kUserCode, u"1", file);
    IniWriteString(section, kUserCodeFix, u"1", file);
  }
  std::fill(std::begin(code), std::end(code), u'\0');
  return true;
}

int InstallRewriteInstallIni(const char16_t* section, DriverContext* context) {
  if (!section || !context || !context->work) return 1;
  char16_t file[MAX_PATH];
  if (!InstallGetSettingsIniPath(file, context)) return 1;
  UiWork* work = context->work;
  work->def_language = static_cast<std::uint16_t>(ItemGetValue(context, item::zdmLanguageID, nullptr));
  const int country = static_cast<int>(ItemGetValue(context, item::zdmLocaleID, nullptr));
  // Paper follows the country item, not the current paper: country 2 gives Letter (1), country 3
  // gives A4 (9).
  work->def_paper = country == 1 || country == 2 || country == 5 ? kPaperLetter : kPaperA4;
  work->def_unit = static_cast<std::uint16_t>(ItemGetValue(context, item::zdmDspUnit, nullptr));
  WriteDefaults(section, work, file);
  InstallWriteUserCodeKeys(section, 0, context);
  // The section is declared waiting only once its values are written. The load that follows finds
  // the "DispLang" just written, takes the values into `work` and sets the mark to 1 again.
  IniWriteString(section, kInstDone, u"0", file);
  InstallLoadInstallIni(section, context);
  return 1;
}

}  // namespace zema
