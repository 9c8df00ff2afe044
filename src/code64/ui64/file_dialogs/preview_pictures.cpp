// The watermark and copy-guard previews: a small area the size of the page picture (less its
// frame) receives the picture below or white, the text (turned by its angle, framed, placed or
// tiled) or the image in the settings' colour and density, and is laid back over the picture.
#include "file_dialogs/preview_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "pages/bitmap_reader.h"
#include "tables/model_tables.h"

namespace zema::ui {
namespace {

// Draws both previews off screen and then copies the result onto the page picture in one step.
// Each public draw function checks its switches, has MakeArea set up an Area, draws into it and
// blits it back. Text follows a fixed order: MakeFont, selecting the font, Extent, TurnBox, then
// Place or a tiling loop, because each step measures with the result of the one before. Settings
// are read afresh through Value and Text on every call, so only the rotation tables outlive a
// draw.
constexpr int kPrintedPage = 2931, kCopiedPage = 2943;
// MakeArea takes a picture of exactly this height as portrait; with any other height it uses the
// landscape offset.
constexpr int kPortraitHeight = 69;
// Text passes this as the capacity of its output, so every buffer handed to it must hold this many
// characters.
constexpr int kItemTextChars = 256;

// Sine and cosine for each whole degree in hundredths, so turning needs only integers: 30 degrees
// gives 50 and 87. Rounding matters, because a sine a hair under 0.5 would otherwise be cut to 49.
struct RotationTables {
  std::array<std::int16_t, 360> sine{}, cosine{};
  RotationTables() {
    for (int d = 0; d < 360; ++d) {
      const double radians = d * 3.14159265358979323846 / 180.0;
      sine[d] = static_cast<std::int16_t>(std::lround(std::sin(radians) * 100.0));
      cosine[d] = static_cast<std::int16_t>(std::lround(std::cos(radians) * 100.0));
    }
  }
};
// The tables are built on the first call and shared by all later ones.
const RotationTables& Tables() {
  static const RotationTables tables;
  return tables;
}

// Brings any angle into 0 to 359, the index range of the tables. C++ keeps the sign in a
// remainder, hence the added turn: -90 becomes 270, and 360 becomes 0.
int Normal(int degrees) { return ((degrees % 360) + 360) % 360; }

// The settings' own numbers (a list setting's UI value is its option id, not the code read here).
std::int32_t Value(DriverContext* context, int item) { return item ? ItemGetValue(context, item, nullptr) : 0; }

// The output is emptied first, so item number 0 or an item that is not found gives an empty
// string, which the callers test before drawing.
void Text(DriverContext* context, int item, char16_t* out) {
  out[0] = u'\0';
  if (const ModelItem* found = item ? ItemFind(context, item) : nullptr) ItemDescGetString(context, found, out, kItemTextChars);
}

// The level fills the channels that the colour does not force to 255. Colour 1 gives pure red at
// level 0, (255, 127, 127) at 127 and white at 255; a code outside 1 to 6 gives a grey, black at
// level 0.
COLORREF PreviewColour(int colour, int level) {
  int r = level, g = level, b = level;
  switch (colour) {
    case 1: r = 255; break;
    case 2: g = 255; break;
    case 3: b = 255; break;
    case 4: g = b = 255; break;
    case 5: r = b = 255; break;
    case 6: r = g = 255; break;
    default: break;
  }
  return RGB(r, g, b);
}

// The shorter side of the destination paper in dots and its dots per inch (never 0).
void PaperScale(DriverContext* context, int* shorter, int* dpi) {
  // If either side is missing (0), the larger one stands in: 0 by 4000 gives 4000. With both
  // missing the result is 1, since DrawWatermarkImage divides by it.
  const int w = Value(context, item::zdmDstPaperWidthDot);
  const int l = Value(context, item::zdmDstPaperLengthDot);
  *shorter = std::max(1, std::min(w, l) > 0 ? std::min(w, l) : std::max(w, l));
  *dpi = std::max(1, static_cast<int>(Value(context, item::zdmDstResolutionW)));
}

// The memory area of a preview, from the picture below or white; freed with its DC.
struct Area {
  // The handles start null so that the destructor can clean up after MakeArea stops halfway. Pass
  // an Area by reference: a copy would release the same handles twice.
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  // The position is in the target's coordinates and is used for both copying in and laying back;
  // drawing inside the area starts at (0, 0).
  int x = 0, y = 0, width = 0, height = 0;
  ~Area() {
    if (dc) {
      // A bitmap still selected into a DC cannot be deleted, so the old one goes back before the
      // DC and the bitmap are released.
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
  }
};

// Returns false when the picture is too small or a GDI object cannot be made; whatever was created
// by then stays in the area for its destructor.
bool MakeArea(Area& area, HDC target, const RECT* r, int width, int height, bool copy_below, int dx, int dy_portrait,
              int dy_landscape) {
  area.width = width - 2;
  area.height = height - 2;
  if (area.width <= 0 || area.height <= 0) return false;
  // The area is centred in the rectangle and then shifted. With left 0, right 50, width 50 and dx
  // 1, the area is 48 wide and x is 25 - 24 - 1 = 0.
  const int cx = (r->left + r->right) / 2, cy = (r->top + r->bottom) / 2;
  area.x = cx - area.width / 2 - dx;
  area.y = cy - area.height / 2 - (height == kPortraitHeight ? dy_portrait : dy_landscape);
  area.dc = CreateCompatibleDC(target);
  // The bitmap is made compatible with the target, not with the new memory DC, which starts out
  // monochrome and would yield a black-and-white bitmap.
  area.bitmap = area.dc ? CreateCompatibleBitmap(target, area.width, area.height) : nullptr;
  if (!area.bitmap) return false;
  area.old = SelectObject(area.dc, area.bitmap);
  if (copy_below) {
    // This reads what is already on the target, so the page picture must have been painted before
    // the preview is drawn.
    BitBlt(area.dc, 0, 0, area.width, area.height, target, area.x, area.y, SRCCOPY);
  } else {
    PatBlt(area.dc, 0, 0, area.width, area.height, WHITENESS);
  }
  return true;
}

// The turned text box: its size and the text origin inside it.
struct TurnedBox {
  // Kept in order round the box, so that DrawFrame can join neighbours with straight lines.
  POINT corners[4];
  POINT origin;
  int width, height;
};

// The angle must already be normalised, as it indexes the tables. With y growing downwards a
// positive angle turns clockwise on screen: (10, 0) at 90 becomes (0, 10).
POINT Turn(int x, int y, int a) {
  const int s = Tables().sine[a], c = Tables().cosine[a];
  return POINT{(c * x - s * y) / 100, (s * x + c * y) / 100};
}

// Corners (0,0), (0,h), (w,h), (w,0) and the origin turned about (0,0), moved to the positive
// quarter; with a circle frame, turned about the centre of the square that holds the circle.
TurnedBox TurnBox(int w, int h, POINT origin, int angle, bool circle) {
  // GDI fonts turn counter-clockwise and Turn turns clockwise, so the angle is reversed to make
  // the box follow the text.
  const int a = Normal(360 - Normal(angle));
  TurnedBox box{};
  if (circle) {
    // The side does not depend on the angle, so the circle keeps its size however the text is
    // turned. A 40 by 20 text gives side 52, offsets 6 and 16, and centre 26.
    const int side = std::max(w, h) + 12;
    const int ox = (side - w) / 2, oy = (side - h) / 2, centre = side / 2;
    const POINT corners[4] = {{ox, oy}, {ox, oy + h}, {ox + w, oy + h}, {ox + w, oy}};
    for (int i = 0; i < 4; ++i) {
      const POINT p = Turn(corners[i].x - centre, corners[i].y - centre, a);
      box.corners[i] = {p.x + centre, p.y + centre};
    }
    const POINT o = Turn(ox + origin.x - centre, oy + origin.y - centre, a);
    box.origin = {o.x + centre, o.y + centre};
    box.width = box.height = side;
    return box;
  }
  const POINT corners[4] = {{0, 0}, {0, h}, {w, h}, {w, 0}};
  // Starting at 0 is right because corner (0, 0) stays put when turned. For a 40 by 20 box at 90
  // degrees the corners reach y = -40; moved down by 40 they make a box 20 wide and 40 high.
  int min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  for (int i = 0; i < 4; ++i) {
    box.corners[i] = Turn(corners[i].x, corners[i].y, a);
    min_x = std::min<int>(min_x, box.corners[i].x);
    min_y = std::min<int>(min_y, box.corners[i].y);
  }
  box.origin = Turn(origin.x, origin.y, a);
  for (POINT& p : box.corners) {
    p.x -= min_x;
    p.y -= min_y;
    max_x = std::max<int>(max_x, p.x);
    max_y = std::max<int>(max_y, p.y);
  }
  box.origin.x -= min_x;
  box.origin.y -= min_y;
  box.width = max_x;
  box.height = max_y;
  return box;
}

// The place of a box in the area by a position code: 0 centred, 2 top centre, 4 top right,
// 8 bottom left, 16 bottom centre, 32 bottom right, anything else top left.
POINT Place(int code, int area_w, int area_h, int w, int h) {
  switch (code) {
    // A box larger than the area gives negative coordinates, and the bitmap's edge cuts it: 60 in
    // 48 starts at -6 and loses 6 on each side.
    case 0: return {(area_w - w) / 2, (area_h - h) / 2};
    case 2: return {(area_w - w) / 2, 0};
    case 4: return {area_w - w, 0};
    case 8: return {0, area_h - h};
    case 16: return {(area_w - w) / 2, area_h - h};
    case 32: return {area_w - w, area_h - h};
    default: return {0, 0};
  }
}

// The text's extent: at least the sum of its characters' widths with the overhangs of the
// first and last character.
SIZE Extent(HDC dc, const char16_t* text) {
  // Measures with the font currently selected in the DC, so the caller must select it first.
  SIZE size{};
  const int length = lstrlenW(text);
  GetTextExtentPoint32W(dc, text, length, &size);
  int sum = 0;
  for (int i = 0; i < length; ++i) {
    ABC abc{};
    // This call fails for fonts that are not TrueType; the sum then stays short and the extent
    // from GDI stands.
    if (!GetCharABCWidthsW(dc, text[i], text[i], &abc)) continue;
    sum += abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    // A negative A or C width means the glyph sticks out past its cell. Subtracting it widens the
    // sum, so -2 adds 2.
    if (i == 0 && abc.abcA < 0) sum -= abc.abcA;
    if (i == length - 1 && abc.abcC < 0) sum -= abc.abcC;
  }
  size.cx = std::max<LONG>(size.cx, sum);
  return size;
}

// The caller owns the font and must deselect it before deleting it.
HFONT MakeFont(const UiControl* control, const char16_t* face, int style, int height, int angle) {
  LOGFONTW font{};
  HWND page = control && control->window ? GetParent(control->window) : nullptr;
  // The page's dialog font supplies the fields not set below; without a page or a font they stay
  // zero.
  if (HFONT dialog_font = page ? reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0)) : nullptr)
    GetObjectW(dialog_font, sizeof font, &font);
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfPitchAndFamily = 0;
  // Cuts a longer face name to what LOGFONTW can hold, including the NUL.
  lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
  font.lfHeight = height;
  // GDI counts in tenths of a degree, so 45 becomes 450.
  font.lfEscapement = font.lfOrientation = angle * 10;
  font.lfWeight = style == 1 || style == 3 ? FW_BOLD : FW_NORMAL;
  font.lfItalic = style == 2 || style == 3 ? 1 : 0;
  return CreateFontIndirectW(&font);
}

// Draws with the pen the caller has selected; a decoration other than 1 or 2 draws nothing.
void DrawFrame(HDC dc, int decoration, POINT at, const TurnedBox& box) {
  if (decoration == 1) {
    POINT ring[5];
    for (int i = 0; i < 4; ++i) ring[i] = {at.x + box.corners[i].x, at.y + box.corners[i].y};
    // Polyline does not close its figure, so the first corner is repeated.
    ring[4] = ring[0];
    Polyline(dc, ring, 5);
  } else if (decoration == 2) {
    // Ellipse fills with the current brush, and the text is already drawn; the null brush keeps it
    // visible.
    HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, at.x, at.y, at.x + box.width, at.y + box.height);
    SelectObject(dc, old);
  }
}

