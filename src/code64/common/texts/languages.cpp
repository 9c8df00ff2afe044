// Lookups of the display languages and the languages named by the driver's help files.
#include "texts/languages.h"

#include "context/driver_context.h"
#include "system/memory.h"
#include "system/services.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/folders.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

// Turns language numbers, two-letter codes, LANGIDs and help-file names into one another by
// scanning the language table from the top, so the first fitting row wins. Help-file lookups run
// in stages: a name is fetched from the driver record or the printer's data, two characters are
// cut from it, and the table is asked for them. Each stage that fails ends in number 1 or "us",
// while a LANGID without a row ends in kLanguageNone. The functions keep no state between calls.
constexpr char16_t kDefaultCode[] = u"us";

const LanguageRow* FindByCode(const char16_t* code) {
  if (!code) return nullptr;
  // This scan stops at the row whose code is null, while the number and LANGID scans stop at
  // 0xFFFF, so the table's last row must keep all three marks.
  for (const LanguageRow* row = ModelGetLanguageTable(); row->code; ++row)
    if (SysEqualNoCase(row->code, SysWideView(code))) return row;
  return nullptr;
}

const LanguageRow* FindByNumber(int number) {
  // 0xFFFF is the end mark, so looking up kLanguageNone finds no row and ResLanguageCode answers
  // "us" for it.
  for (const LanguageRow* row = ModelGetLanguageTable(); row->number != 0xFFFF; ++row)
    if (row->number == number) return row;
  return nullptr;
}

// The two characters before the last '.' of the file part, when the file part has them.
bool CodeOfFileName(const char16_t* file_name, char16_t* code) {
  const char16_t* name = PathGetFileName(file_name);
  int length = 0;
  const char16_t* extension = PathGetExtension(file_name, &length);
  // The extension pointer stands just past the dot, so a distance of 3 is two code characters and
  // the dot: "ct.chm" passes, "t.chm" does not. In "ZEMA32ct.CHM" it is at index 9, and the code
  // comes from indexes 6 and 7.
  if (!name || !extension || extension == name || extension - name < 3) return false;
  code[0] = extension[-3];
  code[1] = extension[-2];
  code[2] = u'\0';
  return true;
}

void CopyCode(char16_t* out, const char16_t* code) {
  // The count of 3 includes the terminator, so two characters are copied at most.
  if (out) lstrcpynW(out, code, 3);
}

// The part of a help-file path after its last backslash; null for a path without one.
const char16_t* HelpFileNamePart(const char16_t* path) {
  if (!path) return nullptr;
  const char16_t* last = nullptr;
  for (const char16_t* c = path; *c; ++c)
    if (*c == u'\\') last = c;
  return last ? last + 1 : nullptr;
}

// The driver's help-file name into `name` of MAX_PATH characters; false when there is none.
bool DriverHelpFileName(DriverContext* context, char16_t* name) {
  name[0] = u'\0';
  if (!context) return false;
  // A driver record held by the work area is borrowed and must not be freed here. If its help path
  // is null or has no backslash, the answer is false, without asking the system.
  const DRIVER_INFO_3W* info = context->work ? context->work->driver_info3 : nullptr;
  if (info) {
    const char16_t* part = HelpFileNamePart(info->pHelpFile);
    if (part) lstrcpynW(name, part, MAX_PATH);
    return part != nullptr;
  }
  auto* fetched = static_cast<DRIVER_INFO_3W*>(SysGetPrinterDriver(context->printer, 3));
  const char16_t* part = fetched ? HelpFileNamePart(fetched->pHelpFile) : nullptr;
  // The name is copied before MemFree because `part` points into the fetched record's strings.
  if (part) lstrcpynW(name, part, MAX_PATH);
  MemFree(fetched);
  return part != nullptr;
}

// The printer's "HelpFileName" value into `name` of `bytes` bytes, terminated.
bool HelpFileValue(HANDLE printer, char16_t* name, DWORD bytes) {
  const DWORD chars = bytes / sizeof(char16_t);
  name[0] = u'\0';
  if (!printer || chars == 0) return false;
  // One character is held back from the read so that the terminator below has room even when the
  // value fills the buffer.
  const bool read = PrnDataReadValue(printer, name, (chars - 1) * sizeof(char16_t), u"HelpFileName");
  name[chars - 1] = u'\0';
  // An empty value counts as no help file.
  return read && name[0];
}

}  // namespace

