// The capability answers that read the items of an open context: the TrueType handling, collate,
// staple and the papers loaded in the trays.
#pragma once

#include <cstdint>

namespace zema {
struct DriverContext;
}

namespace zema::ui {

// DC_TRUETYPE: DCTT_BITMAP, with DCTT_SUBDEV when the model substitutes device fonts.
std::int32_t CapsTrueType(DriverContext* context);
// DC_COLLATE and DC_STAPLE: 1 when the sort or staple item offers a choice.
std::int32_t CapsCollate(DriverContext* context);
std::int32_t CapsStaple(DriverContext* context);
// The most trays DC_MEDIAREADY looks at, and so the most names it answers.
inline constexpr int kMediaReadyTrays = 32;
// DC_MEDIAREADY: the papers loaded in the trays, each once in the order of the trays, as names of
// 64 characters into `out` when given; answers their number (0 to 32).
std::int32_t CapsMediaReady(DriverContext* context, char16_t* out);

}  // namespace zema::ui
