// The compositor of picture controls (see option_picture.h). The pictures are put together in a
// memory bitmap the size of the target and copied out in one go, so a picture never shows half
// drawn and the previews can read the sheet below them.
#include "pages/option_picture.h"

#include <algorithm>

#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "items/item_access.h"
#include "model/model_tree.h"
#include "modules/module_registry.h"
#include "pages/picture_drawing.h"
#include "pages/picture_placement.h"
#include "pages/picture_resources.h"
#include "pages/picture_theme.h"
#include "pages/watermark_preview.h"
#include "tables/fixed_tables.h"

namespace zema::ui {
namespace {

constexpr int kColourPreviewBlock = 1;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The pictures that show a sheet of paper, standing and lying.
constexpr unsigned kPortraitPages[] = {6001, 6004, 6005, 6008, 6009, 6011, 6013, 6016, 6017, 6019, 6021,
                                       6023, 6025, 6027, 6029, 6031, 6033, 6037, 6040, 6043, 6046, 7414};
constexpr unsigned kLandscapePages[] = {6002, 6003, 6006, 6007, 6010, 6012, 6014, 6015, 6018, 6020, 6022, 6024, 6026,
                                        6028, 6030, 6032, 6034, 6035, 6036, 6038, 6039, 6041, 6042, 6044, 6045, 7415};

bool HasWatermarkBlock(const UiControl* control) {
  const auto* block = static_cast<const std::uint16_t*>(control->params);
  return block && block[0] == kWatermarkBlock;
}

// The off-screen buffer of one picture: a memory DC and bitmap the size of the target, filled
// with the background; freed with the buffer.
struct Offscreen {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Offscreen(HDC like, int width, int height, COLORREF background) {
    dc = CreateCompatibleDC(like);
    bitmap = dc ? CreateCompatibleBitmap(like, width, height) : nullptr;
    if (!bitmap) return;
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(dc, &all, fill);
    DeleteObject(fill);
  }
  ~Offscreen() {
    if (dc && old) SelectObject(dc, old);
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
  }
  bool Ready() const { return bitmap != nullptr; }
};

// The picture-table row whose picture is this option's (row 0 when none).
int PictureRowOf(unsigned id) {
  const zema::PicturePartRow* table = PageGetPicturePartTable();
  for (int row = 0; table && table[row].picture_id != 0; ++row)
    if (table[row].picture_id == id) return row;
  return 0;
}

// The colour preview of a picture with a kind-1 block: its words 3 to 8 name the items of the
// brightness, contrast, saturation and the three colour offsets, each shown as its value + 50 (an
// item that is missing counts as 0).
bool PreviewAdjustOf(DriverContext* context, const UiControl* control, PreviewAdjust* out) {
  const std::uint16_t* block = ControlGetParams(control, kColourPreviewBlock);
  if (!block) return false;
  for (int i = 0; i < 6; ++i) {
    ModelItem* item = nullptr;
    const std::int32_t value = block[3 + i] ? ItemGetUiValue(context, block[3 + i], &item) : 0;
    out->values[i] = (item ? value : 0) + 50;
  }
  return true;
}

// The pictures go into a buffer of the target's size, each placed by ResPlacePicture: drawn into
// the control's own window (`themed`, the page whose tab pane may show through the base picture's
// key areas) in the window's coordinates, or into a list entry's rectangle moved to the buffer's
// origin. A natural-size picture is stretched from its own size over the whole target.
void Compose(DriverContext* context, UiPage* themed, UiControl* control, ImageRecord node, bool pick_one,
             std::int32_t current, HDC target, const RECT& place, COLORREF background) {
  const int width = place.right - place.left, height = place.bottom - place.top;
  Offscreen buffer(target, width, height, background);
  if (!buffer.Ready()) return;
  PreviewAdjust adjust;
  const std::uint32_t base_flags = PreviewAdjustOf(context, control, &adjust) ? kPictureNaturalSize : 0;
  const RECT inside{0, 0, width, height};
  HWND window = themed ? control->window : nullptr;
  SIZE natural{};
  bool first = true, page_met = false;
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord) {
    if (!first && pick_one) return;
    if (pick_one && id != current) return;
    SIZE drawn{};
    ResPlacePicture(context, themed, control->window, window, buffer.dc, &inside, id,
                    first ? base_flags : kPicturePlain, themed ? 0 : 1, PictureExtras{&adjust, &drawn});
    if (drawn.cx > 0) natural = drawn;
    first = false;
    if (page_met) return;
    const PagePictureSize size = PagePictureSizeOf(id);
    if (size.width == 0) return;
    page_met = true;
    PreviewDrawEvent draw{control, size.width, size.height, inside, buffer.dc, PictureRowOf(id)};
    ModuleBroadcastEvent(context, kEventDrawPreview, &draw);
  });
  if (natural.cx > 0 && natural.cy > 0)
    StretchBlt(target, place.left, place.top, width, height, buffer.dc, 0, 0, natural.cx, natural.cy, SRCCOPY);
  else
    BitBlt(target, place.left, place.top, width, height, buffer.dc, 0, 0, SRCCOPY);
}

}  // namespace

PagePictureSize PagePictureSizeOf(unsigned picture_id) {
  if (std::find(std::begin(kPortraitPages), std::end(kPortraitPages), picture_id) != std::end(kPortraitPages))
    return {50, 69};
  if (std::find(std::begin(kLandscapePages), std::end(kLandscapePages), picture_id) != std::end(kLandscapePages))
    return {68, 50};
  return {0, 0};
}

void PageDrawOptionPicture(DriverContext* context, UiPage* page, UiControl* control, HDC dc, const RECT* rectangle,
                           bool own_window) {
  if (!context || !context->work || !control) return;
  UiWork* work = context->work;
  const COLORREF kept = work->picture_background;
  ImageRecord node = ControlOptionNode(context, control);
  if (!node || !node.Follow(image_node::kValues)) return;
  const bool pick_one = ModelMaskedType(node.U16(image_node::kUiType)) == kUiPickOne && control->linked_control == 0;
  const std::int32_t current = pick_one ? ItemGetUiValueOfControl(context, control) : 0;
  const bool into_window = own_window || !dc;
  // A picture with a watermark preview shows the sheet on white, as the paper is.
  if (into_window && HasWatermarkBlock(control)) work->picture_background = kWhite;
  if (into_window) {
    if (!control->window) {
      work->picture_background = kept;
      return;
    }
    RECT client{};
    GetClientRect(control->window, &client);
    HDC target = dc ? dc : GetDC(control->window);
    if (target) {
      Compose(context, page, control, node, pick_one, current, target, client, work->picture_background);
      if (!dc) ReleaseDC(control->window, target);
    }
  } else if (rectangle && rectangle->right > rectangle->left && rectangle->bottom > rectangle->top) {
    Compose(context, nullptr, control, node, pick_one, current, dc, *rectangle, work->picture_background);
  }
  work->picture_background = kept;
}

}  // namespace zema::ui
