// The administrator locks carried into the user's own files: every user preset and every user
// quality set keeps the administrator's value of each locked setting, and the value it had
// before under the setting's key followed by "Lock", from which lifting the lock restores it.
#pragma once

namespace zema {

struct DriverContext;

// The Lock key of a setting: its key name followed by "Lock"; false when the item has no name
// or the key would not fit `capacity` characters.
bool LockFormatKey(DriverContext* context, int item, char16_t* out, int capacity);

// Every locked category's settings written into every preset file, and every lifted one's given
// back (event 59). Answers 1.
int LockApplyToPresets(DriverContext* context);
// The resolution lock in every quality-set file (event 60). Answers 1.
int LockApplyToQualitySets(DriverContext* context);

// One numeric setting or one text setting in every preset file.
void LockWriteItemInPresets(DriverContext* context, int item, bool on);
void LockWriteTextInPresets(DriverContext* context, int item, bool on, bool keep_on_unlock);
// One resolution setting in every quality-set file: 0 when a file has no key for the combined
// resolution (the caller then locks width and height instead), else 1.
int LockWriteItemInFiles(DriverContext* context, int item, bool on);

}  // namespace zema
