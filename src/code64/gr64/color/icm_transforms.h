// Colour transforms of a device instance: the transform GDI asks for when an application matches
// colours, the per-object transforms of the driver's own colour matching, and the translation the
// record encoders run palettes, colours, patterns and pixel rows through.
#pragma once

#include <cstdint>

#include "winsim/icm.h"
#include "winsim/win32.h"

namespace zema::gr {

struct Pdev;

// What the colours are for: the transform of each kind (the per-object one in per-object mode,
// else the general one; any other kind takes GDI's transform in per-object mode).
enum IcmKind { kIcmImage = 1, kIcmText = 2, kIcmLine = 3 };

// Slots of the per-object transforms.
enum IcmSlot { kIcmSlotImage = 0, kIcmSlotText = 1, kIcmSlotLine = 2, kIcmSlotGeneral = 3 };

// The colours of `bits` translated in place (`output` null) or into `output`, in `format` both
// ways, with the transform of `kind`; rows DWORD-aligned. False when there is no transform or it
// failed: the colours are then as they were.
bool IcmTranslate(Pdev* pdev, void* bits, BMFORMAT format, DWORD pixels_per_row, DWORD rows, void* output, int kind);

// The driver matches colours of colour jobs itself: colours and patterns.
bool IcmMatchesColors(const Pdev* pdev);
// The same for pictures, unless the colour mode of their kind is "none".
bool IcmMatchesBitmaps(const Pdev* pdev);

// A record of up to three colours (0x00RRGGBB, written low byte first): unless they are final
// (flag 0x80), translated as BGR triplets with the text transform for text colours (flag 0x40),
// else the line transform, and marked final; false and unchanged otherwise.
struct ColorRecord;
bool IcmMatchColorRecord(Pdev* pdev, ColorRecord* record);

}  // namespace zema::gr