// The watermark's text in the area: one box placed by its position, or tiles across it.
void DrawWatermarkText(DriverContext* context, const UiControl* control, const WatermarkPreviewItems& items,
                       Area& area) {
  char16_t text[kItemTextChars], face[kItemTextChars];
  Text(context, items.text, text);
  if (!text[0]) return;
  Text(context, items.face, face);
  int shorter = 1, dpi = 1;
  PaperScale(context, &shorter, &dpi);
  const int angle = Normal(Value(context, items.angle));
  const int height = PreviewFontHeight(Value(context, items.points), shorter, dpi, angle);
  const int density = std::clamp<int>(Value(context, items.density), 0, 100);
  // Density 100 gives level 0, the full colour; density 0 gives 255, which is white.
  const COLORREF colour = PreviewColour(Value(context, items.colour), SysMulDiv(255, 100 - density, 100));
  const int decoration = Value(context, items.decoration);
  HFONT font = MakeFont(control, face, Value(context, items.style), height, angle);
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old_font = SelectObject(area.dc, font);
  HGDIOBJ old_pen = SelectObject(area.dc, pen);
  SetTextColor(area.dc, colour);
  // Without this each character cell would be filled with the background colour, covering the
  // picture or neighbouring tiles.
  SetBkMode(area.dc, TRANSPARENT);
  const SIZE extent = Extent(area.dc, text);
  if (extent.cx > 0 && extent.cy > 0) {
    // The text gets one pixel of room left and right and five above and below, which is why its
    // origin is (1, 5).
    const TurnedBox box = TurnBox(extent.cx + 2, extent.cy + 10, POINT{1, 5}, angle, decoration == 2);
    auto draw_at = [&](POINT at) {
      TextOutW(area.dc, at.x + box.origin.x, at.y + box.origin.y, text, lstrlenW(text));
      DrawFrame(area.dc, decoration, at, box);
    };
    if (Value(context, items.repeat) == 1) {
      // The added pixel separates the tiles and also keeps both loops advancing. Tiles that cross
      // the right or bottom edge are cut by the bitmap.
      for (int y = 0; y < area.height; y += box.height + 1)
        for (int x = 0; x < area.width; x += box.width + 1) draw_at(POINT{x, y});
    } else {
      draw_at(Place(Value(context, items.position), area.width, area.height, box.width, box.height));
    }
  }
  SelectObject(area.dc, old_pen);
  SelectObject(area.dc, old_font);
  DeleteObject(pen);
  DeleteObject(font);
}

