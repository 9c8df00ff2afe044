// The hint pop-up (see hint_popup.h).
#include "pages/hint_popup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "features/presets/preset_list.h"
#include "items/control_lookup.h"
#include "modules/build_features.h"
#include "modules/undo.h"
#include "tables/fixed_tables.h"
#include "tables/model_tables.h"
#include "controls/picture_hotspots.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

// Prepares a small text window for a control, keeps it hidden for a second and shows it if the
// cursor is still over the control. PageShowHint picks and measures the text, creates the window
// and starts the timer; HintOnTimer decides whether to show it and HintPaint draws it. They share
// the hint fields of the context's UiWork, which describe one hint at a time, so an old hint goes
// through Remove before a new one is made. The text travels as the window's title, from creation
// to painting.
constexpr UINT_PTR kHintTimer = 1;
constexpr UINT kHintDelay = 1000;
constexpr std::uint16_t kCombo = 43, kDropList = 45, kOwnerCombo = 48;
constexpr COLORREF kHintColour = 0xD8FFFF;

// kDropList is left out, so such a control gets no text per entry and needs a hint_string;
// HintOnTimer does count it as a combo when it takes the dropped rectangle.
bool IsCombo(std::uint16_t type) { return type == kCombo || type == kOwnerCombo; }

// A copy of the page's font at the hint's height.
HFONT HintFont(HWND source, HDC dc) {
  // A window on the system font answers null; callers then keep the DC's own font. Otherwise the
  // caller must delete the copy.
  auto font = reinterpret_cast<HFONT>(SendMessageW(source, WM_GETFONT, 0, 0));
  LOGFONTW shape{};
  if (!font || !GetObjectW(font, sizeof shape, &shape)) return nullptr;
  shape.lfHeight = HintFontHeight(dc, shape.lfHeight);
  return CreateFontIndirectW(&shape);
}

std::vector<std::u16string> SplitLines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find_first_of(u"\r\n", start);
    lines.push_back(text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start));
    if (end == std::u16string::npos) break;
    start = end + 1;
    // A CR LF pair ends one line, not two, while two LF in a row leave an empty line between them.
    if (text[end] == u'\r' && start < text.size() && text[start] == u'\n') ++start;
  }
  return lines;
}

SIZE Measure(HDC dc, const std::u16string& text) {
  SIZE box{};
  for (const std::u16string& line : SplitLines(text)) {
    SIZE size{};
    // An empty line is measured as a space to get its height but adds no width, so empty text
    // keeps width 0 and PageShowHint makes no window for it.
    GetTextExtentPoint32W(dc, line.empty() ? u" " : line.c_str(), line.empty() ? 1 : static_cast<int>(line.size()), &size);
    if (!line.empty()) box.cx = std::max(box.cx, size.cx);
    box.cy += size.cy;
  }
  return box;
}

