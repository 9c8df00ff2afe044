// The extents of the chosen paper and output paper in 0.1 mm, custom sizes included: a standard
// paper's from the model's page table, a custom size's from the devmode or its custom-size slot.
#pragma once

#include <cstdint>

#include "model/model_lookup.h"

namespace zema {

struct DriverContext;

// The paper item's paper, turned for landscape.
bool ModelGetPaperExtent(DriverContext* context, PaperExtent* out);
// The output paper (item 46): the paper's own for "same as paper size".
bool ModelGetOutputPaperExtent(DriverContext* context, PaperExtent* out);
// A custom paper code as the paper (`as_paper`) or as the output paper.
bool ModelGetCustomPaperExtent(DriverContext* context, PaperExtent* out, std::int32_t code, bool as_paper);
// The size of a custom code's slot; the print size (448) has none of its own and gives 0 by 0.
bool UserListGetSlotExtent(DriverContext* context, PaperExtent* out, std::int32_t code);
// The custom sizes of the body print paper (item 700) and of the perfect-binding finished size
// (item 710); false when the item holds no custom paper.
bool ItemGetBodyPrintExtent(DriverContext* context, PaperExtent* out);
bool ItemGetBindFinishExtent(DriverContext* context, PaperExtent* out);

}  // namespace zema
