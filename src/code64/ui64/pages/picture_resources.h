// The pictures of the UI resource libraries: which library holds a bitmap id (a fixed table of
// id ranges, first match winning; a range whose library is missing is passed over), the
// bitmaps and icons loaded from there, and the preview colours shifted by the six preview
// adjustments (brightness, contrast, saturation and the red, green and blue offsets, 50 each
// when neutral).
#pragma once

#include <cstddef>
#include <cstdint>

#include "controls/ui_records.h"

namespace zema::ui {

// The library a bitmap id names: 1 the common library, 2 the language library, 0 none. With
// `skip` > 0 the first `skip` matching ranges are passed over.
int ResBitmapLibraryKind(unsigned id, int skip = 0);

// LoadBitmapW of the id from the library its range names; null when none holds it.
HBITMAP ResLoadBitmap(DriverContext* context, unsigned id);
// The width and height of the id's bitmap, loaded to be measured and deleted again; 0 by 0 when
// there is none.
SIZE ResBitmapSize(DriverContext* context, unsigned id);
// The id's bitmap resource data (FindResourceW and LoadResource), for its header and palette;
// `size` (when given) gets its byte count, 0 when there is none.
HGLOBAL ResLoadBitmapResource(DriverContext* context, unsigned id, std::size_t* size = nullptr);
// The bytes of the id's bitmap resource (a packed DIB) and their count; null when none.
const std::uint8_t* ResBitmapBytes(DriverContext* context, unsigned id, std::size_t* size);
// The language library's icon at x, y of the DC (of the window's DC at 0, 0); nothing without
// a DC or library.
void ResDrawIcon(DriverContext* context, HDC dc, int x, int y, unsigned icon_id);
void ResDrawIconOnWindow(DriverContext* context, HWND window, unsigned icon_id);

// Brightness, contrast, saturation, red, green and blue offset; 50 is neutral for each.
struct PreviewAdjust {
  std::int32_t values[6] = {50, 50, 50, 50, 50, 50};
};
// The colour as the preview shows it with these adjustments; `grey` for a monochrome device.
COLORREF ResAdjustPreviewColor(const PreviewAdjust& adjust, COLORREF colour, bool grey);

// The transparent colour of the pictures: what shows the page behind them.
inline constexpr COLORREF kPictureKey = 0x3300CC;

}  // namespace zema::ui