std::u16string ComboEntryText(DriverContext* context, UiControl* control, int entry) {
  char16_t text[kTextChars] = {};
  // An entry whose option has a text of its own for the hint shows that text.
  const LRESULT data = SendMessageW(control->window, CB_GETITEMDATA, static_cast<WPARAM>(entry), 0);
  if (data != CB_ERR) {
    const int own = ControlGetOptionText(control, static_cast<int>(data));
    if (own && ResLoadString(context, static_cast<unsigned>(own), text, kTextChars) > 0) return text;
  }
  // CB_GETLBTEXT takes no buffer size, so the length is checked first; a length below kTextChars
  // leaves room for the terminator.
  if (SendMessageW(control->window, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0) < kTextChars)
    SendMessageW(control->window, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
  return text;
}

// The comment of the preset in the cell under (x, y); the anchor moves to the cell's centre.
std::u16string PresetCellText(DriverContext* context, UiControl* control, HWND page_window, int* x, int* y) {
  RECT list{};
  GetWindowRect(control->window, &list);
  MapWindowPoints(nullptr, page_window, reinterpret_cast<POINT*>(&list), 2);
  const MeasureItemRow* measure = PageFindMeasureItem(control->control_id);
  const int cell_x = measure ? measure->width : 0, cell_y = measure ? measure->height : 0;
  if (cell_x <= 0 || cell_y <= 0 || *x < list.left || *y >= list.top + cell_y) return {};
  // With cells 48 wide, a point 100 right of the list's edge is in cell 2, and the anchor moves to
  // 2 × 48 + 24 = 120. The top index is added because a scrolled list does not start at entry 0.
  const int cell = (*x - list.left) / cell_x;
  const int entry = static_cast<int>(SendMessageW(control->window, LB_GETTOPINDEX, 0, 0)) + cell;
  if (entry >= SendMessageW(control->window, LB_GETCOUNT, 0, 0)) return {};
  *x = list.left + cell * cell_x + cell_x / 2;
  *y = list.top + cell_y / 2;
  DevmodePushUndo(context);
  char16_t comment[kPresetValueChars] = {};
  PresetReadListEntry(context, entry, kPresetPartComment, comment);
  DevmodePopUndo(context, true);
  // A typed "\n" in a comment is a line break.
  std::u16string text = comment;
  for (std::size_t at = text.find(u"\\n"); at != std::u16string::npos; at = text.find(u"\\n", at + 2))
    text.replace(at, 2, u"\r\n");
  return text;
}

// The usable part of the screen: without the taskbar, on whichever side it sits.
RECT UsableArea() {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HWND bar = FindWindowW(u"Shell_TrayWnd", nullptr);
  RECT r{};
  if (!bar || !GetWindowRect(bar, &r)) return area;
  const int mid_x = area.right / 2, mid_y = area.bottom / 2;
  // The bar's side is the half of the screen it lies in wholly: on 1920 × 1080 a bar from y 1040
  // to 1080 spans the width, fails the first three tests and sets the bottom to 1040.
  if (r.left > mid_x) area.right = r.left;
  else if (r.right < mid_x) area.left = r.right;
  else if (r.bottom < mid_y) area.top = r.bottom;
  else if (r.top > mid_y) area.bottom = r.top;
  return area;
}

void Remove(UiWork* work, HWND page_window) {
  if (work->hint_timer) {
    KillTimer(page_window, kHintTimer);
    work->hint_timer = 0;
  }
  if (!work->hint_window) return;
  const bool was_showing = IsWindowVisible(work->hint_window) != 0;
  DestroyWindow(work->hint_window);
  work->hint_window = nullptr;
  work->hint_control = 0;
  work->hint_key = 0;
  work->hint_target = nullptr;
  if (was_showing && page_window) PostMessageW(page_window, WM_PAINT, 0, 0);
}

}  // namespace

int HintFontHeight(HDC, int height) { return height; }

// True from the moment the hint is created, also while it is still hidden and waiting for its
// timer.
bool HintBelongsTo(DriverContext* context, const UiControl* control) {
  return context && context->work && control && context->work->hint_window &&
         context->work->hint_control == control->control_id;
}

void PageRemoveHint(DriverContext* context) {
  if (!context || !context->work) return;
  UiWork* work = context->work;
  Remove(work, work->hint_window ? GetParent(work->hint_window) : nullptr);
}

void PageShowHint(DriverContext* context, UiControl* control, HWND page_window, int x, int y, int entry) {
  if (!context || !context->work) return;
  UiWork* work = context->work;
  // The key tells one hint of a control from the next: the combo entry where there is one, else
  // the x or y the caller passed.
  std::int32_t key = (control && (control->control_id == kSourcePicture || control->control_id == kOutputPicture)) ? y : x;
  if (control && IsCombo(control->type) && control->window) {
    if (entry < 0) entry = static_cast<int>(SendMessageW(control->window, CB_GETCURSEL, 0, 0));
    if (entry >= 0) key = entry;
  }
  // The same control and key keep the hint and its running timer; starting over here would put the
  // hint off with every repeated call.
  if (control && work->hint_window && work->hint_control == control->control_id && work->hint_key == key) return;
  if (!control && work->hint_window && work->hint_timer) return;
  Remove(work, page_window);
  if (!control || !control->window || !page_window) return;

  const bool combo_entry = IsCombo(control->type) && entry >= 0;
  if (!control->hint_string && !combo_entry && control->type != kPresetIcons) return;
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = HintFont(page_window, dc);
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  std::u16string text;
  if (control->hint_string) {
    char16_t buffer[kTextChars] = {};
    ResLoadString(context, control->hint_string, buffer, kTextChars);
    text = buffer;
  } else if (combo_entry) {
    text = ComboEntryText(context, control, entry);
    text = text.substr(0, text.find_first_of(u"\r\n"));
  } else {
    text = PresetCellText(context, control, page_window, &x, &y);
  }
  const SIZE box = text.empty() ? SIZE{} : Measure(dc, text);
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  if (box.cx <= 0) {
    if (font) DeleteObject(font);
    return;
  }
  const RECT area = UsableArea();
  POINT at{x, y};
  ClientToScreen(page_window, &at);
  // On an area ending at 1920, a hint 200 wide at 1800 would reach 2016 with its margin, so it
  // moves to 1920 - 200 - 16 = 1704. The maximum keeps the left edge on the screen when the text
  // is too wide.
  if (at.x + box.cx + 16 > area.right) at.x = std::max<LONG>(area.right - box.cx - 16, area.left + 16);
  if (at.y + box.cy + 12 > area.bottom) at.y = std::max<LONG>(area.bottom - box.cy - 12, area.top + 12);
  work->hint_window = CreateWindowExW(0, u"STATIC", text.c_str(), WS_POPUP | WS_BORDER, at.x, at.y, box.cx + 8,
                                      box.cy + 6, page_window, nullptr,
                                      reinterpret_cast<HINSTANCE>(ResGetLanguageModule(context)), nullptr);
  if (font) DeleteObject(font);
  if (!work->hint_window) return;
  // The window gets the page's own font, not the measured copy, which is already deleted;
  // HintPaint asks for it again through WM_GETFONT.
  SendMessageW(work->hint_window, WM_SETFONT, SendMessageW(page_window, WM_GETFONT, 0, 0), FALSE);
  work->hint_control = control->control_id;
  work->hint_key = key;
  work->hint_timer = SetTimer(page_window, kHintTimer, kHintDelay, nullptr);
  work->hint_target = control->window;
}

