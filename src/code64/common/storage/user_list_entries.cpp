// The one way a list entry moves between the settings INI and the working items: the entry's
// section name stands in the context's printer-name slot while the settings-file machinery reads
// or writes it, and the printer name is back when it ends. The counts of the lists are read here
// too, each kept inside its table whatever the file says.
#include "context/driver_context.h"
#include "items/item_helpers.h"
#include "storage/ini_access.h"
#include "storage/path_text.h"
#include "storage/settings_checks.h"
#include "storage/settings_file.h"
#include "storage/user_lists.h"

namespace zema {

int UserListReadCount(const char16_t* ini, const char16_t* section, const char16_t* key, int table) {
  if (!ini || !ini[0] || !section || !key || table <= 0) return 0;
  char16_t text[16] = {};
  IniReadString(section, key, u"", text, 16, ini);
  // Only plain decimal digits count; a sign, a stray character or a number of more digits than
  // a table can have reads as an empty list or the full table.
  int value = 0, digits = 0;
  for (const char16_t* c = text; *c; ++c) {
    if (*c < u'0' || *c > u'9') return 0;
    if (value <= table) value = value * 10 + (*c - u'0');
    ++digits;
  }
  if (digits == 0) return 0;
  return value > table ? table : value;
}

bool UserListHasSection(const char16_t* ini, const char16_t* section) {
  if (!PathIsAbsolute(ini) || !section || !section[0]) return false;
  char16_t keys[4] = {};
  return IniReadString(section, nullptr, u"", keys, 4, ini) > 0;
}

int UserListLoadEntry(DriverContext* context, const char16_t* ini, const char16_t* section, std::uint32_t flags) {
  if (!context || !context->work || !UserListHasSection(ini, section)) return 0;
  PrinterNameSlot slot(context);
  slot.Set(section);
  SettingsFileLoad(context->printer, ini, flags, context);
  // Keys an older entry lacks leave their items as they were; the entry itself was read.
  return SettingsFileGetLastStatus(context) == kZstStatusRan ? 1 : 0;
}

int UserListSaveEntry(DriverContext* context, const char16_t* ini, const char16_t* section, std::uint32_t flags) {
  if (!context || !context->work || !PathIsAbsolute(ini) || !section || !section[0]) return 0;
  PrinterNameSlot slot(context);
  slot.Set(section);
  return SettingsFileSave(context->printer, ini, flags, context);
}

}  // namespace zema
