// The administrator's default settings of a printer. They live in the context's
// administrator-default copy of the working devmode and are stored twice: as the printer-data
// value "LockDefaultData" (the copy's image) and as the printer's default section of the settings
// INI (the printer name followed by ".DefaultSection", a settings-file section). Synchronising
// keeps both stores in step; the section wins when both exist.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// "LockDefaultData" to and from the administrator-default copy. A stored image is taken only
// when it is a whole working devmode of this model; the copy is left as it was otherwise. The
// image written carries no secret and no in-process pointer. 1 on success.
int PrnDataReadLockDefaultData(HANDLE printer, DriverContext* context);
int PrnDataWriteLockDefaultData(HANDLE printer, DriverContext* context);

enum class DefaultSection {
  kAbsent,   // no section, or its "zdmMachineID" is empty
  kRead,     // read into the working devmode
  kRefused,  // present, but its header or the administrator locks refused it: nothing was read
};
DefaultSection SettingsFileReadDefaultSection(DriverContext* context);
// 1 when the section and its printer options were written, in one step; 0 with the file as it was.
int SettingsFileWriteDefaultSection(DriverContext* context);
// Brings the two stores in step without changing the working devmode. 0 when the work copy
// cannot be had or a store could not be written.
int PrnDataSyncDefaultSettings(DriverContext* context);

// Checks every item of the id range against the model and repairs what it does not allow.
void ItemRecheckRange(DriverContext* context, int first_id, int last_id);

}  // namespace zema
