// The resolution: the settings core resolves the model's exclusion rules on the object's
// context, and the outcome becomes the state text, the change text and the new command base.
#pragma once

namespace zema {

struct ConstraintObject;

// Resolves against `base` (the command base to compare with, or null) with `update` (the one
// canonical line of an update, or null for a command base): 0 nothing changed, 1 a change text is
// stored, -1 out of memory. The new base and the change text are stored together or not at all,
// so a failure leaves both as they were.
int ExcCmdBuildChange(ConstraintObject* object, const char* base, const char* update);

}  // namespace zema
