// The information icon beside a disabled or locked control: a small static window that the
// layout pass places left of the control. It carries the control record as its user data, so
// it is found again as the page's child with that record that is not the control itself; a
// click on it (or the space bar) explains why the control cannot be changed.
#include "context/context_open.h"
#include "context/driver_context.h"
#include "controls/control_values.h"
#include "texts/strings.h"
#include "items/control_lookup.h"
#include "items/item_helpers.h"
#include "modules/build_features.h"
#include "pages/page_refresh.h"

namespace zema::ui {
namespace {

// Puts a small icon beside a control, keeps it there and runs its window procedure.
// PageShowInfoIcon creates or reuses the icon and moves it into place, and PageFindInfoIcon is the
// lookup that showing and removing share. No list of icons is kept: each message goes through
// PlaceOf, which works out the context from the parent dialog and the control from the icon's user
// data. Focus and cursor state live in the context's work area, so all icons of a context share
// them.
constexpr int kIconSize = 20;
constexpr DWORD kIconStyle = 0x5081000E;  // WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | SS_BITMAP
constexpr int kIconId = 0xFFFF;           // never a control's id

// The procedure of the static class that the icons replace, kept once for the process.
WNDPROC g_static_procedure = nullptr;

WNDPROC StaticProcedure() { return g_static_procedure ? g_static_procedure : DefWindowProcW; }

struct IconPlace {
  DriverContext* context;
  UiPage* page;
  UiControl* control;
};

// Any of the three members may come back null, so callers test what they use.
IconPlace PlaceOf(HWND icon) {
  HWND page_window = GetParent(icon);
  auto* context = page_window ? reinterpret_cast<DriverContext*>(GetWindowLongPtrW(page_window, DWLP_USER)) : nullptr;
  UiPage* page = context && context->work ? PageFindByWindow(context, page_window) : nullptr;
  return {context, page, reinterpret_cast<UiControl*>(GetWindowLongPtrW(icon, GWLP_USERDATA))};
}

void Place(UiPage* page, const UiControl* control, HWND icon) {
  RECT rect{};
  GetWindowRect(control->window, &rect);
  // A control no taller than the icon shares its bottom edge with it, a taller one its top edge.
  // With top 100 and bottom 114 the icon starts at 94 and ends at 114.
  POINT at{rect.left - kIconSize, rect.bottom - rect.top <= kIconSize ? rect.bottom - kIconSize : rect.top};
  ScreenToClient(page->window, &at);
  // A control at client x 12 would put the icon at -8; it is held at 0 and overlaps the control's
  // first 8 pixels instead of being cut off.
  if (at.x < 0) at.x = 0;
  if (at.y < 0) at.y = 0;
  // Inserting the icon after the control also puts it next in the dialog's tab order, which
  // follows the z-order.
  SetWindowPos(icon, control->window, at.x, at.y, kIconSize, kIconSize, SWP_NOACTIVATE);
}

void Explain(const IconPlace& place) {
  if (!place.context || !place.control) return;
  const bool locked = IsFeatureLevel(2) &&
                      ((place.control->flags2 & 1) || ControlIsLocked(place.context, place.control));
  // The lock text needs both a locked control and a text of its own; otherwise the disabled text
  // is used, even for a locked control. If that id is 0 too, the box opens with an empty message.
  const unsigned id = locked && place.control->lock_string ? place.control->lock_string : place.control->disabled_string;
  char16_t text[kTextChars + 1] = {};
  if (id) ResLoadString(place.context, id, text, kTextChars);
  const char16_t* caption = ContextGetPrinterName(place.context);
  MessageBoxW(place.control->window, text, caption ? caption : u"", MB_ICONINFORMATION);
}

void Paint(HWND icon, const IconPlace& place) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(icon, &paint);
  RECT client{};
  GetClientRect(icon, &client);
  // The picture: an "i" on the system's information colour.
  HBRUSH brush = CreateSolidBrush(RGB(0, 90, 200));
  FillRect(dc, &client, brush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  DrawTextW(dc, u"i", 1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // WM_SETFOCUS leaves this mark and the first paint uses it up, so a later repaint draws no frame
  // until the focus arrives again.
  if (place.context && place.context->work->icon_focus == icon && GetFocus() == icon) {
    DrawFocusRect(dc, &client);
    place.context->work->icon_focus = nullptr;
  }
  EndPaint(icon, &paint);
}

}  // namespace

HWND PageFindInfoIcon(UiPage* page, const UiControl* control) {
  if (!page || !page->window) return nullptr;
  for (HWND child = GetWindow(page->window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (child == control->window) continue;
    // The record alone does not identify an icon, since another child may carry it too; a child
    // with the control's own id is passed over.
    if (reinterpret_cast<const UiControl*>(GetWindowLongPtrW(child, GWLP_USERDATA)) == control &&
        GetDlgCtrlID(child) != control->control_id)
      return child;
  }
  return nullptr;
}

// May be called again for the same control: an icon that exists is only moved. The page and the
// control must have their windows.
void PageShowInfoIcon(DriverContext* context, UiPage* page, UiControl* control) {
  HWND icon = PageFindInfoIcon(page, control);
  if (!icon) {
    icon = CreateWindowExW(0, u"STATIC", u"", kIconStyle, 0, 0, kIconSize, kIconSize, page->window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIconId)),
                           reinterpret_cast<HINSTANCE>(ResGetLanguageModule(context)), nullptr);
    if (!icon) return;
    // The record is stored before the procedure is replaced, so ControlInfoIconProc finds its
    // control from its first message on.
    SetWindowLongPtrW(icon, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    const auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(icon, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlInfoIconProc)));
    if (!g_static_procedure) g_static_procedure = previous;
  }
  Place(page, control, icon);
}

