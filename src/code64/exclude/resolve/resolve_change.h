// The resolution: the settings core resolves the model's exclusion rules on the object's
// context, and the outcome becomes the state text, the change text and the new command base.
#pragma once

namespace zema {

struct ConstraintObject;

// Resolves with `update` (the caller's update text, or null for a command base): 0 nothing
// changed, 1 a change text is stored, -1 out of memory (the base then stays as it was).
int ExcCmdBuildChange(ConstraintObject* object, const char* update);

}  // namespace zema
