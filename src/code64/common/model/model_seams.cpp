/*
 * Answers three calls with constants, whatever the arguments: no focus change, paper valid, no
 * values written.
 */
#include "model/model_seams.h"

namespace zema {

void RuleSeamFocusControl(DriverContext*, int, int) {}
int ModelSeamCheckOutputPaper(DriverContext*, std::int32_t) { return 1; }
int ItemSeamGetSelectableValues(DriverContext*, int, std::int32_t*, int) { return 0; }

}  // namespace zema