int ResLanguageFromCode(const char16_t* code) {
  const LanguageRow* row = FindByCode(code);
  return row ? row->number : kLanguageDefault;
}

const char16_t* ResLanguageCode(int number) {
  const LanguageRow* row = FindByNumber(number);
  return row ? row->code : kDefaultCode;
}

const char16_t* ResLanguageCanonicalCode(const char16_t* code) {
  const LanguageRow* row = FindByCode(code);
  return row ? row->code : kDefaultCode;
}

int ResIsLanguageNumber(int number) { return FindByNumber(number) ? 1 : 0; }

int ResLanguageFromLangId(int primary, int sub_language) {
  for (const LanguageRow* row = ModelGetLanguageTable(); row->langid != 0xFFFF; ++row) {
    if (row->langid != primary) continue;
    // With primary 4, sub-language 1 passes over "cs" (2) and returns 17 for "ct", while
    // sub-language 0 takes "cs", the earlier row.
    if (sub_language != 0 && (row->sub_language == 0 || row->sub_language != sub_language)) continue;
    return row->number;
  }
  return kLanguageNone;
}

int ResLanguageFromLcid(LCID lcid) {
  // The low ten bits are the primary language and the next six the sub-language: 0x0404 splits
  // into 4 and 1, which gives 17.
  return ResLanguageFromLangId(static_cast<int>(lcid & 0x3FF), static_cast<int>((lcid >> 10) & 0x3F));
}

int ResGetUserLanguage() { return ResLanguageFromLcid(GetUserDefaultLCID()); }

int ResGetLanguageLangId(int number) { return ResGetLanguageLangIdEx(number, nullptr); }

int ResGetLanguageLangIdEx(int number, int* sub_language) {
  // Cleared before the lookup, so the caller reads 0 even when the number has no row.
  if (sub_language) *sub_language = 0;
  const LanguageRow* row = FindByNumber(number & 0xFF);
  if (!row) return 0;
  if (sub_language && row->sub_language != 0) *sub_language = row->sub_language;
  return row->langid & 0xFF;
}

int ResLanguageFromFileName(const char16_t* file_name) {
  char16_t code[3];
  return CodeOfFileName(file_name, code) ? ResLanguageFromCode(code) : kLanguageDefault;
}

const char16_t* ResLanguageCodeFromFileName(const char16_t* file_name) {
  char16_t code[3];
  return CodeOfFileName(file_name, code) ? ResLanguageCanonicalCode(code) : kDefaultCode;
}

int ResGetDriverLanguage(DriverContext* context) {
  char16_t name[MAX_PATH];
  return DriverHelpFileName(context, name) ? ResLanguageFromFileName(name) : kLanguageDefault;
}

void ResGetDriverLanguageCode(DriverContext* context, char16_t* code) {
  char16_t name[MAX_PATH];
  CopyCode(code, DriverHelpFileName(context, name) ? ResLanguageCodeFromFileName(name) : kDefaultCode);
}

// The value is read into 1,025 bytes as the work area holds it; one more character keeps the
// text terminated.
int ResGetHelpLanguage(DriverContext* context) {
  char16_t name[513];
  return context && HelpFileValue(context->printer, name, sizeof name) ? ResLanguageFromFileName(name)
                                                                        : kLanguageDefault;
}

void ResGetHelpLanguageCode(DriverContext* context, char16_t* code) {
  char16_t name[513];
  CopyCode(code, context && HelpFileValue(context->printer, name, sizeof name) ? ResLanguageCodeFromFileName(name)
                                                                                : kDefaultCode);
}

void ResGetHelpLanguageCodeOf(HANDLE printer, char16_t* code) {
  char16_t name[1025];
  CopyCode(code, HelpFileValue(printer, name, sizeof name) ? ResLanguageCodeFromFileName(name) : kDefaultCode);
}

void ResGetUiLanguageCode(DriverContext* context, char16_t* code) {
  // A number without a row still yields a code, since ResLanguageCode falls back on "us".
  CopyCode(code, ResLanguageCode(static_cast<int>(ItemGetValue(context, item::zdmLanguageID, nullptr))));
}

}  // namespace zema
