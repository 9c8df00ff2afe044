// The locks in the preset and quality-set files. Each file keeps, per locked setting, the user's
// value under the Lock key the first time a lock reaches it; a later pass only rewrites the
// setting, so locking twice keeps the user's value, and lifting the lock puts it back.
#include "features/admin_lock/lock_files.h"

#include <string>

#include "context/context_open.h"
#include "devmode/public_fields.h"
#include "features/admin_lock/lock_categories.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "system/services.h"
#include "tables/fixed_tables.h"

namespace zema {
namespace {

constexpr int kValueChars = 261;
constexpr int kLockKeyChars = 80;
// Connections of this build follow their own rules for the N-up and duplex kinds.
constexpr int kConnectionRulesFeature = 32;

// A key read with the difference between missing and empty kept.
struct IniEntry {
  std::u16string value;
  bool present = false;
};

IniEntry ReadLockEntry(const char16_t* file, const char16_t* section, const char16_t* key) {
  constexpr char16_t kMissing[] = u"\x1";
  char16_t value[kValueChars] = {};
  IniReadString(section, key, kMissing, value, kValueChars, file);
  if (value[0] == kMissing[0] && value[1] == 0) return {};
  return {value, true};
}

void WriteLockEntry(const char16_t* file, const char16_t* section, const char16_t* key, const std::u16string& value) {
  IniWriteString(section, key, value.c_str(), file);
}

// Deletes every line of `key` in the section. A file may hold a key twice (the user's or a
// package's file is outside input): deleting only the first would leave the next one standing, so
// a lifted lock would leave a kept value that the next lock takes as the user's.
void Delete(const char16_t* file, const char16_t* section, const char16_t* key) {
  while (ReadLockEntry(file, section, key).present)
    if (!IniWriteString(section, key, nullptr, file)) return;
}

std::u16string Decimal(ItemValue value) {
  const std::string digits = std::to_string(static_cast<long long>(value));
  return std::u16string(digits.begin(), digits.end());
}

long long ToNumber(const std::u16string& text) {
  long long value = 0;
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && text[i] == u'-') negative = true, ++i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000000LL; ++i) value = value * 10 + (text[i] - u'0');
  return negative ? -value : value;
}

// The file of preset `n` or quality set `n`, from the printer's section of the settings INI;
// empty when the list has none or the file is not there (a lock never makes a file of its own).
std::u16string ListFile(DriverContext* context, const char16_t* key) {
  std::u16string file = ReadLockEntry(PathGetSettingsIni(context), ContextGetPrinterSection(context), key).value;
  const DWORD attributes = file.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(file.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) file.clear();
  return file;
}

std::u16string PresetFile(DriverContext* context, int n) {
  char16_t key[32] = {};
  PresetFormatKey(key, n, 0);
  return ListFile(context, key);
}

std::u16string QualityFile(DriverContext* context, int n) {
  char16_t key[32] = {};
  UserListFormatQualityKey(key, n);
  return ListFile(context, key);
}

struct Keys {
  char16_t name[kLockKeyChars] = {};
  char16_t lock[kLockKeyChars] = {};
};
bool MakeKeys(DriverContext* context, int item, Keys& keys) {
  const char16_t* name = ItemGetName(context, item);
  if (!name || !*name || lstrlenW(name) >= kLockKeyChars) return false;
  lstrcpynW(keys.name, name, kLockKeyChars);
  return LockFormatKey(context, item, keys.lock, kLockKeyChars);
}

// The connection rules of the N-up kind and duplex kind. Answers what the preset gets: the
// locked value to compare and write (true), or nothing more (false, the rule wrote or skipped).
bool ConnectionRule(DriverContext* context, int item, const char16_t* file, const char16_t* section,
                    const Keys& keys, const std::u16string& kept_text, ItemValue& locked) {
  const long long kept = ToNumber(kept_text);
  switch (item) {
    case item::zdmNUPPOSTKind:
      if (!ItemGetValue(context, item::zdmLock000InfoBitNupKindAll, nullptr)) return true;
      if (kept >= 9 && kept <= 11) {
        locked = 1;
        return true;
      }
      WriteLockEntry(file, section, keys.name, kept_text);
      return false;
    case item::zdmNUPType:
      return false;
    case item::zdmDuplexType:
      if (kept < 17 || kept > 22) return false;
      if (ItemGetValue(context, item::zdmLock000InfoBitNupKind, nullptr)) {
        locked = 3;
        return true;
      }
      WriteLockEntry(file, section, keys.name, kept_text);
      return false;
    default:
      return true;
  }
}

}  // namespace

bool LockFormatKey(DriverContext* context, int item, char16_t* out, int capacity) {
  if (!out || capacity <= 0) return false;
  out[0] = 0;
  const char16_t* name = ItemGetName(context, item);
  if (!name || !*name || lstrlenW(name) + 5 > capacity) return false;
  lstrcpynW(out, name, capacity);
  lstrcatW(out, u"Lock");
  return true;
}

