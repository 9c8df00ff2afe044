// A file-dialog page run: the dialog's fields filled for its kind, the system's file dialog
// shown with the hook, the chosen file checked and its folder remembered, and what the
// settings-file dialog chose to do (save, load, delete) carried out for the page that opened it.
#include <algorithm>
#include <memory>
#include <new>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "features/presets/preset_list.h"
#include "install/package_export.h"
#include "file_dialogs/file_dialog.h"
#include "file_dialogs/spool_folder.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "pages/page_dialog.h"
#include "pages/page_hooks.h"
#include "pages/page_refresh.h"
#include "pages/preset_lists.h"
#include "storage/settings_file.h"
#include "system/services.h"
#include "tables/model_tables.h"
#include "texts/messages.h"
#include "texts/strings.h"
#include "winsim/files.h"

namespace zema::ui {
namespace {

constexpr int kExplorerFeature = 17;
// The controls whose press opened the dialog, as the page procedure kept it.
constexpr int kPresetLoadButton = 2142, kPresetSaveButton = 2705, kSettingsSaveButton = 3241,
              kSettingsRestoreButton = 3242, kPrintTypeButtonA = 2033, kPrintTypeButtonB = 2042;
// The controls whose items hold a chosen file.
constexpr int kProfileFileControl = 2825, kPictureFileControl = 2341, kOptionFileControl = 2586;
constexpr int kBillingControl = 3238;
constexpr unsigned kMsgNotSaved = 10092;
constexpr DWORD kOpenMany = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
constexpr DWORD kSaveOne = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
constexpr DWORD kOpenOne = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_HIDEREADONLY;

// One dialog's structure and its buffers, allocated together by the opener.
struct FileDialogBlock {
  OPENFILENAMEW open;
  char16_t file[kFileDialogChars];
  char16_t folder[kFileDialogChars];
  char16_t title[kFileDialogChars];
  char16_t filter[kFileDialogChars];
  char16_t extension[8];
};

unsigned TitleOf(std::uint16_t kind, int command) {
  switch (kind) {
    case kFileOpenSettings: return command == kSettingsRestoreButton ? 5003 : 5002;
    case kFileSaveSettings: return command == kSettingsSaveButton ? 5010 : 5003;
    case kFileProfile: return 917;
    case kFilePicture: return 5004;
    case kFileSaveOption: return 5008;
    case kFileOpenOption: return 5009;
    case kFileExportSettings: return 5003;
    default: return 0;
  }
}

unsigned FilterTextOf(std::uint16_t kind) {
  switch (kind) {
    case kFileProfile: return 918;
    case kFilePicture: return 377;
    case kFileSaveOption:
    case kFileOpenOption: return 433;
    default: return 376;
  }
}

DWORD FlagsOf(int command) {
  switch (command) {
    case kPresetLoadButton: return kOpenMany;
    case kSettingsSaveButton:
    case kPresetSaveButton:
    case kPrintTypeButtonA:
    case kPrintTypeButtonB: return kSaveOne;
    default: return kOpenOne;
  }
}

// Appends `text` and its NUL to the filter at `at`; false when it does not fit.
bool AppendFilterPart(char16_t* filter, int& at, const char16_t* text) {
  const int length = lstrlenW(text);
  if (at + length + 2 > kFileDialogChars) return false;
  std::copy_n(text, length + 1, filter + at);
  at += length + 1;
  return true;
}

void BuildFilter(DriverContext* context, std::uint16_t kind, const char16_t* pattern, char16_t* filter) {
  int at = 0;
  char16_t description[kFileDialogChars] = {};
  ResLoadString(context, FilterTextOf(kind), description, kFileDialogChars);
  AppendFilterPart(filter, at, description);
  AppendFilterPart(filter, at, pattern);
  if (kind == kFileProfile) {
    ResLoadString(context, 920, description, kFileDialogChars);
    AppendFilterPart(filter, at, description);
    AppendFilterPart(filter, at, u"*.*");
  }
  filter[at] = u'\0';
}

// The string a kind's item holds: the file last chosen for it.
void KindItemText(DriverContext* context, std::uint16_t kind, char16_t* text) {
  text[0] = u'\0';
  switch (kind) {
    case kFileProfile: ItemGetStringOfControl(context, kProfileFileControl, text, kFileDialogChars); break;
    case kFilePicture: ItemGetStringOfControl(context, kPictureFileControl, text, kFileDialogChars); break;
    case kFileOpenOption: ItemGetStringOfControl(context, kOptionFileControl, text, kFileDialogChars); break;
    case kFileSaveOption:
      if (const ModelItem* item = ItemFind(context, item::wdmOvlPath)) ItemDescGetString(context, item, text, kFileDialogChars);
      break;
    default: break;
  }
}

void StoreKindItem(DriverContext* context, std::uint16_t kind, const char16_t* path) {
  switch (kind) {
    case kFileProfile: ItemSetStringOfControl(context, kProfileFileControl, path); break;
    case kFilePicture: ItemSetStringOfControl(context, kPictureFileControl, path); break;
    case kFileOpenOption: ItemSetStringOfControl(context, kOptionFileControl, path); break;
    case kFileSaveOption:
      if (ModelItem* item = ItemFind(context, item::wdmOvlPath)) ItemDescSetString(context, item, path);
      break;
    default: break;
  }
}

// The folder part of a path: before its last backslash, a drive root keeping its backslash.
void FolderOf(const char16_t* path, char16_t* out) {
  const int length = lstrlenW(path);
  int cut = -1;
  for (int i = 0; i < length; ++i)
    if (path[i] == u'\\') cut = i;
  const int keep = cut < 0 ? length : (cut == 2 ? 3 : cut);
  std::copy_n(path, keep, out);
  out[keep] = u'\0';
}

void InitialFolder(DriverContext* context, const UiPage* page, std::uint16_t kind, bool from_item, const char16_t* name,
                   char16_t* folder) {
  folder[0] = u'\0';
  if (!from_item) {
    if (FileDialogRecallFolder(context, page, folder, kFileDialogChars) > 0) return;
  } else if (kind == kFileSaveOption || PathCanRead(name)) {
    FolderOf(name, folder);
    return;
  }
  FileDialogDefaultFolder(folder, kFileDialogChars);
}

int CheckAndStore(HWND owner, DriverContext* context, const UiPage* page, std::uint16_t kind, const char16_t* file) {
  switch (kind) {
    case kFileOpenSettings: return FileDialogLoadPickedFiles(owner, context, page, file);
    case kFileSaveSettings: return FileDialogCheckSettingsSave(owner, context, file);
    case kFileExportSettings: return FileDialogCheckSettingsExport(owner, context, file);
    case kFileProfile:
      if (!FileDialogCheckProfile(owner, context, file)) return 0;
      break;
    case kFilePicture:
      if (!FileDialogCheckBitmap(owner, context, file)) return 0;
      break;
    case kFileSaveOption:
    case kFileOpenOption:
      if (!FileDialogCheckName(owner, context, file)) return 0;
      break;
    default: return 1;
  }
  StoreKindItem(context, kind, file);
  return 1;
}

bool IsSaveKind(std::uint16_t kind) {
  return kind == kFileSaveSettings || kind == kFileSaveOption || kind == kFileExportSettings;
}

// What the settings-file dialog chose, carried out on the accepted file.
void CarryOut(DriverContext* context, const char16_t* file) {
  switch (context->work->file_operation) {
    case kFileOpSave: {
      // The batch-install package goes beside it, so other printers can start from these settings;
      // the settings template then follows the settings last saved. What was saved is the file's
      // now: no setting counts as changed since. A save that failed (a full disk, a folder that
      // cannot be written) says so, and the changes stay marked: they are still nowhere but here.
      if (!InstallSaveSettingsWithPackage(context->printer, file, context)) {
        ResMessageBoxWithText(context, nullptr, kMsgNotSaved, file);
        break;
      }
      ItemClearChangedMarks(context);
      SettingsFileWriteTemplate(context->printer, file, 0, context);
      ItemClearChangedMarks(context);
      break;
    }
    case kFileOpLoad: {
      if (!SettingsFileLoad(context->printer, file, 0, context)) {
        // A refused header or a locked setting has been told by the load itself; anything else
        // that kept the file from loading whole is damage the trial load could not see.
        const std::uint32_t status = context->work->settings_file_status;
        if (status != kZstStatusHeaderRefused && status != kZstStatusLocked)
          ResMessageBoxWithText(context, nullptr, kMsgSettingsFileDamaged, file);
        break;
      }
      PageReinitWatermarkList(context);
      PageRefreshFinishLists(context);
      PageRefreshTrayLists(context);
      PageRefreshPresetLists(context);
      PageRefreshOutputTrayLists(context);
      PageRefreshPaperLists(context);
      UiPage* basic = PageFind(context, kBasicPage);
      if (basic && basic->window) PageShowBillingCode(context, GetDlgItem(basic->window, kBillingControl));
      break;
    }
    case kFileOpDelete:
      if (DeleteFileW(file)) InstallDeleteBatchPackage(file, context);
      break;
    default: break;
  }
}

}  // namespace

void FileDialogPrepare(DriverContext* context, const UiPage* page, OPENFILENAMEW* open) {
  const std::uint16_t kind = FileDialogKind(page);
  const char16_t* pattern = PageGetFileNamePattern(page);
  const int command = context->work->file_dialog_command;
  open->Flags = FlagsOf(command);
  if (open->lpstrTitle) ResLoadString(context, TitleOf(kind, command), const_cast<char16_t*>(open->lpstrTitle), kFileDialogChars);
  if (open->lpstrFilter) BuildFilter(context, kind, pattern, const_cast<char16_t*>(open->lpstrFilter));
  char16_t* name = open->lpstrFile;
  KindItemText(context, kind, name);
  const bool from_item = name[0] != u'\0';
  if (!from_item) lstrcpyW(name, pattern);
  if (open->lpstrInitialDir)
    InitialFolder(context, page, kind, from_item, name, const_cast<char16_t*>(open->lpstrInitialDir));
}

int FileDialogRun(HWND owner, DriverContext* context, const UiPage* page, OPENFILENAMEW* open, char16_t* file) {
  UiWork* work = context->work;
  const int command = work->file_dialog_command;
  if (command == kSettingsRestoreButton) work->file_operation = kFileOpLoad;
  if (command == kSettingsSaveButton || command == kPresetSaveButton) work->file_operation = kFileOpSave;
  const std::uint16_t kind = FileDialogKind(page);
  const BOOL shown = IsSaveKind(kind) ? GetSaveFileNameW(open) : GetOpenFileNameW(open);
  const DWORD error = CommDlgExtendedError();
  int result = shown ? CheckAndStore(owner, context, page, kind, file) : 0;
  if (!work->sheet_accepted) result = 0;
  if (result) {
    FileDialogRememberFolder(context, page, open->nFileOffset, file);
    std::copy_n(file, kFileDialogChars, PresetGetFileDialogResult(context));
    PresetSetFileNameOffset(open->nFileOffset);
  } else {
    work->sheet_accepted = 0;
    if (error) PageEndFollowUp(context);
  }
  PageEndFollowUp(context);
  return result;
}

UINT_PTR CALLBACK FileDialogHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* context = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_COMMAND) {
    bool handled = false;
    const INT_PTR answer = SpoolFolderHook(context, dialog, message, wparam, &handled);
    if (handled) return static_cast<UINT_PTR>(answer);
  }
  switch (message) {
    case WM_INITDIALOG: {
      const auto* open = reinterpret_cast<const OPENFILENAMEW*>(lparam);
      if (open) SetWindowLongPtrW(dialog, DWLP_USER, open->lCustData);
      if (SysIsVistaOrLater()) {
        // The Explorer layout's hook dialog is a child of the system's dialog; the classic
        // layout's is the dialog itself.
        const bool child = (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_CHILD) != 0;
        HWND frame = child && GetParent(dialog) ? GetParent(dialog) : dialog;
        SetWindowLongPtrW(frame, GWL_EXSTYLE, GetWindowLongPtrW(frame, GWL_EXSTYLE) & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
      }
      bool handled = false;
      if (open) SpoolFolderHook(reinterpret_cast<DriverContext*>(open->lCustData), dialog, message, wparam, &handled);
      return 1;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header && header->code == static_cast<UINT>(CDN_FILEOK)) {
        if (!SysIsBuildFeatureOn(kExplorerFeature)) return 0;
        if (context && context->work) {
          PageEndFollowUp(context);
          context->work->sheet_accepted = 1;
        }
      }
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
      return 1;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: return 1;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL && context && context->work) {
        PageEndFollowUp(context);
        context->work->sheet_accepted = 0;
      }
      return 0;
    default: return 0;
  }
}

