#include "model/model_seams.h"

namespace zema {

void RuleSeamFocusControl(DriverContext*, int, int) {}
int ModelSeamCheckOutputPaper(DriverContext*, std::int32_t) { return 1; }

}  // namespace zema