void PageRemoveInfoIcon(UiPage* page, const UiControl* control) {
  if (HWND icon = PageFindInfoIcon(page, control)) DestroyWindow(icon);
}

LRESULT CALLBACK ControlInfoIconProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const IconPlace place = PlaceOf(window);
  switch (message) {
    case WM_NCPAINT: return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      if (message == WM_SETFOCUS && place.context) place.context->work->icon_focus = window;
      RECT rect{};
      GetWindowRect(window, &rect);
      MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
      InvalidateRect(GetParent(window), &rect, TRUE);
      break;
    }
    case WM_PAINT: Paint(window, place); return 0;
    case WM_NCHITTEST:
      // The comparison makes the swap happen only on entry, so saved_cursor is not overwritten
      // with the hand itself. The capture keeps mouse moves coming after the pointer has left the
      // icon, which is how leaving is noticed.
      if (place.context && place.context->work->hand_cursor && GetCursor() != place.context->work->hand_cursor) {
        place.context->work->saved_cursor = SetCursor(place.context->work->hand_cursor);
        SetCapture(window);
      }
      return HTCLIENT;
    case WM_MOUSEMOVE: {
      RECT client{};
      GetClientRect(window, &client);
      // Under capture the coordinates can be negative; the casts to short keep the sign, so 0xFFFB
      // reads as -5 and not 65531.
      const POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      if (at.x < 0 || at.y < 0 || !PtInRect(&client, at)) {
        ReleaseCapture();
        break;
      }
      return 1;
    }
    case WM_LBUTTONDOWN:
      if (place.context && place.context->work->pressed_cursor) SetCursor(place.context->work->pressed_cursor);
      return 0;
    case WM_LBUTTONUP:
      if (place.context && place.context->work->hand_cursor) SetCursor(place.context->work->hand_cursor);
      Explain(place);
      return 0;
    case WM_KEYUP:
      if (wparam == VK_SPACE) {
        Explain(place);
        return 0;
      }
      break;
    default: break;
  }
  return CallWindowProcW(StaticProcedure(), window, message, wparam, lparam);
}

}  // namespace zema::ui
