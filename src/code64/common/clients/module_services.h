// The direct services of the feature modules that the settings core calls. Until the modules
// exist their conditions answer 0.
#pragma once

namespace zema {

struct DriverContext;

int ColorEvalCondition(DriverContext* context, int condition);
int JobTypeEvalCondition(DriverContext* context, int condition);
// Items whose stored text is read with an asterisk default so that an empty value clears them.
bool ItemUsesSentinelDefault(int item);

}  // namespace zema
