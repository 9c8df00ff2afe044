// The preset and quality lists a printer's section keeps, carried from the section of its former
// name to the section of its new one when the printer is renamed.
#pragma once

namespace zema {

// Appends to the lists of section `to` of `ini` every entry of the same lists of section `from`
// whose file the `to` list does not name yet (letter case ignored), in their order, with their
// names and comments, until a list is full. Entries already under `to` stay as they are, so
// carrying twice adds nothing. Held under the settings mutex. The number of entries appended.
int UserListCarryEntries(const char16_t* ini, const char16_t* from, const char16_t* to);

// The key of a printer's section of the shared settings INI that names the section of the
// printer's name before its last handled rename.
inline constexpr char16_t kRenamedFromKey[] = u"ZEMARenamedFrom";

// The key of a printer's section of a user's own settings INI that names the former name whose
// entries that user's lists took last: the carry below runs once per handled rename, so a preset
// the user deleted after it stays deleted. A user's lists copied anew from the shared ones lose it.
inline constexpr char16_t kCarriedFromKey[] = u"ZEMACarriedFrom";

// A user's own settings INI: the entries its sections of the printer's former names list (the
// names `section` of `shared_ini` was renamed from, latest first) carried into `section`, as
// above, unless the user's section says they were carried for the last rename already. The number
// of entries appended.
int UserListCarryFormerEntries(const char16_t* shared_ini, const char16_t* user_ini, const char16_t* section);

}  // namespace zema
