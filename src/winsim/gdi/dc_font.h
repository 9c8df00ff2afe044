// The font of a device context, realised for its device, and the text metrics of a realised
// font, shared by the text calls and the font queries.
#pragma once

#include <memory>

#include "gdi/dc.h"
#include "gdi/font_object.h"

namespace winsim::gdi {

// The DC's selected font for its device; null when the machine has no fonts.
std::shared_ptr<FontObject> DcFont(DeviceContext& dc);
void FillTextMetrics(FontObject& font, LONG dpi, TEXTMETRICW* out);

}  // namespace winsim::gdi
