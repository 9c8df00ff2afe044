// The palette of the preview pictures on a display of 256 colours or fewer. Such a display shows
// a picture's colours only through a palette realised in the DC it is drawn into, so the preview
// enters each colour it makes into one palette of 256 entries and realises it before drawing. A
// true-colour display needs none, and every call then does nothing. Whether the display needs
// it is found out once per process: a palette display turns a pale red into a colour of its own.
#pragma once

#include <array>
#include <mutex>

#include "winsim/palette.h"
#include "winsim/win32.h"

namespace zema::ui {

class PicturePalette {
 public:
  static constexpr int kEntries = 256;
  // `device`: 1 a display that needs the palette, 0 one that does not, -1 found out from the
  // display at first use.
  explicit PicturePalette(int device = -1) : device_(device) {}

  // Whether pictures need the palette on this display.
  bool Needed();
  // With `index` 0 to 255: enters the colour as that entry of the palette (null). With a
  // negative index: makes a palette of the 256 entries, selects it into `dc` and realises it,
  // and answers the palette `dc` had before: the caller selects that back and deletes the one
  // SelectPalette then gives it. Null on a display that needs no palette, without a DC, for an
  // index past the palette (nothing is stored) and when the palette cannot be made or selected.
  HPALETTE Use(HDC dc, int index, COLORREF colour);

 private:
  std::mutex lock_;
  int device_;
  std::array<PALETTEENTRY, kEntries> entries_{};
};

// The process's palette of the preview pictures.
PicturePalette& ResProcessPalette();
// Whether pictures need the palette on this machine's display.
inline bool ResPaletteNeeded() { return ResProcessPalette().Needed(); }
// PicturePalette::Use of the process's palette.
inline HPALETTE ResUsePalette(HDC dc, int index, COLORREF colour) { return ResProcessPalette().Use(dc, index, colour); }

}  // namespace zema::ui
