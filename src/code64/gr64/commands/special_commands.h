// The special commands of the command-text builder.
#pragma once

#include "commands/command_sink.h"
#include "items/item_access.h"
#include "model/model_image.h"

namespace zema {

struct DriverContext;

// The special commands of the command templates: settings whose text is not their value alone
// (date and time, margins in device dots, names and paths of the installation, chapters, the
// page-number form, colour-matching files). Runs the special command `item`'s descriptor carries and answers
// non-zero when the item was handled, 0 when its number is no special command; the builder then
// produces the item from its value.
int CmdSpecialDispatch(DriverContext* context, const ModelItem* item, ItemValue value, ImageRecord node,
                       CmdTextSink& sink);

}  // namespace zema
