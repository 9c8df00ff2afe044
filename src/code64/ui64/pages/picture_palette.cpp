// The palette of the preview pictures (see picture_palette.h).
#include "pages/picture_palette.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zema::ui {
namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr COLORREF kProbe = 0xFF3333;

// 1 when the display turns the probe colour into another, 0 when it shows it; -1 when there is
// no display DC to ask (asked again next time).
int AskDisplay() {
  HDC display = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  if (!display) return -1;
  const COLORREF shown = GetNearestColor(display, kProbe);
  DeleteDC(display);
  if (shown == CLR_INVALID) return -1;
  return shown != kProbe ? 1 : 0;
}

}  // namespace

bool PicturePalette::Needed() {
  std::lock_guard guard(lock_);
  if (device_ < 0) device_ = AskDisplay();
  return device_ == 1;
}

HPALETTE PicturePalette::Use(HDC dc, int index, COLORREF colour) {
  if (!dc || !Needed() || index >= kEntries) return nullptr;
  std::lock_guard guard(lock_);
  if (index >= 0) {
    entries_[static_cast<std::size_t>(index)] = PALETTEENTRY{GetRValue(colour), GetGValue(colour), GetBValue(colour), 0};
    return nullptr;
  }
  std::vector<BYTE> bytes(offsetof(LOGPALETTE, palPalEntry) + sizeof(PALETTEENTRY) * kEntries);
  auto* logical = reinterpret_cast<LOGPALETTE*>(bytes.data());
  logical->palVersion = kPaletteVersion;
  logical->palNumEntries = kEntries;
  std::copy(entries_.begin(), entries_.end(), logical->palPalEntry);
  HPALETTE made = CreatePalette(logical);
  if (!made) return nullptr;
  HPALETTE before = SelectPalette(dc, made, FALSE);
  if (!before) {
    DeleteObject(made);
    return nullptr;
  }
  RealizePalette(dc);
  return before;
}

PicturePalette& ResProcessPalette() {
  static PicturePalette palette;
  return palette;
}

}  // namespace zema::ui
