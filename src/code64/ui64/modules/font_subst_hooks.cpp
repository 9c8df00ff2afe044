// The font substitution pages: the table editor of the device sheet (1009) and the read-only
// table of the document sheet (4004). The TrueType list shows each installed face with the
// device font that prints in its place; picking a device font for the selected face rebuilds
// the table at once, and the defaults button brings back the printer's default table. What the
// page changed goes with the sheet's Cancel.
#include "modules/ui_modules.h"

#include <string>
#include <vector>

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "devmode/private_devmode.h"
#include "features/font_subst/font_subst.h"
#include "pages/page_defaults.h"
#include "pages/page_helpers.h"
#include "pages/page_refresh.h"
#include "storage/font_tables.h"

namespace zema::ui {
namespace {

constexpr int kTablePage = 1009, kUserPage = 4004;
constexpr int kFaceList = 2385, kDeviceList = 2384, kFaceShown = 2383, kUserFaceShown = 2291, kDefaults = 2386;
constexpr int kLineChars = 80;

struct EnumTarget {
  HWND list;
  bool faces;  // the substitution list; else a combo of face names
  DriverContext* context;
};

std::u16string Line(HWND list, LRESULT row) {
  char16_t text[kLineChars + 1] = {};
  if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0) > kLineChars) return {};
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  return text;
}

void ShowFace(UiPage* page, const std::u16string& face) {
  if (HWND shown = PageItemWindow(page, kFaceShown)) SetWindowTextW(shown, face.c_str());
  if (HWND shown = PageItemWindow(page, kUserFaceShown)) SetWindowTextW(shown, face.c_str());
}

