// The owner-painted tray status lines of the cover, slip-sheet, chapter and option pages: the
// tray's caption (the setting's choice, else the line's own text), then the paper it holds with
// the orientation picture, then "/" and its media type, each part only in the forms that show it.
#include <string>

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pages/page_hooks.h"
#include "pages/picture_drawing.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr unsigned kCaptionTail = 854;
constexpr int kPaperNames = 2168, kMediaNames = 2170;
// Each is the first of a run of items indexed by tray number: tray 28 has its orientation in
// 10171, its paper in 10203 and its media in 10235. The runs start 32 apart, so a tray number
// above 31 would read into the next run.
constexpr int kOrientationItem = 10143, kPaperItem = 10175, kMediaItem = 10207;
constexpr unsigned kUprightPicture = 6193;
constexpr int kOptionsPage = 1010;

struct TrayRow {
  int control;
  int tray;
};
// Several controls on different pages may show the same tray. The order counts only when
// PageDrawTrayLines is called without a control, where the first visible row wins.
constexpr TrayRow kTrayRows[] = {
    {2410, 0},  {2412, 1},  {2413, 2},  {2411, 28}, {2458, 0},  {2459, 1},  {2460, 2},  {2461, 28}, {2462, 0},
    {2463, 1},  {2464, 2},  {2465, 28}, {2518, 0},  {2519, 1},  {2520, 2},  {2521, 28}, {2538, 3},  {2539, 25},
    {2540, 27}, {2541, 3},  {2542, 25}, {2543, 27}, {2544, 3},  {2545, 25}, {2546, 27}, {2547, 3},  {2548, 25},
    {2549, 27}, {2566, 25}, {2567, 25}, {2568, 25}, {2569, 25}, {2770, 4},  {2768, 4},  {2717, 4},  {2809, 29},
    {2718, 4},  {2810, 29}, {2772, 0},  {2782, 1},  {2783, 2},  {2786, 3},  {2787, 25}, {2784, 25}, {2788, 27},
    {2785, 28}, {2720, 4},  {2812, 29}, {2754, 0},  {2760, 1},  {2761, 2},  {2764, 3},  {2765, 25}, {2762, 25},
    {2766, 27}, {2763, 28}, {2719, 4},  {2811, 29}};

// For these trays the line ends after the paper name: no orientation picture, no media, and no
// room kept for them.
bool HasNoIcon(int tray) { return tray >= 29 && tray <= 31; }

// Id 0 means no text and gives an empty string without a lookup.
std::u16string Load(DriverContext* context, unsigned id) {
  char16_t text[kTextChars] = {};
  if (id) ResLoadString(context, id, text, kTextChars);
  return text;
}

// The name of a tray's paper or media: its value through the value list of the named control's item.
std::u16string NameThrough(DriverContext* context, int names_control, int item_id) {
  UiControl* names = ControlFind(context, nullptr, names_control);
  if (!names || !names->item) return {};
  const auto value = static_cast<std::int32_t>(ItemGetValue(context, item_id, nullptr));
  // The value list turns the raw item value into a string id, which Load then reads. Without the
  // control or its item the name is empty.
  return Load(context, static_cast<unsigned>(ItemValueToUi(context, names->item, value)));
}

