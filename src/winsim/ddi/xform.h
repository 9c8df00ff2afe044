// Transform objects: the world-to-device transform of a drawing call or of a font.
#pragma once

#include <memory>

#include "ddi/engine.h"
#include "ddi/object_table.h"

namespace winsim::ddi {

inline constexpr ULONG kXformTag = 0x4D524F46;  // 'FORM'

struct XformObject {
  XFORMOBJ xo{};
  LiveMark live{this, kXformTag};
  XFORML m{1, 0, 0, 1, 0, 0};
};

}  // namespace winsim::ddi
