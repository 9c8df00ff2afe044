// The services of the property-sheet framework that the settings core calls. Without the pages
// the built-in hook handles nothing and no bitmap is loaded.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Asked first for every control message; it always answers 0 and so lets the feature modules
// see it. In the user-interface library it runs the pages' built-in handler (the fixed texts a
// page shows when it opens); elsewhere it does nothing.
INT_PTR PageBuiltinHook(DriverContext* context, int page, int control, UINT message);
using PageBuiltinHandler = void (*)(DriverContext* context, int page, int control, UINT message);
void PageInstallBuiltinHook(PageBuiltinHandler hook);
// The built-in function of a control or of a rule action on the built-in function item: codes 1,
// 3 and 4 are the item fix-ups after a change (paper sizes and zoom, custom-size slots), code 2
// raises change category 0x10000000, every other code goes to the feature modules. The pages and
// the rule evaluator share this one table of codes.
void ControlRunAction(DriverContext* context, int code);

// Deletes the two brushes the property sheets keep in the work record (made when the pages are
// bound). Without the sheets none was created.
void PageDeleteBrushes(DriverContext* context);

}  // namespace zema
