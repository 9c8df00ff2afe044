// The spool-folder dialog: the folder for the intermediate spool files, picked in the file
// dialog's classic layout (the page's own template with a name box and a folder list). It starts
// in the folder stored for all printers, else in this printer's, else in the default folder; OK
// with a folder's name moves into it, OK with an empty name stores the folder shown, for all
// printers (the driver key) or for this printer (its printer data) as the check box says. The
// default folder is stored as an empty value, which every reader takes for the default.
#include "file_dialogs/spool_folder.h"

#include <memory>
#include <new>

#include "context/driver_context.h"
#include "file_dialogs/file_dialog.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pages/page_dialog.h"
#include "storage/printer_data.h"
#include "winsim/commdlg.h"
#include "winsim/files.h"

namespace zema::ui {
namespace {

constexpr char16_t kValueName[] = u"SpoolDirectory";
constexpr int kAllPrintersBox = 2897, kDefaultButton = 2887;
constexpr int kFolderList = lst2, kNameBox = edt1;
// The value's buffer: 1,025 characters, as the dialog's other buffers.
constexpr DWORD kValueBytes = kFileDialogChars * sizeof(char16_t);

bool IsSpoolFolderDialog(HWND dialog) { return GetDlgItem(dialog, kAllPrintersBox) != nullptr; }

// The folder the folder list shows: its first entry (the drive root) and each further entry up
// to the selected one, without a trailing backslash (a drive root keeps its own).
std::u16string ShownFolder(HWND dialog) {
  HWND list = GetDlgItem(dialog, kFolderList);
  if (!list) return {};
  const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
  std::u16string folder;
  for (LRESULT i = 0; i <= selected; ++i) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0 || folder.size() + static_cast<size_t>(length) + 1 >= static_cast<size_t>(kFileDialogChars)) return {};
    std::u16string entry(static_cast<size_t>(length) + 1, u'\0');
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(static_cast<size_t>(length));
    folder += entry;
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  }
  if (folder.size() > 3) folder.pop_back();
  return folder;
}

// The default button restores the default folder: it has nothing to do while the dialog shows it.
void ShowDefaultButtonState(HWND dialog) {
  char16_t fallback[kFileDialogChars] = {};
  SpoolFolderDefault(fallback, kFileDialogChars);
  if (HWND button = GetDlgItem(dialog, kDefaultButton))
    EnableWindow(button, lstrcmpiW(ShownFolder(dialog).c_str(), fallback) != 0);
}

void StoreFolder(DriverContext* context, const std::u16string& picked) {
  char16_t fallback[kFileDialogChars] = {};
  SpoolFolderDefault(fallback, kFileDialogChars);
  const std::u16string value = lstrcmpiW(picked.c_str(), fallback) == 0 ? std::u16string() : picked;
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(char16_t));
  if (ItemGetValue(context, item::wdmSpoolDirectoryAll, nullptr) == 1) {
    PrnDataWriteDriverKey(kValueName, value.c_str(), bytes);
  } else {
    PrnDataWriteValue(context->printer, value.c_str(), bytes, REG_SZ, kValueName);
  }
}

// The folder the dialog starts in, and which of the two stored values it came from.
void StartFolder(DriverContext* context, char16_t* folder) {
  ItemSetValue(context, item::wdmSpoolDirectoryAll, 0);
  if (!PrnDataReadDriverKey(kValueName, folder, kValueBytes)) {
    folder[0] = u'\0';
    PrnDataWriteDriverKey(kValueName, u"", sizeof(char16_t));
  }
  if (folder[0]) {
    ItemSetValue(context, item::wdmSpoolDirectoryAll, 1);
    return;
  }
  if (!PrnDataReadValue(context->printer, folder, kValueBytes, kValueName)) {
    folder[0] = u'\0';
    PrnDataWriteValue(context->printer, u"", sizeof(char16_t), REG_SZ, kValueName);
  }
  folder[kFileDialogChars - 1] = u'\0';
  if (!folder[0]) SpoolFolderDefault(folder, kFileDialogChars);
}

