// The checks a settings file passes before its items are read: the header (model, language and
// settings version) and, on a plain load, the administrator's locked items.
#include "storage/settings_checks.h"

#include <cstdio>
#include <string_view>

#include "items/unnamed_items.h"
#include "library/core_variant.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "texts/messages.h"
#include "texts/strings.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "storage/admin_locks.h"
#include "storage/ini_access.h"
#include "storage/ini_memory.h"
#include "storage/item_persistence.h"
#include "storage/settings_file.h"
#include "storage/version_convert.h"

namespace zema {
namespace {

// Passed to both INI readers as the default, so a missing key and a key that really stores 65535
// look the same; the header check treats either as absent.
constexpr std::int32_t kAbsentValue = 0xFFFF;
constexpr int kCheckedValueChars = 261;
constexpr unsigned kStringNoHeaderText = 744;

// The administrator-lockable items, in the order they are checked.
constexpr int kLockedItems[] = {13, 54, 56, 91, 209, 58, 15, 152, 38, 39, 67, 100,
                                108, 109, 101, 111, 102, 112, 113, 114, 115, 116, 699};

// The in-memory body wins over the file when the source has one. The position is a fresh zero on
// each call, so one key's search does not depend on the key read before it.
std::int32_t ReadHeaderInt(const HeaderSource& source, const char16_t* key) {
  if (source.body) {
    std::uint32_t position = 0;
    return IniMemReadInt(key, kAbsentValue, source.body, &position);
  }
  return static_cast<std::int32_t>(IniReadInt(source.section, key, kAbsentValue, source.path));
}

// The longest value, "-2147483648", takes 11 characters, so 16 are enough. Digits and the minus
// sign are ASCII, which makes the character-by-character widening exact, and the zeroed array
// supplies the terminator.
bool WriteHeaderKey(const HeaderSource& target, SectionText* text, const char16_t* key, std::int32_t value) {
  char16_t number[16] = {};
  char narrow[16] = {};
  std::snprintf(narrow, sizeof(narrow), "%d", value);
  for (int i = 0; narrow[i]; ++i) number[i] = static_cast<char16_t>(narrow[i]);
  if (text) return text->Append(key, number);
  return IniWriteString(target.section, key, number, target.path) != FALSE;
}

// Whether the lock that guards `id` is on.
bool IsGuarded(DriverContext* context, int id) {
  switch (id) {
    case 13: return ItemIsTrayLocked(context);
    case 15:
    case 699: return ItemIsColorLocked(context);
    case 38:
    case 39:
    case 152: return ItemIsResolutionLocked(context);
    case 54: return ItemIsMediaLocked(context);
    case 56:
    case 91: return ItemIsNupKindLocked(context);
    case 58: return ItemIsDuplexLocked(context);
    case 209: return ItemIsPrintTypeLocked(context);
    // The twelve ids of kLockedItems without a case of their own land here. An id added to that
    // list without a case is therefore guarded by the header and footer lock.
    default: return ItemIsHeaderFooterLocked(context);
  }
}

void ShowRefusal(DriverContext* context, unsigned message, const char16_t* path) {
  // The rendering and settings-API libraries run without a person to answer: silent there.
  if (GetCoreVariant() == CoreVariant::Ui) ResMessageBoxWithText(context, nullptr, message, path);
}

}  // namespace

// Compares the hundreds of the low 16 bits: 312 and 399 both give 3 and match, while 400 gives 4
// and does not.
bool ModelIsSameMajorVersion(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::uint16_t>(a) / 100 == static_cast<std::uint16_t>(b) / 100;
}

// A key that fails does not stop the ones after it; the result is true only when all of them went
// out. With `version_only` ZstVersion is the whole header.
bool SettingsFileWriteHeader(const HeaderSource& target, SectionText* text, DriverContext* context,
                             bool version_only) {
  const ModelRecord& record = ModelGetContextRecord(context);
  bool ok = WriteHeaderKey(target, text, u"ZstVersion", record.settings_file_version);
  if (version_only) return ok;
  ok &= WriteHeaderKey(target, text, u"ZstMachine", record.model_code);
  ok &= WriteHeaderKey(target, text, u"ZstLanguage", static_cast<std::int32_t>(ItemGetValue(context, item::zdmLanguageID, nullptr)));
  ok &= WriteHeaderKey(target, text, u"ZstOSKind",
                       static_cast<std::int32_t>(ItemGetValue(context, item::kOsKind, nullptr)));
  return ok;
}

// The order of the tests matters, since a transfer can carry several flags and the first match
// decides. Both result fields start as true, so a kind of file whose header is not examined
// passes. A transfer without kZstWrite counts as reading, whether or not kZstRead is set.
HeaderResult SettingsFileCheckHeader(const HeaderSource& source, std::uint32_t flags, DriverContext* context,
                                     SectionText* text) {
  HeaderResult result;
  const ModelRecord& record = ModelGetContextRecord(context);
  const bool writing = (flags & kZstWrite) != 0;
  const bool reading = !writing;
  const std::uint32_t model_version = record.private_version;
  // Conversion needs both versions at 300 or above; otherwise `convert_from` stays 0 and no steps
  // are asked for. The target is the model's private_version, not the settings_file_version that
  // the acceptance test uses.
  auto due = [&](std::int32_t file_version) {
    if (file_version == kAbsentValue || file_version < 300 || model_version < 300) return;
    if (ModelCompareVersion(static_cast<std::uint32_t>(file_version), model_version) != 1) return;
    result.convert_from = static_cast<std::uint32_t>(file_version);
    result.convert_to = model_version;
  };
  // These kinds carry the version alone, so reading one can ask for a conversion but never refuses
  // the file.
  if (flags & (kZstStamp | kZstFreeSize)) {
    if (reading && !(flags & kZstCopy)) due(ReadHeaderInt(source, u"ZstVersion"));
    if (writing) result.written = SettingsFileWriteHeader(source, text, context, true);
    return result;
  }
  if (flags & (kZstSourceFreeSize | kZstPackage)) return result;
  if (writing) {
    result.written = SettingsFileWriteHeader(source, text, context, false);
    return result;
  }
  // Tested after the writing branch, so a copy still gets a full header when written, but its
  // header is not judged when read.
  if (flags & kZstCopy) return result;
  const std::int32_t version = ReadHeaderInt(source, u"ZstVersion");
  const std::int32_t machine = ReadHeaderInt(source, u"ZstMachine");
  const std::int32_t language = ReadHeaderInt(source, u"ZstLanguage");
  // Model must match exactly, language in its low 16 bits, version only in its hundreds: with a
  // settings_file_version of 320, a file of 310 is accepted and one of 420 refused.
  const bool accepted = version != kAbsentValue && machine != kAbsentValue && language != kAbsentValue &&
                        machine == record.model_code &&
                        static_cast<std::uint16_t>(language) ==
                            static_cast<std::uint16_t>(ItemGetValue(context, item::zdmLanguageID, nullptr)) &&
                        ModelIsSameMajorVersion(static_cast<std::uint32_t>(version),
                                                static_cast<std::uint32_t>(record.settings_file_version));
  if (!accepted) {
    if (!(flags & (kZstQuiet | kZstQuality))) ShowRefusal(context, kMessageHeaderRefused, source.path);
    result.accepted = false;
    return result;
  }
  // Reached only by an accepted header, so a refused file never carries conversion steps.
  due(version);
  return result;
}

// Answers 1 when the file may be loaded as far as this item goes, 0 when it would change a locked
// value. An item whose lock is off passes without the file being read.
int SettingsFileCheckLockedItem(DriverContext* context, const char16_t* path, const char16_t* section, int id) {
  if (!IsGuarded(context, id)) return 1;
  // Item 152 follows the resolution lock only when the model's zdmDstResolutionW is a numeric
  // item with a value; a model without a usable definition of it fails the check.
  if (id == item::zdmDstResolutionBoth) {
    // A negative form fails the check, a form other than 1 passes without comparison, and 1 goes
    // on to compare the stored value.
    const int form = ModelGetResolutionForm(context);
    if (form < 0) return 0;
    if (form != 1) return 1;
  }
  const char16_t* name = ItemGetName(context, id);
  ModelItem* item = ItemFind(context, id);
  if (!name || !item) return 1;
  char16_t stored[kCheckedValueChars] = {};
  IniReadString(section, name, u"", stored, kCheckedValueChars, path);
  char16_t current[kCheckedValueChars] = {};
  // Only these two items are compared as text; for the others `current` stays empty and the number
  // is fetched at the end.
  if (id == item::zdmHFString || id == item::zdmHFFontName) ItemDescGetString(context, item, current, kCheckedValueChars);
  // An absent key and an empty one both arrive here as empty text. That fails a locked item,
  // except for zdmHFString, which passes when the current text is empty too or equals the "no
  // header" string of the resources.
  if (!stored[0]) {
    if (id != item::zdmHFString) return 0;
    if (!current[0]) return 1;
    char16_t none[kCheckedValueChars] = {};
    ResLoadString(context, kStringNoHeaderText, none, kCheckedValueChars);
    return std::u16string_view(current) == std::u16string_view(none) ? 1 : 0;
  }
  // Under this lock the stored value is held to a range, not to the current value: 1 to 4 pass, 0
  // and 5 fail.
  if (id == item::zdmNUPPOSTKind && ItemIsNupKindAllLocked(context)) {
    const std::int64_t value = ParseStoredNumber(stored);
    return value >= 1 && value <= 4 ? 1 : 0;
  }
  if (id == item::zdmHFString || id == item::zdmHFFontName)
    return std::u16string_view(stored) == std::u16string_view(current) ? 1 : 0;
  return ParseStoredNumber(stored) == ItemDescGetValue(context, item) ? 1 : 0;
}

// Stops at the first conflict, so at most one message appears per file. The flags argument is not
// used.
int SettingsFileCheckLocks(DriverContext* context, const char16_t* path, const char16_t* section, std::uint32_t) {
  for (int id : kLockedItems) {
    if (SettingsFileCheckLockedItem(context, path, section, id)) continue;
    ShowRefusal(context, kMessageLockedItem, path);
    return 0;
  }
  return 1;
}

}  // namespace zema
