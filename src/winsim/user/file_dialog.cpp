// The common file dialogs. The dialog is a real dialog (the "Look in" list of the folder levels
// cmb2, the file list lst1 with the folder's subfolders and its files of the chosen type, file
// name edit edt1, file type list cmb1, OK and Cancel), run modally like any other, so a test script types a name and presses OK. A
// hook procedure or a template gets a child dialog of its own, told CDN_INITDONE, CDN_TYPECHANGE
// and CDN_FILEOK, where it can refuse the name the user chose. Without OFN_EXPLORER a template
// is the whole dialog (the classic layout): its hook sees every message before the dialog does
// and may take it, the folder list lst2 shows the levels of the current folder, and OK with the
// name of a folder moves into it.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "internal/faults.h"
#include "internal/unicode.h"
#include "user/dialogs.h"
#include "winsim/commdlg.h"
#include "winsim/errors.h"
#include "winsim/files.h"

namespace winsim::user {
namespace {

// Run clears this at the start of each dialog and stores a code in it on failure, so after a plain
// Cancel CommDlgExtendedError returns 0. It is atomic because dialogs on different threads write
// the same variable.
std::atomic<DWORD> last_error{0};
// Carries the hook from FileDialogProc into HookTrampoline while the child dialog is being
// created, when the new window has no property yet to hold it. Creation runs on the calling
// thread, so a thread-local value cannot mix up dialogs opened at the same time on other threads.
thread_local LPOFNHOOKPROC pending_hook = nullptr;
constexpr char16_t kHookProperty[] = u"winsim file dialog hook";

// State of one open dialog. It lives on Run's stack, and the window holds a plain pointer to it,
// which stays valid because Run does not return before the modal loop ends. `ofn` is the caller's
// own structure, so writes through it are seen by the caller and by the hook. `child` stays null
// unless a hook or template was asked for.
struct FileDialog {
  OPENFILENAMEW* ofn = nullptr;
  bool save = false;
  std::u16string folder;
  std::u16string title;
  HWND child = nullptr;
};

// Null until WM_INITDIALOG has stored the pointer, so messages that arrive during creation must be
// checked for it. Only the explorer layout uses this slot; the classic layout goes through
// kClassicProperty.
FileDialog* Of(HWND hwnd) { return reinterpret_cast<FileDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

// The hook's dialog procedure: the hook takes every message, as the system hands them over.
INT_PTR HookTrampoline(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The first message finds no property, takes the hook from pending_hook and saves it on the
  // window; later messages find it there after pending_hook has been cleared. A template without a
  // hook leaves both null, and every message gets FALSE.
  auto hook = reinterpret_cast<LPOFNHOOKPROC>(GetPropW(hwnd, kHookProperty));
  if (!hook && pending_hook) {
    hook = pending_hook;
    SetPropW(hwnd, kHookProperty, reinterpret_cast<HANDLE>(hook));
  }
  return hook ? static_cast<INT_PTR>(hook(hwnd, msg, wparam, lparam)) : FALSE;
}

// Tells the child dialog about an event and returns its answer, which Accept reads as a refusal
// when it is not 0. Without a live child the result is 0, so nothing is refused. The notification
// is on the stack, so the receiver must not keep its address.
LRESULT Notify(FileDialog& d, HWND dialog, UINT code, LPWSTR file = nullptr) {
  if (!d.child || !IsWindow(d.child)) return 0;
  OFNOTIFYW notify{{dialog, 0, code}, d.ofn, file};
  return Deliver(d.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// The display names of the filter: "Text\0*.txt\0All\0*.*\0\0" gives Text, All.
std::vector<std::u16string> FilterNames(LPCWSTR filter) {
  std::vector<std::u16string> names;
  for (const WCHAR* p = filter; p && *p;) {
    std::u16string name(internal::WideView(p));
    p += name.size() + 1;
    // A name with no pattern after it ends the list. FilterPattern stops at the same place, so a
    // row number in cmb1 is also the index of its pattern.
    if (!*p) break;
    p += internal::WideLength(p) + 1;
    names.push_back(std::move(name));
  }
  return names;
}

// The pattern of the filter's entry `index` (0-based): "Text\0*.txt\0" gives *.txt; "*.*" when the
// filter has no such entry.
std::u16string FilterPattern(LPCWSTR filter, size_t index) {
  for (const WCHAR* p = filter; p && *p;) {
    p += internal::WideLength(p) + 1;
    if (!*p) break;
    std::u16string pattern(internal::WideView(p));
    p += pattern.size() + 1;
    // Compares before it counts down. With "Text\0*.txt\0All\0*.*\0\0" and index 1, *.txt is
    // passed over and index drops to 0, then *.* is returned.
    if (index-- == 0) return pattern;
  }
  return u"*.*";
}

// Accepts a drive with a slash or backslash after the colon, such as C:\a or C:/a, and names that
// begin with two backslashes. Callers put the current folder in front of anything else.
bool IsAbsolute(const std::u16string& name) {
  return (name.size() >= 3 && name[1] == u':' && (name[2] == u'\\' || name[2] == u'/')) || name.rfind(u"\\\\", 0) == 0;
}

// True for folders as well as files, which lets Validate use it for the parent path too.
bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::u16string ParentOf(const std::u16string& path) {
  size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut == 2 ? 3 : cut);
}

// The names typed: one name, or several in double quotes when more than one may be chosen.
std::vector<std::u16string> TypedNames(const std::u16string& text, bool multiple) {
  std::vector<std::u16string> names;
  if (multiple && text.find(u'"') != std::u16string::npos) {
    // Each turn takes one quoted pair and goes on after its closing quote, so "a.txt" "b.txt"
    // gives two names and the space between them is dropped. Empty pairs are skipped, and a quote
    // that is never closed ends the list.
    for (size_t at = text.find(u'"'); at != std::u16string::npos; at = text.find(u'"', at + 1)) {
      size_t end = text.find(u'"', at + 1);
      if (end == std::u16string::npos) break;
      if (end > at + 1) names.push_back(text.substr(at + 1, end - at - 1));
      at = end;
    }
    return names;
  }
  // A single name loses the spaces around it but keeps those inside. Text made only of spaces
  // gives an empty list, and then OK does nothing.
  size_t first = text.find_first_not_of(u' ');
  size_t last = text.find_last_not_of(u' ');
  if (first != std::u16string::npos) names.push_back(text.substr(first, last - first + 1));
  return names;
}

bool Ask(FileDialog& d, HWND dialog, const std::u16string& text, UINT type) {
  return MessageBoxW(dialog, text.c_str(), d.title.c_str(), type) == IDYES;
}

// Checks the chosen files as the flags ask; false (after telling the user) to stay open.
bool Validate(FileDialog& d, HWND dialog, const std::vector<std::u16string>& paths) {
  DWORD flags = d.ofn->Flags;
  if (flags & OFN_NOVALIDATE) return true;
  for (const std::u16string& path : paths) {
    std::u16string parent = ParentOf(path);
    // The folder is checked first, for saving as well as opening, so a wrong path is reported as
    // such and not as a missing file. The first path that fails ends the whole check.
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !parent.empty() && !Exists(parent)) {
      MessageBoxW(dialog, (path + u"\nPath does not exist.\nCheck the path and try again.").c_str(), d.title.c_str(),
                  MB_OK | MB_ICONWARNING);
      return false;
    }
    bool exists = Exists(path);
    // Comes before the OFN_FILEMUSTEXIST test so that, with both flags set, the user is asked
    // whether to create the file and a Yes lets the missing name through.
    if (!d.save && !exists && (flags & OFN_CREATEPROMPT)) {
      if (!Ask(d, dialog, path + u"\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION))
        return false;
    } else if (!d.save && !exists && (flags & OFN_FILEMUSTEXIST)) {
      MessageBoxW(dialog, (path + u"\nFile not found.\nCheck the file name and try again.").c_str(), d.title.c_str(),
                  MB_OK | MB_ICONWARNING);
      return false;
    }
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by reflex does not agree to replace a
    // file.
    if (d.save && exists && (flags & OFN_OVERWRITEPROMPT) &&
        !Ask(d, dialog, path + u" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2))
      return false;
  }
  return true;
}

// Writes the result into the caller's structure; false when its buffer is too small.
bool WriteResult(FileDialog& d, const std::vector<std::u16string>& paths, const std::vector<std::u16string>& names) {
  OPENFILENAMEW& ofn = *d.ofn;
  std::u16string out;
  // One file is stored as its full path with a terminator. Several are stored as the folder, then
  // each name, each with its own terminator, and one more zero at the end:
  // C:\dir\0a.txt\0b.txt\0\0.
  if (paths.size() == 1) {
    out = paths[0];
    out.push_back(0);
  } else {
    out = d.folder;
    out.push_back(0);
    for (const auto& name : names) {
      out += name;
      out.push_back(0);
    }
    out.push_back(0);
  }
  if (!ofn.lpstrFile || out.size() > ofn.nMaxFile) {
    // The first character of the buffer receives the needed length, terminators included, capped
    // at what 16 bits can hold. C:\dir\a.txt needs 13, so a buffer of 10 gets the value 13 there
    // and no path.
    if (ofn.lpstrFile && ofn.nMaxFile >= 1) ofn.lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(out.size(), 0xFFFF));
    last_error = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::copy(out.begin(), out.end(), ofn.lpstrFile);
  if (paths.size() == 1) {
    const std::u16string& path = paths[0];
    // With no separator find_last_of gives npos, and adding 1 wraps it to 0, the start of the
    // string. For C:\dir\a.txt the name starts at 7 and the dot is at 8, so nFileOffset is 7 and
    // nFileExtension is 9. A dot that is the name's first character does not count as an
    // extension.
    size_t name_at = path.find_last_of(u"\\/") + 1;
    size_t dot = path.find_last_of(u'.');
    ofn.nFileOffset = static_cast<WORD>(name_at);
    ofn.nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot > name_at ? dot + 1 : 0);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
      std::u16string title = path.substr(name_at);
      // A title too long for the caller's buffer is cut, not reported as an error; one place is
      // kept for the terminator.
      size_t n = std::min<size_t>(title.size(), ofn.nMaxFileTitle - 1);
      std::copy_n(title.begin(), n, ofn.lpstrFileTitle);
      ofn.lpstrFileTitle[n] = 0;
    }
  } else {
    // The first name starts right after the folder's terminator: C:\dir has 6 characters, so the
    // offset is 7.
    ofn.nFileOffset = static_cast<WORD>(d.folder.size() + 1);
    ofn.nFileExtension = 0;
  }
  return true;
}

// Turns the typed text into full paths, checks them, fills the caller's structure and only then
// asks the hook. The dialog stays open when no name was typed, when Validate fails or when the
// hook refuses; a result that does not fit closes it with 0.
void Accept(FileDialog& d, HWND dialog) {
  WCHAR buffer[MAX_PATH * 8];
  GetDlgItemTextW(dialog, edt1, buffer, static_cast<int>(std::size(buffer)));
  bool multiple = (d.ofn->Flags & OFN_ALLOWMULTISELECT) && !d.save;
  std::vector<std::u16string> names = TypedNames(buffer, multiple);
  if (names.empty()) return;
  std::vector<std::u16string> paths;
  for (std::u16string& name : names) {
    size_t slash = name.find_last_of(u"\\/");
    size_t dot = name.find_last_of(u'.');
    // A dot counts only after the last separator. In C:\v1.2\notes the dot belongs to the folder,
    // so with the default extension txt the name becomes notes.txt. `name` is a reference, so the
    // list handed to WriteResult carries the extension too.
    bool has_extension = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash);
    if (!has_extension && d.ofn->lpstrDefExt && *d.ofn->lpstrDefExt) {
      name += u".";
      name += internal::WideView(d.ofn->lpstrDefExt);
    }
    paths.push_back(IsAbsolute(name) ? name : d.folder + (d.folder.empty() || d.folder.back() == u'\\' ? u"" : u"\\") + name);
  }
  if (!Validate(d, dialog, paths)) return;
  // Must come before CDN_FILEOK, because the hook is handed lpstrFile and reads the chosen name
  // from it. After a refusal the buffer keeps that name until the next OK overwrites it.
  if (!WriteResult(d, paths, names)) {
    EndDialog(dialog, 0);
    return;
  }
  if (Notify(d, dialog, CDN_FILEOK, d.ofn->lpstrFile)) return;  // the hook refused the name
  if (!(d.ofn->Flags & OFN_NOCHANGEDIR) && paths.size() == 1) SetCurrentDirectoryW(ParentOf(paths[0]).c_str());
  EndDialog(dialog, 1);
}

// The classic layout keeps its state in a property: the dialog's own user data is the hook's.
constexpr char16_t kClassicProperty[] = u"winsim classic file dialog";

// The folder lists (the classic layout's lst2, the explorer layout's cmb2): the drive root
// ("C:\\"), then each folder level, the last one selected.
void FillFolders(HWND dialog, const std::u16string& folder) {
  // A dialog may have either list or neither, and one that is absent is skipped. The two need
  // different messages for the same steps because lst2 is a list box and cmb2 a combo box.
  for (const int id : {lst2, cmb2}) {
    HWND list = GetDlgItem(dialog, id);
    if (!list) continue;
    const bool combo = id == cmb2;
    SendMessageW(list, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    if (folder.size() < 3) continue;
    auto add = [&](const std::u16string& level) {
      SendMessageW(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(level.c_str()));
    };
    add(folder.substr(0, 3));
    // For C:\a\b the root is already added; this adds a and then b, and the last row, index 2,
    // becomes the selection. Doubled backslashes give empty levels, which are skipped.
    for (size_t at = 3; at < folder.size();) {
      size_t end = folder.find(u'\\', at);
      if (end == std::u16string::npos) end = folder.size();
      if (end > at) add(folder.substr(at, end - at));
      at = end + 1;
    }
    SendMessageW(list, combo ? CB_SETCURSEL : LB_SETCURSEL,
                 SendMessageW(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0) - 1, 0);
  }
}

// The file list lst1: the folder's subfolders ("[name]"), then its files that the chosen type's
// patterns ("*.zst;*.zsd") name, each group in name order.
void FillFiles(FileDialog& d, HWND dialog) {
  HWND list = GetDlgItem(dialog, lst1);
  if (!list) return;
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  const std::u16string base = d.folder + (d.folder.empty() || d.folder.back() == u'\\' ? u"" : u"\\");
  std::vector<std::u16string> folders, files;
  // Runs one search and keeps either folders or files. Folders are searched once with * so that
  // they show whatever type is chosen, while files are searched once for each pattern.
  auto each = [&](const std::u16string& pattern, bool want_folders) {
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((base + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      const std::u16string name(internal::WideView(found.cFileName));
      const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      if (name == u"." || name == u".." || folder != want_folders) continue;
      (folder ? folders : files).push_back(folder ? u"[" + name + u"]" : name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
  };
  each(u"*", true);
  const std::u16string patterns =
      FilterPattern(d.ofn->lpstrFilter, d.ofn->nFilterIndex ? d.ofn->nFilterIndex - 1 : 0);
  // nFilterIndex counts from 1, and 0 is treated as the first entry. Each piece between semicolons
  // is one search; empty pieces are skipped, since they would search for the bare folder path.
  for (size_t at = 0; at <= patterns.size();) {
    size_t end = patterns.find(u';', at);
    if (end == std::u16string::npos) end = patterns.size();
    if (end > at) each(patterns.substr(at, end - at), false);
    at = end + 1;
  }
  for (auto* group : {&folders, &files}) {
    std::sort(group->begin(), group->end());
    // A file that fits two patterns is found twice. Sorting puts the copies side by side, which
    // unique needs in order to drop them.
    group->erase(std::unique(group->begin(), group->end()), group->end());
    for (const std::u16string& name : *group) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
}

// A file picked in the file list becomes the file name.
void PickFile(HWND dialog) {
  HWND list = GetDlgItem(dialog, lst1);
  const LRESULT row = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (row < 0) return;
  WCHAR name[MAX_PATH] = {};
  // LB_GETTEXT takes no buffer size, so the length is checked first; a name that would not fit
  // with its terminator is ignored.
  if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0) >= MAX_PATH) return;
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(name));
  // A leading bracket is how FillFiles marks a subfolder, so such a row leaves the typed name
  // alone.
  if (name[0] != u'[') SetDlgItemTextW(dialog, edt1, name);
}

// OK in the classic layout: a folder's name moves into that folder, a pattern stays to be
// listed, any other name is the chosen file.
void ClassicOk(FileDialog& d, HWND dialog) {
  WCHAR buffer[MAX_PATH * 2] = {};
  GetDlgItemTextW(dialog, edt1, buffer, static_cast<int>(std::size(buffer)));
  const std::vector<std::u16string> names = TypedNames(buffer, false);
  if (names.empty() || names[0].find_first_of(u"*?") != std::u16string::npos) return;
  std::u16string path = IsAbsolute(names[0]) ? names[0]
                                              : d.folder + (d.folder.empty() || d.folder.back() == u'\\' ? u"" : u"\\") + names[0];
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    // Drops a trailing backslash so that later joins add exactly one, but keeps it for a root such
    // as C:\, which is 3 characters long.
    if (path.size() > 3 && path.back() == u'\\') path.pop_back();
    d.folder = path;
    FillFolders(dialog, d.folder);
    FillFiles(d, dialog);
    SetDlgItemTextW(dialog, edt1, u"");
    return;
  }
  Accept(d, dialog);
}

INT_PTR ClassicProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    auto* d = reinterpret_cast<FileDialog*>(lparam);
    // Stored before anything else, since the messages that follow look the state up here. The
    // controls are filled before the hook runs, so the hook sees a complete dialog and can change
    // it; for this message it gets the OPENFILENAMEW as its lparam.
    SetPropW(hwnd, kClassicProperty, reinterpret_cast<HANDLE>(d));
    OPENFILENAMEW& ofn = *d->ofn;
    for (const auto& name : FilterNames(ofn.lpstrFilter))
      SendDlgItemMessageW(hwnd, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendDlgItemMessageW(hwnd, cmb1, CB_SETCURSEL, ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0, 0);
    if (ofn.lpstrFile && ofn.nMaxFile && ofn.lpstrFile[0]) SetDlgItemTextW(hwnd, edt1, ofn.lpstrFile);
    FillFolders(hwnd, d->folder);
    FillFiles(*d, hwnd);
    if ((ofn.Flags & OFN_ENABLEHOOK) && ofn.lpfnHook)
      return static_cast<INT_PTR>(ofn.lpfnHook(hwnd, msg, wparam, reinterpret_cast<LPARAM>(&ofn)));
    return TRUE;
  }
  auto* d = reinterpret_cast<FileDialog*>(GetPropW(hwnd, kClassicProperty));
  // Messages sent before WM_INITDIALOG have no state yet and go neither to the hook nor to the
  // code below.
  if (!d) return FALSE;
  // `d` was read above, so the hook still gets WM_DESTROY, but messages after it find no state.
  if (msg == WM_DESTROY) RemovePropW(hwnd, kClassicProperty);
  if ((d->ofn->Flags & OFN_ENABLEHOOK) && d->ofn->lpfnHook && d->ofn->lpfnHook(hwnd, msg, wparam, lparam)) return TRUE;
  if (msg != WM_COMMAND) return FALSE;
  switch (LOWORD(wparam)) {
    case IDOK: ClassicOk(*d, hwnd); return TRUE;
    case IDCANCEL: EndDialog(hwnd, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR FileDialogProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    auto* d = reinterpret_cast<FileDialog*>(lparam);
    SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
    OPENFILENAMEW& ofn = *d->ofn;
    for (const auto& name : FilterNames(ofn.lpstrFilter)) {
      SendDlgItemMessageW(hwnd, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendDlgItemMessageW(hwnd, cmb1, CB_SETCURSEL, ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0, 0);
    if (ofn.lpstrFile && ofn.nMaxFile && ofn.lpstrFile[0]) SetDlgItemTextW(hwnd, edt1, ofn.lpstrFile);
    FillFolders(hwnd, d->folder);
    FillFiles(*d, hwnd);
    if (ofn.Flags & (OFN_ENABLEHOOK | OFN_ENABLETEMPLATE)) {
      std::optional<DialogTemplate> t;
      if (ofn.Flags & OFN_ENABLETEMPLATE) {
        size_t size = 0;
        const BYTE* bytes = FindDialogResource(ofn.hInstance, ofn.lpTemplateName, size);
        if (bytes) t = ParseDialogTemplate(bytes, size);
        if (!t) {
          last_error = CDERR_FINDRESFAILURE;
          EndDialog(hwnd, 0);
          return FALSE;
        }
      } else {
        // A hook without a template still needs a window to receive messages, so it gets a child
        // dialog with no controls.
        t = DialogTemplate{};
      }
      // Whatever style the template asks for, the result has to be a visible child inside the main
      // dialog, so the popup, caption and system menu bits are removed.
      t->style = (t->style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD | DS_CONTROL | WS_VISIBLE;
      pending_hook = (ofn.Flags & OFN_ENABLEHOOK) ? ofn.lpfnHook : nullptr;
      d->child = CreateDialogFromTemplate(ofn.hInstance, *t, hwnd, HookTrampoline, reinterpret_cast<LPARAM>(&ofn), true);
      // Cleared once the child exists, so that a dialog created later on this thread cannot pick
      // up this hook.
      pending_hook = nullptr;
    }
    // Sent after `child` is set, as Notify has no receiver before that, and after the controls are
    // filled.
    Notify(*d, hwnd, CDN_INITDONE);
    return TRUE;
  }
  FileDialog* d = Of(hwnd);
  if (!d) return FALSE;
  if (msg == WM_COMMAND) {
    switch (LOWORD(wparam)) {
      case IDOK: Accept(*d, hwnd); return TRUE;
      case IDCANCEL: EndDialog(hwnd, 0); return TRUE;
      case cmb1:
        if (HIWORD(wparam) == CBN_SELCHANGE) {
          // The combo box counts from 0 and nFilterIndex from 1. It is stored before FillFiles,
          // which picks its patterns by it, and before the hook is told, so both see the new type.
          d->ofn->nFilterIndex = static_cast<DWORD>(SendDlgItemMessageW(hwnd, cmb1, CB_GETCURSEL, 0, 0) + 1);
          FillFiles(*d, hwnd);
          Notify(*d, hwnd, CDN_TYPECHANGE);
        }
        return TRUE;
      case lst1:
        if (HIWORD(wparam) == LBN_SELCHANGE) PickFile(hwnd);
        return TRUE;
      default: return FALSE;
    }
  }
  return FALSE;
}

// Builds the explorer layout in memory, in dialog units. Each label stands just before its control
// because the label's underlined letter moves the focus to the next control that can take it, so
// keep the pairs in order.
DialogTemplate FileDialogTemplate(const FileDialog& d) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_CENTER;
  t.title = d.title;
  t.cx = 280;
  t.cy = 160;
  AddItem(t, u"Static", d.save ? u"Save &in:" : u"Look &in:", 0x0443, SS_LEFT, 7, 9, 60, 8);
  AddItem(t, u"ComboBox", u"", cmb2, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 7, 140, 80);
  AddItem(t, u"ListBox", u"", lst1, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 25, 266, 80);
  AddItem(t, u"Static", u"File &name:", stc3, SS_LEFT, 7, 117, 60, 8);
  AddItem(t, u"Edit", u"", edt1, ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 70, 115, 140, 12);
  AddItem(t, u"Static", d.save ? u"Save as &type:" : u"Files of &type:", 0x0441, SS_LEFT, 7, 135, 60, 8);
  AddItem(t, u"ComboBox", u"", cmb1, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 70, 133, 140, 80);
  AddItem(t, u"Button", d.save ? u"&Save" : u"&Open", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 220, 114, 50, 14);
  AddItem(t, u"Button", u"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 220, 132, 50, 14);
  return t;
}

// Checks the structure, picks the starting folder and the layout, and runs the dialog until it
// closes. Each early return stores its own error code, and no window exists yet at that point.
BOOL Run(LPOPENFILENAMEW ofn, bool save) {
  last_error = 0;
  if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAMEW) && ofn->lStructSize != OPENFILENAME_SIZE_VERSION_400W)) {
    last_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLEHOOK) && !ofn->lpfnHook) {
    last_error = CDERR_NOHOOK;
    return FALSE;
  }
  if ((ofn->Flags & OFN_ENABLETEMPLATE) && !ofn->hInstance) {
    last_error = CDERR_NOHINSTANCE;
    return FALSE;
  }
  FileDialog d;
  d.ofn = ofn;
  d.save = save;
  d.title = ofn->lpstrTitle ? std::u16string(internal::WideView(ofn->lpstrTitle)) : (save ? u"Save As" : u"Open");
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
    d.folder = internal::WideView(ofn->lpstrInitialDir);
  } else {
    WCHAR current[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, current);
    // GetCurrentDirectoryW returns the size it needs when the buffer is too small, so a value of
    // MAX_PATH or more means `current` holds no path and the folder is left empty.
    d.folder = std::u16string(current, n < MAX_PATH ? n : 0);
  }
  if (d.folder.size() > 3 && d.folder.back() == u'\\') d.folder.pop_back();
  HWND owner = ofn->hwndOwner ? GetAncestor(ofn->hwndOwner, GA_ROOT) : nullptr;
  HWND dialog = nullptr;
  // Only a template without OFN_EXPLORER gives the classic layout. A hook alone, even without
  // OFN_EXPLORER, goes to the built-in dialog and gets a child there.
  if ((ofn->Flags & OFN_ENABLETEMPLATE) && !(ofn->Flags & OFN_EXPLORER)) {
    size_t size = 0;
    const BYTE* bytes = FindDialogResource(ofn->hInstance, ofn->lpTemplateName, size);
    std::optional<DialogTemplate> t;
    if (bytes) t = ParseDialogTemplate(bytes, size);
    if (!t) {
      last_error = CDERR_FINDRESFAILURE;
      return FALSE;
    }
    dialog = CreateDialogFromTemplate(ofn->hInstance, *t, owner, ClassicProc, reinterpret_cast<LPARAM>(&d), false);
  } else {
    dialog = CreateDialogFromTemplate(nullptr, FileDialogTemplate(d), owner, FileDialogProc, reinterpret_cast<LPARAM>(&d),
                                      false);
  }
  if (!dialog) {
    last_error = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  // Accept closes the dialog with 1 on success; Cancel and the failures in this code use 0, which
  // the caller sees as FALSE.
  return RunModalLoop(dialog, owner, 0) == 1 ? TRUE : FALSE;
}

}  // namespace
}  // namespace winsim::user

WINSIM_API BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW lpofn) {
  if (winsim::internal::FailNow("GetOpenFileNameW")) return FALSE;
  return winsim::user::Run(lpofn, false);
}

WINSIM_API BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW lpofn) {
  if (winsim::internal::FailNow("GetSaveFileNameW")) return FALSE;
  return winsim::user::Run(lpofn, true);
}

WINSIM_API DWORD WINAPI CommDlgExtendedError(void) { return winsim::user::last_error; }