void HintOnTimer(DriverContext* context, HWND page_window) {
  if (!context || !context->work || !context->work->hint_timer) return;
  UiWork* work = context->work;
  // Windows timers repeat, so this one is stopped at once. When a test below fails, the hint stays
  // hidden but is not destroyed.
  KillTimer(page_window, kHintTimer);
  work->hint_timer = 0;
  HWND target = work->hint_target;
  if (!work->hint_window || !target || !IsWindow(target)) return;
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT r{};
  UiPage* page = PageFindByWindow(context, page_window);
  const UiControl* control = page ? ControlFindOnPage(page, work->hint_control) : nullptr;
  const bool combo = control && (control->type == kCombo || control->type == kDropList || control->type == kOwnerCombo);
  // An open list reaches beyond the combo's own window, so the cursor is tested against the
  // dropped rectangle.
  if (!combo || !SendMessageW(target, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&r))) GetWindowRect(target, &r);
  if (cursor.x < r.left || cursor.x > r.right || cursor.y < r.top || cursor.y > r.bottom) return;
  HWND focus = GetFocus();
  HWND dialog = focus ? GetParent(focus) : nullptr;
  // The focus must be in the same dialog as the control, which may sit directly in it or one
  // window deeper.
  if (!dialog || (GetParent(target) != dialog && GetParent(GetParent(target)) != dialog)) return;
  ShowWindow(work->hint_window, SW_SHOWNOACTIVATE);
  HintPaint(context);
}

void HintPaint(DriverContext* context) {
  if (!context || !context->work || !context->work->hint_window) return;
  HWND hint = context->work->hint_window;
  HDC dc = GetDC(hint);
  if (!dc) return;
  char16_t text[kTextChars] = {};
  GetWindowTextW(hint, text, kTextChars);
  HFONT font = HintFont(hint, dc);
  HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
  const COLORREF old_colour = SetTextColor(dc, RGB(0, 0, 0));
  RECT client{};
  GetClientRect(hint, &client);
  HBRUSH brush = CreateSolidBrush(kHintColour);
  FillRect(dc, &client, brush);
  const int old_mode = SetBkMode(dc, TRANSPARENT);
  RECT inside = client;
  // With one-pixel borders, text of 100 × 16 gets a 108 × 22 window and a 106 × 20 client area,
  // which leaves 102 × 16 here.
  InflateRect(&inside, -2, -2);
  DrawTextW(dc, text, -1, &inside, DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS);
  SetTextColor(dc, old_colour);
  SetBkMode(dc, old_mode);
  if (old_font) SelectObject(dc, old_font);
  if (font) DeleteObject(font);
  DeleteObject(brush);
  ReleaseDC(hint, dc);
  // Drawing through GetDC leaves the update region alone; without this the window would keep
  // asking to be painted.
  ValidateRect(hint, nullptr);
}

}  // namespace zema::ui
