// The font lists of the watermark dialogs (see watermark_fonts.h). The faces are the machine's
// TrueType faces (SysInstalledFaces).
#include "modules/watermark_fonts.h"

#include <optional>
#include <string>
#include <vector>

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/user_lists.h"
#include "system/services.h"

namespace zema::ui {
namespace {

// Room for 32 characters and a terminator, LF_FACESIZE being 32.
constexpr int kFaceChars = LF_FACESIZE + 1;

int FaceRows(HWND list) { return static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0)); }

std::u16string RowText(HWND list, int row) {
  const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
  // CB_GETLBTEXT takes no buffer size, so the length has to be checked beforehand. An error or a
  // text of 33 characters or more yields an empty string.
  if (length <= 0 || length >= kFaceChars) return {};
  char16_t text[kFaceChars] = {};
  SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  return text;
}

// The comparison is exact, including case. An empty face is turned away first, because RowText
// also gives an empty string for rows it can't read and those would match.
int FindRow(HWND list, const std::u16string& face) {
  if (face.empty()) return -1;
  for (int row = 0, rows = FaceRows(list); row < rows; ++row)
    if (RowText(list, row) == face) return row;
  return -1;
}

std::u16string StoredFace(DriverContext* context, int face_item) {
  char16_t face[kFaceChars] = {};
  if (const ModelItem* item = ItemFind(context, face_item)) ItemDescGetString(context, item, face, kFaceChars);
  return face;
}

// Empty when no default is available; FindRow then reports -1 and the callers fall back to row 0.
std::u16string DefaultFace(DriverContext* context) {
  char16_t face[kFaceChars] = {};
  return UserListGetDefaultStampFont(context, face, kFaceChars) ? face : u"";
}

// The face the administrator fixed for a dialog's default button, when its defaults are locked.
std::optional<std::u16string> LockedFace(DriverContext* context, int page_id) {
  constexpr int kHeaderFooterPage = 1024, kCopyGuardPage = 4017;
  const bool defaults = ItemGetValue(context, item::zdmLock000InfoBitDefault, nullptr) != 0;
  const bool header_footer = ItemGetValue(context, item::zdmLock001InfoBitHeaderFooter, nullptr) != 0;
  int item = 0;
  // Page 1024 follows either lock, while page 4017 follows the defaults lock only. Any other page
  // has no locked face.
  if (page_id == kHeaderFooterPage && (defaults || header_footer)) item = item::zdmHFFontName;
  if (page_id == kCopyGuardPage && defaults) item = item::zdmCopyProtectFontName;
  if (!item) return std::nullopt;
  return StoredFace(context, item);
}

// The list shows `row`; its setting takes the row and, when asked, the face setting its name.
void Choose(DriverContext* context, UiControl* list, HWND window, int row, int face_item, bool take_face) {
  // Covers the -1 of a list without a selection, and row 0 of an empty list; neither the list nor
  // the settings change then.
  if (row < 0 || row >= FaceRows(window)) return;
  SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  // CB_SETCURSEL sends no selection notification to the dialog, so the setting has to be written
  // here.
  if (list->item) ItemSetUiValueOfControl(context, list, row);
  if (!take_face) return;
  const std::u16string face = RowText(window, row);
  if (ModelItem* item = ItemFind(context, face_item)) ItemDescSetString(context, item, face.c_str());
}

}  // namespace

// Rebuilds the list from the installed faces, then selects the stored face, else the default stamp
// font, else the first row.
void WatermarkFillFontList(DriverContext* context, UiPage* page, UiControl* list, int face_item) {
  HWND window = ControlGetWindow(page, list);
  if (!context || !window) return;
  SendMessageW(window, CB_RESETCONTENT, 0, 0);
  for (const std::u16string& face : SysInstalledFaces()) {
    const LRESULT row = SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
    if (row >= 0) SendMessageW(window, CB_SETITEMDATA, static_cast<WPARAM>(row), row);
  }
  const int stored = FindRow(window, StoredFace(context, face_item));
  if (stored >= 0) {
    // The stored face is already right; only the row is written, as its number depends on the
    // faces installed now.
    Choose(context, list, window, stored, face_item, false);
    return;
  }
  // The stored face is not in the list, so the replacement is also written to the face setting,
  // keeping the setting and the list in step.
  const int fallback = FindRow(window, DefaultFace(context));
  Choose(context, list, window, fallback >= 0 ? fallback : 0, face_item, true);
}

void WatermarkTakeFont(DriverContext* context, UiPage* page, UiControl* list, int face_item) {
  HWND window = ControlGetWindow(page, list);
  if (!context || !window) return;
  Choose(context, list, window, static_cast<int>(SendMessageW(window, CB_GETCURSEL, 0, 0)), face_item, true);
}

void WatermarkResetFont(DriverContext* context, UiPage* page, int face_item, int list_id) {
  UiControl* list = ControlFindOnPage(page, list_id);
  HWND window = ControlGetWindow(page, list);
  if (!context || !window) return;
  // A locked face takes the place of the default one. If the chosen face isn't in the list, the
  // first row is used instead.
  const int row = FindRow(window, LockedFace(context, page->page_id).value_or(DefaultFace(context)));
  Choose(context, list, window, row >= 0 ? row : 0, face_item, true);
}

INT_PTR WatermarkFontListMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                                 int list_id, int default_id, int face_item) {
  constexpr int kCbnSelChange = 1;
  const int id = control->control_id;
  const bool command = message == WM_COMMAND && LOWORD(wparam) == id;
  if (id == list_id) {
    if (message == WM_INITDIALOG) {
      // Filling comes before the refresh because it sets the row that the control's item holds.
      WatermarkFillFontList(context, page, control, face_item);
      ControlRefresh(context, page, control);
      return 1;
    }
    if (!command) return 0;
    // Only a changed selection is stored; the list's other notifications are consumed without
    // effect.
    if (HIWORD(wparam) == kCbnSelChange) WatermarkTakeFont(context, page, control, face_item);
    return 1;
  }
  if (id == default_id && command) {
    // The button's own command runs first, so the font chosen afterwards is what remains in the
    // list and its settings.
    ControlCommand(context, page, control, wparam, 0);
    WatermarkResetFont(context, page, face_item, list_id);
    return 1;
  }
  return 0;
}

}  // namespace zema::ui