void DrawWatermarkImage(DriverContext* context, const WatermarkPreviewItems& items, Area& area) {
  char16_t path[kItemTextChars];
  Text(context, items.image, path);
  if (!path[0]) return;
  int bw = 0, bh = 0;
  HBITMAP bitmap = ResLoadBmpFile(path, &bw, &bh);
  if (!bitmap) return;
  int shorter = 1, dpi = 1;
  PaperScale(context, &shorter, &dpi);
  const int scale = items.scale ? std::max(1, static_cast<int>(Value(context, items.scale))) : 100;
  // Whole hundreds of dots per inch: 600 gives 6, and anything below 200 counts as 1.
  const int dpi_factor = std::max(1, dpi / 100);
  // Scales the paper's shorter side to 50 pixels. A 600-pixel image at 100 percent, factor 6 and
  // 4960 dots gives 180000 / 4960 = 36. The 64-bit product avoids overflow, and the minimum of 1
  // keeps the tiling loops from standing still.
  const int w = std::max(1, static_cast<int>(static_cast<long long>(bw) * scale / 100 * dpi_factor * 50 / shorter));
  const int h = std::max(1, static_cast<int>(static_cast<long long>(bh) * scale / 100 * dpi_factor * 50 / shorter));
  HDC source = CreateCompatibleDC(area.dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  if (Value(context, items.repeat) == 1) {
    for (int y = 0; y < area.height; y += h)
      for (int x = 0; x < area.width; x += w) StretchBlt(area.dc, x, y, w, h, source, 0, 0, bw, bh, SRCCOPY);
  } else {
    const POINT at = Place(Value(context, items.position), area.width, area.height, w, h);
    StretchBlt(area.dc, at.x, at.y, w, h, source, 0, 0, bw, bh, SRCCOPY);
  }
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
}

}  // namespace

