// The direct services of the feature modules that the settings core calls. Until the modules
// exist they do the least the core relies on.
#pragma once

namespace zema {

struct DriverContext;

int JobTypeEvalCondition(DriverContext* context, int condition);
// Items whose stored text is read with an asterisk default so that an empty value clears them.
bool ItemUsesSentinelDefault(int item);

// The administrator-lock module's answer to action 312: the current values of the locked
// settings go into the lock-info items; answers 1, which stops the broadcast.
int LockCaptureValues(DriverContext* context);

}  // namespace zema