// The device-font row of the selected face's substitute is selected (and scrolled to the top
// where the list cannot be used).
void FollowSelection(UiPage* page) {
  HWND faces = PageItemWindow(page, kFaceList), devices = PageItemWindow(page, kDeviceList);
  const LRESULT row = faces ? SendMessageW(faces, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (row < 0) return;
  const std::u16string line = Line(faces, row);
  ShowFace(page, FontSubstLineFace(line));
  if (!devices) return;
  const std::u16string device = FontSubstLineDevice(line);
  const LRESULT count = SendMessageW(devices, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (Line(devices, i) != device) continue;
    SendMessageW(devices, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    if (!IsWindowEnabled(devices)) SendMessageW(devices, LB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
    return;
  }
}

int CALLBACK FaceProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM parameter) {
  auto* target = reinterpret_cast<EnumTarget*>(parameter);
  if (!font || !target || !(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == u'@') return 1;
  const std::u16string face = font->lfFaceName;
  if (target->faces) {
    const std::u16string line = FontSubstListEntry(face, ItemFindSubstituteFont(target->context, face));
    SendMessageW(target->list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  } else {
    const LRESULT row = SendMessageW(target->list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
    if (row >= 0) SendMessageW(target->list, CB_SETITEMDATA, static_cast<WPARAM>(row), row);
  }
  return 1;
}

void FillFaces(DriverContext* context, UiPage* page) {
  HWND faces = PageItemWindow(page, kFaceList);
  if (!faces) return;
  SendMessageW(faces, WM_SETREDRAW, FALSE, 0);
  SendMessageW(faces, LB_RESETCONTENT, 0, 0);
  EnumTarget target{faces, true, context};
  // The screen's device context: the desktop's fonts.
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesW(dc, nullptr, FaceProc, reinterpret_cast<LPARAM>(&target));
  ReleaseDC(nullptr, dc);
  SendMessageW(faces, WM_SETREDRAW, TRUE, 0);
  SendMessageW(faces, LB_SETCURSEL, 0, 0);
  ShowFace(page, FontSubstLineFace(Line(faces, 0)));
  // The printer-font list shows the first face's substitute chosen, as a pick of that face
  // would: a list with nothing chosen beside a chosen face reads as a face without a printer font.
  if (HWND devices = PageItemWindow(page, kDeviceList)) {
    SendMessageW(devices, LB_SETTOPINDEX, 0, 0);
    SendMessageW(devices, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
  FollowSelection(page);
}

void FillDevices(DriverContext* context, UiPage* page) {
  HWND devices = PageItemWindow(page, kDeviceList);
  if (!devices) return;
  SendMessageW(devices, WM_SETREDRAW, FALSE, 0);
  SendMessageW(devices, LB_RESETCONTENT, 0, 0);
  const int count = ItemCountDeviceFonts(context);
  for (int i = 0; i < count; ++i) {
    const std::u16string name = ItemGetDeviceFontName(context, i);
    if (!name.empty() && name[0] != u'@') SendMessageW(devices, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendMessageW(devices, WM_SETREDRAW, TRUE, 0);
  // Filled after the face list: the selected face's substitute is chosen now.
  FollowSelection(page);
  InvalidateRect(devices, nullptr, TRUE);
}

void StoreTable(DriverContext* context, HWND faces) {
  const LRESULT count = SendMessageW(faces, LB_GETCOUNT, 0, 0);
  std::vector<std::u16string> lines;
  for (LRESULT i = 0; i < count; ++i) lines.push_back(Line(faces, i));
  FontSubstStoreLines(context, lines.data(), static_cast<int>(lines.size()));
}

// A device font picked for the selected face: the face's line is rebuilt and the table with it.
void PickDevice(DriverContext* context, UiPage* page) {
  HWND faces = PageItemWindow(page, kFaceList), devices = PageItemWindow(page, kDeviceList);
  const LRESULT row = faces ? SendMessageW(faces, LB_GETCURSEL, 0, 0) : LB_ERR;
  const LRESULT device = devices ? SendMessageW(devices, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (row < 0 || device < 0) return;
  const std::u16string line = FontSubstListEntry(FontSubstLineFace(Line(faces, row)), Line(devices, device));
  SendMessageW(faces, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(line.c_str()));
  SendMessageW(faces, LB_DELETESTRING, static_cast<WPARAM>(row + 1), 0);
  SendMessageW(faces, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  StoreTable(context, faces);
  PageMarkChanged(page);
}

void DrawRow(const DRAWITEMSTRUCT* draw, bool faces) {
  if (!draw || !(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return;
  HDC dc = draw->hDC;
  const RECT& r = draw->rcItem;
  const bool disabled = !IsWindowEnabled(draw->hwndItem);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const COLORREF back = GetSysColor(disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
  const COLORREF fore = GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  if (draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    const std::u16string line =
        draw->itemID == static_cast<UINT>(-1) ? std::u16string() : Line(draw->hwndItem, static_cast<LRESULT>(draw->itemID));
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    const COLORREF old_back = SetBkColor(dc, back);
    SetTextColor(dc, fore);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int y = r.top + ((r.bottom - r.top) - metrics.tmHeight) / 2;
    const int middle = r.left + (r.right - r.left) / 2;
    const std::u16string face = faces ? FontSubstLineFace(line) : line.substr(0, kFontSubstFaceColumn + 1);
    RECT left = r;
    if (faces) left.right = middle - 1;
    ExtTextOutW(dc, r.left, y, ETO_CLIPPED | ETO_OPAQUE, &left, face.c_str(), static_cast<UINT>(face.size()), nullptr);
    if (faces) {
      const std::u16string device = FontSubstLineDevice(line);
      RECT right = r;
      right.left = middle;
      ExtTextOutW(dc, middle, y, ETO_CLIPPED | ETO_OPAQUE, &right, device.c_str(), static_cast<UINT>(device.size()), nullptr);
      MoveToEx(dc, middle - 1, r.top, nullptr);
      LineTo(dc, middle - 1, r.bottom);
      MoveToEx(dc, r.left, r.bottom - 1, nullptr);
      LineTo(dc, r.right, r.bottom - 1);
    }
    SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
    SetBkColor(dc, old_back);
  }
  if ((draw->itemAction & ODA_FOCUS) || (draw->itemState & ODS_FOCUS)) DrawFocusRect(dc, &r);
}

INT_PTR PageMessage(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!control_id) return 0;
  if (message == WM_COMMAND && LOWORD(wparam) != control_id) return 0;
  if (message == WM_DRAWITEM && (control_id == kFaceList || control_id == kDeviceList)) {
    DrawRow(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), control_id == kFaceList);
    return 1;
  }
  if (control_id == kFaceList) {
    if (message == WM_INITDIALOG) {
      FillFaces(context, page);
      return 1;
    }
    if (message == WM_COMMAND && HIWORD(wparam) == LBN_SELCHANGE) {
      FollowSelection(page);
      return 1;
    }
    return 0;
  }
  if (control_id == kDeviceList) {
    if (message == WM_INITDIALOG) {
      FillDevices(context, page);
      return 1;
    }
    if (message == WM_COMMAND && HIWORD(wparam) == LBN_SELCHANGE) {
      PickDevice(context, page);
      return 1;
    }
    return 0;
  }
  if (control_id == kDefaults && page->page_id == kTablePage && message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
    ItemReplaceFontTable(context, 0, nullptr);
    FillFaces(context, page);
    PageMarkChanged(page);
    PageRefresh(context, page, 1);
    return 1;
  }
  return 0;
}

}  // namespace

INT_PTR FontSubstControlHook(DriverContext* context, int page_id, int control_id, UINT message, WPARAM wparam,
                             LPARAM lparam, void*) {
  if (!context || !context->work || (page_id != kTablePage && page_id != kUserPage)) return 0;
  UiPage* page = PageFind(context, page_id);
  return page ? PageMessage(context, page, control_id, message, wparam, lparam) : 0;
}

int FontSubstUiEventHook(DriverContext* context, int event, void* argument, void* data) {
  if (event != kEventPageShowsDefaults) return FontSubstEventHook(context, event, argument, data);
  // The table editor's settings are the table itself: its defaults are the printer's default table.
  auto* query = static_cast<PageDefaultsQuery*>(argument);
  if (!context || !query || !query->page || query->page->page_id != kTablePage) return 0;
  query->answer = PrnDataFontTableIsDefault(context->printer, context) ? kPageAtDefaults : kPageNotAtDefaults;
  return 1;
}

}  // namespace zema::ui