// The first word of the control's block must be the watermark tag; the next thirteen are item
// numbers, taken in the field order of WatermarkPreviewItems, so the two must change together. On
// false the output is left untouched.
bool PreviewItemsOf(const UiControl* control, WatermarkPreviewItems* items) {
  const auto* block = control ? static_cast<const std::uint16_t*>(control->params) : nullptr;
  if (!block || block[0] != kWatermarkBlock) return false;
  *items = WatermarkPreviewItems{block[1], block[2], block[3], block[4],  block[5],  block[6], block[7],
                                 block[8], block[9], block[10], block[11], block[12], block[13]};
  return true;
}

// Returns hundredths and takes any whole angle: -90 gives -100.
int PreviewSine(int degrees) { return Tables().sine[Normal(degrees)]; }
int PreviewCosine(int degrees) { return Tables().cosine[Normal(degrees)]; }

// Uses whole inches of the shorter side: 4960 dots at 600 per inch count as 8, so 72 points become
// 50 / 8 = 6 pixels. Small sizes are raised to at least 2 pixels upright or 3 turned.
int PreviewFontHeight(int points, int shorter_side_dots, int dots_per_inch, int angle) {
  const int inches = dots_per_inch > 0 ? shorter_side_dots / dots_per_inch : 0;
  int height = SysMulDiv(points, 50, 72) / std::max(1, inches);
  if (angle != 0 && height <= 2) height = 3;
  else if (angle == 0 && height <= 1) height = 2;
  return height;
}

