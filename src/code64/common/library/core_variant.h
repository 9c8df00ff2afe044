// Which library this copy of the settings core is linked into. The three libraries build the
// core the same way; where their behaviour differs, the core asks this once-set value.
#pragma once

namespace zema {

enum class CoreVariant { Ui, Gr, Exc };

// Set by each library first thing at process attach; tests set it in their fixture.
void SetCoreVariant(CoreVariant variant);
CoreVariant GetCoreVariant();

}  // namespace zema
