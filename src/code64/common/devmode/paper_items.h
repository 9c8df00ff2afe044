// The page geometry items: source and output paper in dots at the current resolution with their
// printable areas and offsets (items 40 to 52), the output extent in 0.1 mm (598, 599), the
// long-paper state (85) and the extent items of the finishing sizes (1252 to 1262); recomputed
// from the paper codes, the custom-size slots and the model's page records.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

inline constexpr std::int32_t kLongPaperLimit = 154771;  // 1/1200 inch, about 3276 mm

// Items 40 to 45 and dmPaperLength/dmPaperWidth of `devmode` from a source paper code; the Swap
// form exchanges a custom size's width and length in landscape.
void DevmodeSetPaperItems(std::int32_t code, int paper_item, DriverContext* context, std::uint8_t* devmode);
void DevmodeSetPaperItemsSwap(std::int32_t code, int paper_item, DriverContext* context, std::uint8_t* devmode);
// Items 40 to 45 from the devmode's own dmPaperLength and dmPaperWidth.
void DevmodeSetCustomPaperItems(std::uint8_t* devmode, DriverContext* context);
// Items 598, 599 and 47 to 52 from an output paper code, then the extent items.
void DevmodeSetOutputPaperItems(std::int32_t code, int paper_item, DriverContext* context, std::uint8_t* devmode);
void DevmodeSetOutputPaperItemsSwap(std::int32_t code, int paper_item, DriverContext* context, std::uint8_t* devmode);
// The Swap forms for the context's working devmode and its paper (output paper) item.
void DevmodeSetPaperItemsSwap(DriverContext* context, std::int32_t paper);
void DevmodeSetOutputPaperItemsSwap(DriverContext* context, std::int32_t paper);
void DevmodeSetExtentItems(DriverContext* context);
// The source and output page of the context's working devmode (items 40 to 52) for its paper, its
// output paper and the resolution; `custom_paper`: the source page from the devmode's own custom
// length and width. Nothing without a working devmode.
void DevmodeSetPageItems(DriverContext* context, bool custom_paper);
// The input tray of a custom size: mode 0 answers it, mode 1 puts it into dmDefaultSource and
// answers 1; other modes and other codes answer 0.
std::int32_t DevmodeCustomSizeTray(DriverContext* context, std::int32_t code, int mode);

// A length in 1/1200 inch at `resolution` dots per inch; 0 at resolution 0.
std::uint32_t DevmodeStoredToDots(std::uint32_t value, std::uint32_t resolution);

}  // namespace zema
