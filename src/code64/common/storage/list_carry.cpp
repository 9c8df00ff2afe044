/*
 * Copies the entries of numbered lists from one INI section to the end of the same lists in
 * another, leaving the source section as it was. UserListCarryEntries does this for one pair of
 * sections, running Carry on each row of kCarriedLists. UserListCarryFormerEntries follows a chain
 * of former section names in the shared INI and carries from each of them within the user INI,
 * then leaves a marker there so that the same chain is not walked again.
 */
#include "storage/list_carry.h"

#include <vector>

#include "features/presets/preset_list.h"
#include "storage/ini_access.h"
#include "storage/preset_entries.h"
#include "storage/user_lists.h"
#include "system/services.h"

namespace zema {
namespace {

struct CarriedList {
  const char16_t* count_key;
  const char16_t* entry_prefix;
  const char16_t* suffixes[3];  // the file first; a list without comments has two parts
  int parts;
};

constexpr CarriedList kCarriedLists[] = {{u"Count", u"PresetList", {u"", u"Name", u"Comment"}, 3},
                                         {u"QualityCount", u"QualityList", {u"", u"Name", nullptr}, 2}};

// wsprintfW takes no buffer size, so this must hold the longest key: 10 characters of prefix, up
// to 10 digits, 7 of suffix and the NUL make 28.
constexpr int kCarryKeyChars = 48;
// Renames followed back before a user last opened the printer; a loop of names ends sooner.
constexpr int kFormerNames = 8;

void CarriedEntryKey(char16_t* key, const CarriedList& list, int row, int part) {
  wsprintfW(key, u"%s%d%s", list.entry_prefix, row, list.suffixes[part]);
}

// One part of an entry; false when it is longer than a list value holds (it would arrive cut).
bool ReadPart(const char16_t* ini, const char16_t* section, const CarriedList& list, int row, int part,
              std::vector<char16_t>& out) {
  char16_t key[kCarryKeyChars] = {};
  CarriedEntryKey(key, list, row, part);
  out.assign(kPresetValueChars, u'\0');
  return IniReadString(section, key, u"", out.data(), kPresetValueChars, ini) + 1 < kPresetValueChars;
}

// Compares the file part alone, ignoring case, so an entry with another name or comment still
// counts as listed.
bool Names(const char16_t* ini, const char16_t* section, const CarriedList& list, int count, const char16_t* file) {
  std::vector<char16_t> listed;
  for (int row = 0; row < count; ++row)
    if (ReadPart(ini, section, list, row, 0, listed) && lstrcmpiW(listed.data(), file) == 0) return true;
  return false;
}

// `row` walks the source while `count` is the next free row of the target. With 2 entries in the
// target and 3 in the source, the first already listed, source rows 1 and 2 become target rows 2
// and 3 and the count ends at 4.
int Carry(const char16_t* ini, const char16_t* from, const char16_t* to, const CarriedList& list) {
  const int source = UserListReadCount(ini, from, list.count_key, kListEntries);
  int count = UserListReadCount(ini, to, list.count_key, kListEntries);
  int carried = 0;
  std::vector<char16_t> parts[3];
  for (int row = 0; row < source && count < kListEntries; ++row) {
    bool whole = true;
    for (int part = 0; part < list.parts; ++part) whole = whole && ReadPart(ini, from, list, row, part, parts[part]);
    // `count` includes the rows added by this run, so a file listed twice in the source is carried
    // once.
    if (!whole || !parts[0][0] || Names(ini, to, list, count, parts[0].data())) continue;
    // The entry's keys first, its count last: an entry cut short is never counted.
    bool written = true;
    for (int part = 0; part < list.parts; ++part) {
      char16_t key[kCarryKeyChars] = {};
      CarriedEntryKey(key, list, count, part);
      written = written && IniWriteString(to, key, parts[part].data(), ini);
    }
    char16_t text[16] = {};
    wsprintfW(text, u"%d", count + 1);
    if (!written || !IniWriteString(to, list.count_key, text, ini)) break;
    ++count;
    ++carried;
  }
  return carried;
}

}  // namespace

int UserListCarryEntries(const char16_t* ini, const char16_t* from, const char16_t* to) {
  if (!ini || !ini[0] || !from || !from[0] || !to || !to[0] || lstrcmpiW(from, to) == 0) return 0;
  SettingsLock lock(nullptr);
  int carried = 0;
  for (const CarriedList& list : kCarriedLists) carried += Carry(ini, from, to, list);
  return carried;
}

int UserListCarryFormerEntries(const char16_t* shared_ini, const char16_t* user_ini, const char16_t* section) {
  if (!shared_ini || !shared_ini[0] || !user_ini || !user_ini[0] || !section || !section[0]) return 0;
  if (lstrcmpiW(shared_ini, user_ini) == 0) return 0;
  // Still held when UserListCarryEntries takes its own, so the two nest.
  SettingsLock lock(nullptr);
  char16_t names[kFormerNames + 1][kIniSectionChars] = {};
  lstrcpynW(names[0], section, kIniSectionChars);
  IniReadString(section, kRenamedFromKey, u"", names[1], kIniSectionChars, shared_ini);
  if (!names[1][0]) return 0;
  char16_t carried_from[kIniSectionChars] = {};
  IniReadString(section, kCarriedFromKey, u"", carried_from, kIniSectionChars, user_ini);
  if (lstrcmpiW(carried_from, names[1]) == 0) return 0;
  int carried = 0;
  for (int hop = 1; hop <= kFormerNames; ++hop) {
    if (hop > 1) IniReadString(names[hop - 1], kRenamedFromKey, u"", names[hop], kIniSectionChars, shared_ini);
    if (!names[hop][0]) break;
    bool seen = false;
    // names[0] is the current section, so a chain that returns to it ends here too: A from B from
    // A stops at hop 2.
    for (int i = 0; i < hop && !seen; ++i) seen = lstrcmpiW(names[i], names[hop]) == 0;
    if (seen) break;
    carried += UserListCarryEntries(user_ini, names[hop], section);
  }
  // Written after the hops: a run that ends earlier starts over next time, and Names skips what it
  // had already copied.
  IniWriteString(section, kCarriedFromKey, names[1], user_ini);
  return carried;
}

}  // namespace zema
