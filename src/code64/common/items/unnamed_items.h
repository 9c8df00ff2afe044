// The items the catalogue leaves without a name that the code still reads or writes by id: one
// constant each, in the item namespace beside the catalogue's symbols, so no file keeps a number
// or a constant of its own for them. They stay out of the catalogue because a name there would
// make them stored under that name in settings files and printer data.
#pragma once

namespace zema::item {

// The job-binding mode (the model descriptions' ZPD_zdmQuillet): bit 0 keeps a context out of
// the context caches; a devmode stamp and the common-settings import set it to 0.
inline constexpr int kJobBindingMode = 727;
// The caller kind (the model descriptions' ZPD_zdmCallSrc).
inline constexpr int kCallSource = 729;
// The operating-system kind (the model descriptions' ZPD_zdmOSKind; values ZDMOSKIND_95 0,
// ZDMOSKIND_NT40 1, ZDMOSKIND_2000 2, ZDMOSKIND_98 3), kept in the settings file's header.
inline constexpr int kOsKind = 730;
// Set when the caller has no permission to change the printer (ZPD_zdmNoPermission).
inline constexpr int kNoPermission = 734;
// The present UI mode (ZPD_zdmPresentUIMode).
inline constexpr int kPresentUiMode = 735;
// The devmode's fixed-user-code byte, set when an install INI fixes the user code.
inline constexpr int kUserCodeFix = 738;

// The setting whose value strings stand in for the punch setting's where that has none.
inline constexpr int kPunchAlternative = 746;

}  // namespace zema::item