void FileDialogFillCommon(OPENFILENAMEW* open, DriverContext* context, const UiPage* page, HWND owner, char16_t* file,
                          char16_t* folder) {
  open->lStructSize = sizeof *open;
  open->hwndOwner = owner;
  open->hInstance = reinterpret_cast<HINSTANCE>(ResGetLanguageModule(context));
  open->lpstrFile = file;
  open->nMaxFile = kFileDialogChars;
  open->lpstrInitialDir = folder;
  open->lCustData = reinterpret_cast<LPARAM>(context);
  open->lpfnHook = FileDialogHook;
  open->lpTemplateName = MAKEINTRESOURCEW(page->page_id);
}

INT_PTR FileDialogOpenPage(DriverContext* context, UiPage* page, HWND owner) {
  // The spool-folder dialog picks a folder in a layout of its own.
  if (FileDialogKind(page) == kFileSpoolFolder) return SpoolFolderRun(context, page, owner);
  std::unique_ptr<FileDialogBlock> block(new (std::nothrow) FileDialogBlock{});
  if (!block) return 0;
  OPENFILENAMEW& open = block->open;
  FileDialogFillCommon(&open, context, page, owner, block->file, block->folder);
  open.lpstrFilter = block->filter;
  open.nFilterIndex = 1;
  open.lpstrTitle = block->title;
  // "*.zst" gives the default extension "zst".
  lstrcpyW(block->extension, PageGetFileNamePattern(page) + 2);
  open.lpstrDefExt = block->extension;
  FileDialogPrepare(context, page, &open);
  context->work->file_operation = 0;
  const int result = FileDialogRun(owner, context, page, &open, block->file);
  if (result) CarryOut(context, block->file);
  return result;
}

}  // namespace zema::ui
