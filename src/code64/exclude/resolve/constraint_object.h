// The object of the option-constraint API: one driver context of its own for a printer, the
// settings the caller's commands have set since the last reset, the command base as the last
// resolution normalised it, and the change text waiting to be fetched.
#pragma once

#include <cstdint>
#include <string_view>

#include "pjl/pjl_command_table.h"
#include "pjl/pjl_recorded.h"
#include "storage/settings_stamp.h"
#include "winsim/types.h"

namespace zema {

struct DriverContext;

struct ConstraintObject {
  DriverContext* context;
  HANDLE printer;
  uint32_t setting_count;    // kPjlRecordedCount once the arrays exist
  uint8_t* recorded_flags;   // index = setting id - 1
  int32_t* recorded_values;  // same index
  uint32_t base_length;      // bytes of the base with its NUL; 0 without a base
  char* base;
  uint32_t change_length;    // bytes of the change text with its NUL; 0 when none waits
  char* change;
  // The stored settings as they stood when the context was last opened cold; while they still
  // stand, starting over puts the context back as that open made it instead of opening again.
  SettingsStamp opened;
  // The printer's bidirectional flag as that open read it: it comes from what the stamp covers.
  bool opened_bidi;
  // The job-code library's file as that open found it in the printer's driver folder (empty when
  // none was found): the driver record it comes from is covered by the stamp too. The user code
  // itself is asked of the library at every start-over; its store is not the stored settings.
  char16_t job_code_library[MAX_PATH];

  PjlRecorded Recorded() const { return {recorded_flags, recorded_values}; }
};

// Opens the printer by name and the object's context with the installed options read now; null
// when the printer, the context or memory is not there (nothing is left behind).
ConstraintObject* ConstraintObjectCreate(const char16_t* printer_name);
// Releases the context, closes the printer and frees the object and all it owns. Null is fine.
void ConstraintObjectDestroy(ConstraintObject* object);

// A fresh context for the object's printer (the cached ones of the process are purged first);
// with `query`, installed options not yet known are read from the printer without a dialog.
// Without `query`, a context whose printer's stored settings are still those its last open read
// is put back as that open made it, which gives the same settings as opening it again.
// 0, or -1 when no context can be opened.
int ConstraintObjectOpenContext(ConstraintObject* object, bool query);
// Forgets every recorded setting, the base and the change text; with `reopen` the context is
// opened again (without the query), so work starts over from the printer's stored settings.
int ConstraintObjectReset(ConstraintObject* object, bool reopen);

void ConstraintObjectDropChange(ConstraintObject* object);
// Replaces both texts at once (an empty change text leaves none): -1 with both old texts kept
// when memory runs out for either copy.
int ConstraintObjectSetTexts(ConstraintObject* object, std::string_view base, std::string_view change);

}  // namespace zema
