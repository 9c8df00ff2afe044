// Bitmaps and icons of the UI resource libraries, and the preview colours (see
// picture_resources.h).
#include "pages/picture_resources.h"

#include <algorithm>

#include "context/driver_context.h"
#include "texts/strings.h"
#include "winsim/win32.h"

namespace zema::ui {
namespace {

// `common` picks the library: true stands for the common module, false for the language module.
struct IdRange {
  unsigned first;
  unsigned last;
  bool common;
};

// First matching row wins; ids are inclusive.
constexpr IdRange kRanges[] = {
    {8213, 10000, true}, {6001, 6228, false}, {6239, 6400, false}, {7955, 7972, false},
    {7983, 7999, false}, {8101, 8169, false}, {8184, 8212, false}, {6229, 6238, true},
    {6401, 7954, true},  {7973, 7982, true},  {8000, 8100, true},  {8170, 8183, true},
};

constexpr int kCommonModule = 1, kLanguageModule = 2;

HMODULE LibraryOf(DriverContext* context, int kind) {
  return kind == kCommonModule ? ResGetCommonModule(context) : kind == kLanguageModule ? ResGetLanguageModule(context) : nullptr;
}

// The library of the first matching range that can be loaded.
HMODULE BitmapLibrary(DriverContext* context, unsigned id) {
  // Each turn passes over one more matching range, so a library that is not loaded lets a later
  // range answer; kind 0 ends the loop. No two ranges in the table overlap now, so an id whose
  // library is missing gets null on the second turn.
  for (int skip = 0;; ++skip) {
    const int kind = ResBitmapLibraryKind(id, skip);
    if (kind == 0) return nullptr;
    if (HMODULE library = LibraryOf(context, kind)) return library;
  }
}

int Channel(std::int32_t value) { return std::clamp(value, 0, 255); }

// The brightness step, applied to a level or to a colour difference.
std::int32_t Lift(std::int32_t x, std::int32_t k) { return x <= 128 ? x * (k + 128) / 128 : ((128 - k) * x + 255 * k) / 128; }

}  // namespace

// The local copy of `skip` counts down on matching ranges only: id 8212 gives 2 with skip 0, and 0
// with skip 1.
int ResBitmapLibraryKind(unsigned id, int skip) {
  for (const IdRange& range : kRanges) {
    if (id < range.first || id > range.last) continue;
    if (skip-- > 0) continue;
    return range.common ? kCommonModule : kLanguageModule;
  }
  return 0;
}

HBITMAP ResLoadBitmap(DriverContext* context, unsigned id) {
  HMODULE library = BitmapLibrary(context, id);
  return library ? LoadBitmapW(library, MAKEINTRESOURCEW(id)) : nullptr;
}

SIZE ResBitmapSize(DriverContext* context, unsigned id) {
  HBITMAP bitmap = ResLoadBitmap(context, id);
  BITMAP measured{};
  // GetObjectW answers the number of bytes it filled in, so anything but the full structure counts
  // as unknown.
  const bool known = bitmap && GetObjectW(bitmap, sizeof measured, &measured) == sizeof measured;
  if (bitmap) DeleteObject(bitmap);
  return known ? SIZE{measured.bmWidth, measured.bmHeight} : SIZE{};
}

HGLOBAL ResLoadBitmapResource(DriverContext* context, unsigned id, std::size_t* size) {
  if (size) *size = 0;
  HMODULE library = BitmapLibrary(context, id);
  HRSRC found = library ? FindResourceW(library, MAKEINTRESOURCEW(id), RT_BITMAP) : nullptr;
  HGLOBAL data = found ? LoadResource(library, found) : nullptr;
  if (data && size) *size = SizeofResource(library, found);
  return data;
}

const std::uint8_t* ResBitmapBytes(DriverContext* context, unsigned id, std::size_t* size) {
  HGLOBAL data = ResLoadBitmapResource(context, id, size);
  const auto* bytes = data ? static_cast<const std::uint8_t*>(LockResource(data)) : nullptr;
  // `size` must not be null here, unlike in ResLoadBitmapResource. It is set back to 0 so that a
  // failed lock never leaves a count without bytes. The bytes belong to the loaded module: nobody
  // frees them, and they last only as long as it stays loaded.
  if (!bytes) *size = 0;
  return bytes;
}

void ResDrawIcon(DriverContext* context, HDC dc, int x, int y, unsigned icon_id) {
  HMODULE library = ResGetLanguageModule(context);
  if (!dc || !library) return;
  // LoadIconW gives a shared icon, so it is not destroyed after drawing.
  if (HICON icon = LoadIconW(library, MAKEINTRESOURCEW(icon_id))) DrawIcon(dc, x, y, icon);
}

void ResDrawIconOnWindow(DriverContext* context, HWND window, unsigned icon_id) {
  HDC dc = window ? GetDC(window) : nullptr;
  if (!dc) return;
  ResDrawIcon(context, dc, 0, 0, icon_id);
  ReleaseDC(window, dc);
}

COLORREF ResAdjustPreviewColor(const PreviewAdjust& adjust, COLORREF colour, bool grey) {
  const std::int32_t* v = adjust.values;
  if (std::all_of(v, v + 6, [](std::int32_t x) { return x == 50; })) return colour;
  std::int32_t r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  std::int32_t level = (30 * r + 59 * g + 11 * b) / 100;
  if (v[0] != 50 || v[2] != 50) {
    std::int32_t dr = r - level, db = b - level;
    // The setting becomes a step around 0: 70 gives k = 30, which lifts level 100 to 123 and level
    // 200 to 212. Lift bends above 128 so that 255 stays 255.
    level = Lift(level, (v[0] - 50) * 3 / 2);
    const std::int32_t k = (v[2] - 50) * 3 / 2;
    dr = Lift(dr, k);
    db = Lift(db, k);
    r = std::max(0, level + dr);
    // Green takes up what red and blue gained, weighted 30:59:11, so the grey level holds while
    // saturation changes. With saturation 100 and the rest neutral, (200, 100, 50) has level 124
    // and becomes (244, 84, 7).
    g = std::max(0, level - dr * 30 / 59 - db * 11 / 59);
    b = std::max(0, level + db);
  }
  if (grey) {
    r = g = b = level;
  } else {
    r += v[3] - 50;
    g += v[4] - 50;
    b += v[5] - 50;
  }
  // Contrast turns about 128, which stays 128 at every setting. At 100, c is 150 and 255 becomes
  // 304, while 0 becomes -50.
  if (v[1] != 50) {
    const std::int32_t c = v[1] + 50;
    for (std::int32_t* x : {&r, &g, &b}) *x = *x * (2 * c + 56) / 256 + 100 - c;
  }
  // The steps above can leave 0 to 255, and RGB would cut such values to their low byte, so they
  // are clamped first.
  return RGB(Channel(r), Channel(g), Channel(b));
}

}  // namespace zema::ui
