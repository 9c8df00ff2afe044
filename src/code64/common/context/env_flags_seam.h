// The step of making model defaults that sets the flag bytes describing a context's environment.
// The devmode room owns it; until its pipeline lands this seam sets only the bytes that the
// settings API reads (terminal server, administrator rights).
#pragma once

namespace zema {

struct DriverContext;

void ContextInitEnvFlags(DriverContext* context);

}  // namespace zema