void LockWriteItemInPresets(DriverContext* context, int item, bool on) {
  Keys keys;
  if (!context || !MakeKeys(context, item, keys)) return;
  const char16_t* section = ContextGetPrinterName(context);
  const bool connection_rules = SysIsConnection(context) && SysIsBuildFeatureOn(kConnectionRulesFeature);
  const int count = PresetGetCount(context);
  for (int n = 0; n < count; ++n) {
    const std::u16string file = PresetFile(context, n);
    if (file.empty()) continue;
    const IniEntry lock = ReadLockEntry(file.c_str(), section, keys.lock);
    if (!on) {
      if (lock.present && !lock.value.empty()) {
        WriteLockEntry(file.c_str(), section, keys.name, lock.value);
        Delete(file.c_str(), section, keys.lock);
      }
      continue;
    }
    const IniEntry own = ReadLockEntry(file.c_str(), section, keys.name);
    if (!own.present) continue;  // a preset without the setting stays without it
    std::u16string kept = lock.value;
    if (lock.value.empty()) {
      WriteLockEntry(file.c_str(), section, keys.lock, own.value);
      kept = own.value;
    }
    ItemValue locked = ItemGetValue(context, item, nullptr);
    if (connection_rules && !ConnectionRule(context, item, file.c_str(), section, keys, kept, locked)) continue;
    const std::u16string text = Decimal(locked);
    if (own.value != text) WriteLockEntry(file.c_str(), section, keys.name, text);
  }
}

void LockWriteTextInPresets(DriverContext* context, int item, bool on, bool keep_on_unlock) {
  Keys keys;
  ModelItem* found = ItemFind(context, item);
  if (!context || !found || !MakeKeys(context, item, keys)) return;
  const char16_t* section = ContextGetPrinterName(context);
  char16_t current[kValueChars] = {};
  ItemDescGetString(context, found, current, kValueChars);
  const int count = PresetGetCount(context);
  for (int n = 0; n < count; ++n) {
    const std::u16string file = PresetFile(context, n);
    if (file.empty()) continue;
    const IniEntry lock = ReadLockEntry(file.c_str(), section, keys.lock);
    const bool has_lock = lock.present && !lock.value.empty();
    if (on) {
      if (!has_lock) WriteLockEntry(file.c_str(), section, keys.lock, ReadLockEntry(file.c_str(), section, keys.name).value);
      WriteLockEntry(file.c_str(), section, keys.name, current);
    } else if (has_lock) {
      if (!keep_on_unlock) WriteLockEntry(file.c_str(), section, keys.name, lock.value);
      Delete(file.c_str(), section, keys.lock);
    }
  }
}

int LockApplyToPresets(DriverContext* context) {
  if (!context) return 1;
  for (const LockCategory& category : LockPresetCategories()) {
    const bool on = LockIsOn(context, category);
    for (const LockTarget& target : category.targets) {
      if (target.text) LockWriteTextInPresets(context, target.item, on, target.keep_on_unlock);
      else LockWriteItemInPresets(context, target.item, on);
    }
  }
  return 1;
}

int LockWriteItemInFiles(DriverContext* context, int item, bool on) {
  Keys keys, width, height;
  if (!context || !MakeKeys(context, item, keys) || !MakeKeys(context, item::zdmDstResolutionW, width) ||
      !MakeKeys(context, item::zdmDstResolutionH, height))
    return 1;
  const bool both = item == item::zdmDstResolutionBoth;
  const char16_t* section = ContextGetPrinterName(context);
  const ItemValue current_value = ItemGetValue(context, item, nullptr);
  const std::u16string current = Decimal(current_value);
  const ResolutionRow* row = both ? DevmodeFindResolution(static_cast<std::int32_t>(current_value)) : nullptr;
  const int count = UserListGetQualityCount(context);
  for (int n = 0; n < count; ++n) {
    const std::u16string path = QualityFile(context, n);
    if (path.empty()) continue;
    const char16_t* file = path.c_str();
    const IniEntry own = ReadLockEntry(file, section, keys.name);
    if (both && !own.present) return 0;
    const IniEntry lock = ReadLockEntry(file, section, keys.lock);
    const bool has_lock = lock.present && !lock.value.empty();
    if (on && has_lock) {
      if (own.present && own.value != current) {
        WriteLockEntry(file, section, keys.name, current);
        if (row) {
          WriteLockEntry(file, section, width.name, Decimal(row->x_dpi));
          WriteLockEntry(file, section, height.name, Decimal(row->y_dpi));
        }
      }
    } else if (on && own.present) {
      WriteLockEntry(file, section, keys.lock, own.value);
      if (own.value != current) {
        WriteLockEntry(file, section, keys.name, current);
        const std::pair<const Keys*, int> dimensions[] = {{&width, row ? row->x_dpi : 0}, {&height, row ? row->y_dpi : 0}};
        for (const auto& [dimension, dpi] : dimensions) {
          const IniEntry old = ReadLockEntry(file, section, dimension->name);
          if (!both || !row || !old.present) continue;
          WriteLockEntry(file, section, dimension->lock, old.value);
          WriteLockEntry(file, section, dimension->name, Decimal(dpi));
        }
      }
    } else if (!on && has_lock) {
      if (lock.value != current) WriteLockEntry(file, section, keys.name, lock.value);
      // The width and height locked with the combined resolution go back with it, and their
      // Lock keys go whatever the combined value is now.
      for (const Keys* dimension : {&width, &height}) {
        const IniEntry kept = ReadLockEntry(file, section, dimension->lock);
        if (!both || !kept.present) continue;
        if (lock.value != current) WriteLockEntry(file, section, dimension->name, kept.value);
        Delete(file, section, dimension->lock);
      }
      Delete(file, section, keys.lock);
    }
  }
  return 1;
}

int LockApplyToQualitySets(DriverContext* context) {
  if (!context) return 1;
  const bool on = ItemGetValue(context, item::zdmLock000InfoBitResolution, nullptr) != 0;
  if (!LockWriteItemInFiles(context, item::zdmDstResolutionBoth, on)) {
    LockWriteItemInFiles(context, item::zdmDstResolutionW, on);
    LockWriteItemInFiles(context, item::zdmDstResolutionH, on);
  }
  return 1;
}

}  // namespace zema
