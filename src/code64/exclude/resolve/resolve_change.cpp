#include "resolve/resolve_change.h"

#include "model/rule_eval.h"
#include "pjl/pjl_apply.h"
#include "pjl/pjl_texts.h"
#include "resolve/constraint_object.h"

namespace zema {

int ExcCmdBuildChange(ConstraintObject* object, const char* base, const char* update) {
  if (object == nullptr || object->context == nullptr) return -1;
  PjlRecorded recorded = object->Recorded();
  // The rules of every item run here: this is where the model's exclusions take effect.
  ItemRefreshDerived(object->context);
  ExcCmdSnapshot(object->context, recorded);
  PjlTextBuffer state, diff, merged;
  if (state.Start() != 0 || PjlWriteState(state, object->context, recorded) != 0) return -1;
  // Each text is read once for both the change text and the merged base.
  const PjlTextLines base_lines(base), state_lines(state.bytes), update_lines(update);
  if (diff.Start() != 0 || PjlWriteDiff(diff, base_lines, state_lines, update_lines) != 0) return -1;
  if (merged.Start() != 0 || PjlMergeBase(merged, base_lines, state_lines, update_lines) != 0) return -1;
  if (ConstraintObjectSetTexts(object, merged.View(), diff.View()) != 0) return -1;
  return diff.length > 0 ? 1 : 0;
}

}  // namespace zema