// Returns 0 when nothing was put on the target and 1 once the area is laid back, even if the text
// was empty or the image failed to load.
int PreviewDrawWatermark(DriverContext* context, const UiControl* control, HDC dc, int width, int height,
                         const RECT* rectangle) {
  WatermarkPreviewItems items{};
  if (!context || !dc || !rectangle || !PreviewItemsOf(control, &items)) return 0;
  if (Value(context, item::zdmFuncSelectWaterMark) == 0) return 0;
  // An opaque watermark starts from a copy of the picture, so copying the whole area back leaves
  // its surroundings unchanged.
  const bool opaque = Value(context, items.opaque) != 0;
  Area area;
  if (!MakeArea(area, dc, rectangle, width, height, opaque, 1, 2, 3)) return 0;
  const int kind = Value(context, item::zdmWmKind);
  if (kind == 1) DrawWatermarkText(context, control, items, area);
  else if (kind == 2 && items.image) DrawWatermarkImage(context, items, area);
  // White of a see-through watermark leaves the picture below as it was.
  BitBlt(dc, area.x, area.y, area.width, area.height, area.dc, 0, 0, opaque ? SRCCOPY : SRCAND);
  return 1;
}

int PreviewDrawCopyGuard(DriverContext* context, const UiControl* control, HDC dc, int width, int height,
                         const RECT* rectangle) {
  if (!context || !control || !dc || !rectangle) return 0;
  // Only these two page pictures carry the copy-guard preview; the printed one shows the tint, the
  // copied one the text as well.
  if (control->control_id != kPrintedPage && control->control_id != kCopiedPage) return 0;
  if (Value(context, item::zdmFuncSelectCopyProtect) == 0) return 0;
  Area area;
  if (!MakeArea(area, dc, rectangle, width, height, true, 2, 2, 1)) return 0;
  const bool copied = control->control_id == kCopiedPage;
  const bool guard = Value(context, item::zdmCopyProtectFuncSelectCopyGuard) != 0;
  int density = Value(context, item::zdmCopyProtectDensity);
  // The copied page shows the pattern at the model's density, whatever the user chose.
  if (copied && guard) density = ModelGetItemDefault(item::zdmCopyProtectDensity, context);
  // Clamped after the model's default is taken, so that both sources stay within 0 to 5. Density 3
  // gives level 102, and 5 gives the full colour.
  density = std::clamp(density, 0, 5);
  const COLORREF colour =
      PreviewColour(Value(context, item::zdmCopyProtectColor), SysMulDiv(255, 5 - density, 5));
  HBRUSH brush = CreateSolidBrush(colour);
  const RECT whole{0, 0, area.width, area.height};
  // With the guard off, the copied page keeps its picture and the text is drawn straight onto it.
  if (!copied || guard) FillRect(area.dc, &whole, brush);
  DeleteObject(brush);
  if (copied) {
    char16_t text[kItemTextChars], face[kItemTextChars];
    Text(context, item::zdmCopyProtectChar, text);
    Text(context, item::zdmCopyProtectFontName, face);
    if (text[0]) {
      int shorter = 1, dpi = 1;
      PaperScale(context, &shorter, &dpi);
      const int angle = Normal(Value(context, item::zdmCopyProtectAngle));
      const int style = Value(context, item::zdmCopyProtectFontStyle);
      const int font_height =
          PreviewFontHeight(Value(context, item::zdmCopyProtectFontPoint), shorter, dpi, angle);
      const bool reverse = Value(context, item::zdmCopyProtectFuncSelectReverse) == 1;
      HFONT upright = MakeFont(control, face, style, font_height, angle);
      const int turned_angle = Normal(angle + 180);
      // Made only for reversed rows; null otherwise, which the clean-up below checks.
      HFONT turned = reverse ? MakeFont(control, face, style, font_height, turned_angle) : nullptr;
      // Over the guard's tint the hidden text shows as the paper left blank; alone, in the tint.
      SetTextColor(area.dc, guard ? RGB(255, 255, 255) : colour);
      SetBkMode(area.dc, TRANSPARENT);
      HGDIOBJ old = SelectObject(area.dc, upright);
      const SIZE extent = Extent(area.dc, text);
      const int length = lstrlenW(text);
      if (extent.cx > 0 && extent.cy > 0) {
        const TurnedBox box = TurnBox(extent.cx, extent.cy, POINT{0, 0}, angle, false);
        const TurnedBox back = TurnBox(extent.cx, extent.cy, POINT{0, 0}, turned_angle, false);
        if (Value(context, item::zdmCopyProtectFuncSelectRepeat) == 1) {
          const int pitch = Value(context, item::zdmCopyProtectLinePitch) / 70;
          int row = 0;
          // The minimum step of 1 keeps the loop advancing whatever the pitch setting holds.
          for (int y = 0; y < area.height; y += std::max(1, pitch + box.height), ++row) {
            if (reverse && (row % 2) == 1) {
              SelectObject(area.dc, turned);
              // Here x is the right edge of a tile, and rows run from right to left. Half a turn
              // mirrors the origin within the box, so it lies box.origin.x to the left of that
              // edge: for upright text 40 by 20 the turned text starts at (x, y + 20) and runs
              // leftwards.
              for (int x = area.width; x > -back.width; x -= back.width + 1)
                TextOutW(area.dc, x - box.origin.x, y + back.origin.y, text, length);
              // The next row, and the clean-up after the loop, expect the upright font to be
              // selected.
              SelectObject(area.dc, upright);
            } else {
              for (int x = 0; x < area.width; x += box.width + 1)
                TextOutW(area.dc, x + box.origin.x, y + box.origin.y, text, length);
            }
          }
        } else {
          const POINT at = Place(Value(context, item::zdmCopyProtectPosi), area.width, area.height,
                                 box.width, box.height);
          TextOutW(area.dc, at.x + box.origin.x, at.y + box.origin.y, text, length);
        }
      }
      // Deselects the font first, so that both can be deleted.
      SelectObject(area.dc, old);
      DeleteObject(upright);
      if (turned) DeleteObject(turned);
    }
  }
  BitBlt(dc, area.x, area.y, area.width, area.height, area.dc, 0, 0, SRCCOPY);
  return 1;
}

}  // namespace zema::ui
