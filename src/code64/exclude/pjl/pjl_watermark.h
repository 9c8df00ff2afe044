// The PJL lines of one watermark entry, as the watermark list of the option-constraint API
// hands them out.
#pragma once

#include "pjl/pjl_text_buffer.h"

namespace zema {

struct DriverContext;

// Watermark kinds of the list.
inline constexpr int kPjlTextWatermarks = 0, kPjlImageWatermarks = 1;

// Appends the lines of the entry currently selected into the context for `kind`, followed by a
// counted NUL when the entry added any text. -1 when memory runs out.
int PjlWriteWatermark(PjlTextBuffer& buffer, DriverContext* context, int kind);

}  // namespace zema
