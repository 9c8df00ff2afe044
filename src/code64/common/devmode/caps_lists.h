// The model-dependent lists of the device capabilities (input bins and their names, papers with
// their names and sizes, resolutions), the paper extents, the landscape angle and the colour
// answer. Every list walks one item's options in the model's order, leaves hidden options out and
// answers its count; a null output runs the same walk and only counts (the two-call protocol).
// A list writes exactly as many elements as it counts; -1 means the list cannot be given.
#pragma once

#include <cstdint>

#include "items/item_ids.h"

namespace zema {

struct DriverContext;

int DevmodeCapsBins(DriverContext* context, std::uint16_t* out);
int DevmodeCapsBinNames(DriverContext* context, char16_t* out, int slot_chars);
// The papers of a paper setting: the document's paper (a page list) unless another is named, such
// as the output paper the page is scaled to.
int DevmodeCapsPapers(DriverContext* context, std::uint16_t* out, int paper_item = item::dmPaperSize);
int DevmodeCapsPaperNames(DriverContext* context, char16_t* out, int slot_chars, int paper_item = item::dmPaperSize);
// {width, length} pairs in 0.1 mm.
int DevmodeCapsPaperSizes(DriverContext* context, std::int32_t* out);
// {x, y} pairs in dpi; in the settings-API library one resolution code per element. At least 1.
int DevmodeCapsResolutions(DriverContext* context, std::int32_t* out);
// The model's smallest (which 0) or largest (1) custom paper in 0.1 mm, inside the custom-size
// limits taken in 0.1 mm too, whatever unit the context's user sees: the one answer of the
// paper extents and the custom-size limits of every library.
void DevmodeCapsCustomLimit(DriverContext* context, int which, std::int32_t* width, std::int32_t* length);
// Capability 4 (DC_MINEXTENT) the minimum, any other the maximum custom extent: (length << 16) |
// width in 0.1 mm; `out` receives width then length. A side too long for 16 bits answers the
// largest 16-bit length rather than its cut low bits.
std::uint32_t DevmodeCapsExtent(DriverContext* context, std::uint16_t* out, int capability);

void ModelGetPaperLimits(DriverContext* context, std::int32_t* min_width, std::int32_t* min_length,
                         std::int32_t* max_width, std::int32_t* max_length);
std::int32_t ModelGetMinPaperWidth(DriverContext* context);
std::int32_t ModelGetMinPaperLength(DriverContext* context);
std::int32_t ModelGetMaxPaperWidth(DriverContext* context);
std::int32_t ModelGetMaxPaperLength(DriverContext* context);
std::int32_t ModelGetLandscapeAngle(DriverContext* context);
int DevmodeCapsHasDuplex(DriverContext* context);
// The colour lock byte (-1 when it cannot be read) and the printer's default devmode, which is
// read only within its own dmSize + dmDriverExtra.
int DevmodeCapsIsColorDevice(int lock_byte, const std::uint8_t* devmode);
int SysGetBit(std::uint32_t value, int bit);

}  // namespace zema