// Measures with the font selected in `dc`, so the page's font must be selected before the first
// call.
SIZE Extent(HDC dc, const std::u16string& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace

// Paints one line from left to right, with `left` moving past each part. Mode 0 shows caption,
// paper, picture and media; mode 2 shows the caption alone; other modes leave out the media. The
// answer is 1 for a message dealt with here and 0 for one left to the caller.
INT_PTR PageDrawTrayLine(DriverContext* context, UiPage* page, UiControl* control, UINT message, int tray, int mode) {
  if (!context || !page || !control || !control->window) return 0;
  if (message == WM_ERASEBKGND) {
    PostMessageW(control->window, WM_PAINT, 0, 0);
    // Answering 1 claims the erase; the paint branch fills the background itself.
    return 1;
  }
  if (message != WM_PAINT) return 0;
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(control->window, &paint);
  if (!dc) return 1;
  const bool disabled = ControlIsDisabled(control);
  const COLORREF old_colour = SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
  HGDIOBJ old_font = page->window ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(page->window, WM_GETFONT, 0, 0)))
                                  : nullptr;
  RECT client{};
  GetClientRect(control->window, &client);
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(dc, &client, face);
  DeleteObject(face);
  const COLORREF old_back = SetBkColor(dc, GetSysColor(COLOR_BTNFACE));

  std::u16string caption;
  if (page->page_id == kOptionsPage) {
    char16_t text[kTextChars] = {};
    GetWindowTextW(control->window, text, kTextChars);
    caption = text;
  } else {
    caption = Load(context, static_cast<unsigned>(ItemGetUiValueOfControl(context, control)));
    // A line bound to no setting names its tray by its own text, as the options page's lines do;
    // without it the line would start with the bare separator. A caption-only line bound to no
    // setting stays blank.
    if (caption.empty() && mode != 2) {
      char16_t text[kTextChars] = {};
      GetWindowTextW(control->window, text, kTextChars);
      caption = text;
    }
    if (mode != 2) caption += Load(context, kCaptionTail);
  }
  // An empty caption is measured as a space, because an empty string has no height and `line.cy`
  // is needed below to centre the text and as the width kept for the picture.
  const SIZE line = Extent(dc, caption.empty() ? u" " : caption);
  const int height = client.bottom - client.top;
  ExtTextOutW(dc, client.left, client.top + (height - line.cy) / 2, ETO_CLIPPED, &client, caption.c_str(),
              static_cast<UINT>(caption.size()), nullptr);
  int left = client.left + (caption.empty() ? 0 : Extent(dc, caption).cx);

  // Without the control that supplies the paper names, the line ends after its caption.
  if (mode != 2 && ControlFind(context, nullptr, kPaperNames)) {
    const int offset = (height - line.cy) / 2;
    // A tray whose media the printer never told has none to show: no separator before nothing.
    const std::u16string media_name =
        mode == 0 && !HasNoIcon(tray) ? NameThrough(context, kMediaNames, kMediaItem + tray) : std::u16string();
    const std::u16string media = media_name.empty() ? std::u16string() : u"/" + media_name;
    // `room` is the width kept free at the right for the picture, taken as `line.cy` wide, and the
    // media text.
    int room = HasNoIcon(tray) ? 0 : line.cy + (media.empty() ? 0 : Extent(dc, media).cx);
    const std::u16string paper = NameThrough(context, kPaperNames, kPaperItem + tray);
    const int width = Extent(dc, paper).cx;
    // A paper name that fits gives its spare width to `room`, so the picture follows it directly.
    // With left 80, right 300 and room 76, a name 50 wide makes room 170 and ends at 130. A name
    // 200 wide leaves room at 76, is cut with an ellipsis at 224, and the picture and media still
    // fit.
    if (width < client.right - left - room) room = client.right - left - width;
    RECT place{left, client.top + offset, client.right - room, client.bottom};
    DrawTextW(dc, paper.c_str(), static_cast<int>(paper.size()), &place, DT_END_ELLIPSIS | DT_NOPREFIX);
    left = place.right;
    if (!HasNoIcon(tray)) {
      const bool turned = ItemGetValue(context, kOrientationItem + tray, nullptr) != 0;
      const bool feed = ItemGetValue(context, item::zdmMachineTypeFeed, nullptr) == 1;
      // The second picture, 6194, is used when `turned` and `feed` are equal, and 6193 when they
      // differ: a turned tray with feed 1 gets 6194, the same tray with another feed gets 6193.
      const unsigned picture = kUprightPicture + ((turned && feed) || (!turned && !feed) ? 1 : 0);
      ResDrawResourcePicture(context, dc, left, client.top + offset, picture, kPicturePlain, GetSysColor(COLOR_BTNFACE));
      left += line.cy;
      if (!media.empty())
        ExtTextOutW(dc, left, client.top + offset, ETO_CLIPPED, &client, media.c_str(), static_cast<UINT>(media.size()),
                    nullptr);
    }
  }
  // The DC gets its font and colours back before EndPaint. `old_font` is null when the page had no
  // window and no font was selected.
  if (old_font) SelectObject(dc, old_font);
  SetBkColor(dc, old_back);
  SetTextColor(dc, old_colour);
  EndPaint(control->window, &paint);
  return 1;
}

INT_PTR PageDrawTrayLines(DriverContext* context, UiPage* page, UiControl* control, UINT message) {
  if (!page) return 0;
  // An erase that names no control paints the first table row whose control is on the page, has a
  // window and is not hidden, then returns; later rows are not reached.
  if (!control && message == WM_ERASEBKGND) {
    for (const TrayRow& row : kTrayRows) {
      UiControl* first = ControlFindOnPage(page, row.control);
      if (first && first->window && !ControlIsHidden(first)) return PageDrawTrayLine(context, page, first, WM_PAINT, row.tray, 0);
    }
    return 0;
  }
  // A hidden control, or one not in the table, is answered with 0, so nothing is painted for it
  // here.
  if (!control || ControlIsHidden(control)) return 0;
  for (const TrayRow& row : kTrayRows)
    if (row.control == control->control_id) return PageDrawTrayLine(context, page, control, message, row.tray, 0);
  return 0;
}

}  // namespace zema::ui