struct SpoolFolderBlock {
  OPENFILENAMEW open;
  char16_t file[kFileDialogChars];
  char16_t folder[kFileDialogChars];
};

}  // namespace

void SpoolFolderDefault(char16_t* out, int capacity) {
  char16_t windows[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
  out[0] = u'\0';
  if (length == 0 || length >= MAX_PATH || capacity <= static_cast<int>(length) + 5) return;
  lstrcpyW(out, windows);
  lstrcatW(out, u"\\temp");
  if (GetFileAttributesW(out) == INVALID_FILE_ATTRIBUTES) lstrcpyW(out, windows);
}

INT_PTR SpoolFolderHook(DriverContext* context, HWND dialog, UINT message, WPARAM wparam, bool* handled) {
  *handled = false;
  if (!context || !context->work || !IsSpoolFolderDialog(dialog)) return 0;
  if (message == WM_INITDIALOG) {
    CheckDlgButton(dialog, kAllPrintersBox,
                   ItemGetValue(context, item::wdmSpoolDirectoryAll, nullptr) == 1 ? BST_CHECKED : BST_UNCHECKED);
    ShowDefaultButtonState(dialog);
    // The name field shows the chosen folder once the common part has filled the folder list.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFolderList, LBN_SELCHANGE), 0);
    return 0;  // the common part answers
  }
  if (message != WM_COMMAND) return 0;
  switch (LOWORD(wparam)) {
    case kDefaultButton: {
      // The dialog moves into the default folder as though its name had been typed.
      char16_t fallback[kFileDialogChars] = {};
      SpoolFolderDefault(fallback, kFileDialogChars);
      SetDlgItemTextW(dialog, kNameBox, fallback);
      context->work->sheet_accepted = 0;
      SendMessageW(dialog, WM_COMMAND, IDOK, 0);
      *handled = true;
      return 1;
    }
    case kAllPrintersBox:
      ItemSetValue(context, item::wdmSpoolDirectoryAll, IsDlgButtonChecked(dialog, kAllPrintersBox) == BST_CHECKED ? 1 : 0);
      *handled = true;
      return 0;
    case IDOK: {
      PageEndFollowUp(context);
      char16_t name[kFileDialogChars] = {};
      GetDlgItemTextW(dialog, kNameBox, name, kFileDialogChars);
      // The name field showing the chosen folder itself (as the dialog fills it) takes that folder.
      if (lstrcmpW(name, u"*.*") == 0 || lstrcmpiW(name, ShownFolder(dialog).c_str()) == 0) name[0] = u'\0';
      *handled = true;
      if (name[0]) {
        // The dialog moves into the folder typed once this answer is given; the folder list
        // tells of its new selection afterwards.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFolderList, LBN_SELCHANGE), 0);
        return 0;
      }
      const std::u16string shown = ShownFolder(dialog);
      if (!shown.empty()) StoreFolder(context, shown);
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      return 1;
    }
    case kFolderList:
      if (HIWORD(wparam) == LBN_SELCHANGE) {
        ShowDefaultButtonState(dialog);
        SetDlgItemTextW(dialog, kNameBox, ShownFolder(dialog).c_str());
      }
      return 0;
    default: return 0;
  }
}

INT_PTR SpoolFolderRun(DriverContext* context, UiPage* page, HWND owner) {
  std::unique_ptr<SpoolFolderBlock> block(new (std::nothrow) SpoolFolderBlock{});
  if (!block) return 0;
  OPENFILENAMEW& open = block->open;
  FileDialogFillCommon(&open, context, page, owner, block->file, block->folder);
  // The classic layout: the page's template is the whole dialog.
  open.Flags = OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
  StartFolder(context, block->folder);
  const BOOL picked = GetOpenFileNameW(&open);
  if (!picked && CommDlgExtendedError()) PageEndFollowUp(context);
  PageEndFollowUp(context);
  return picked;
}

}  // namespace zema::ui
