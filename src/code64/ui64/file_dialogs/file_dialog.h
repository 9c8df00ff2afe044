// The common file dialogs of the pages: the settings files (presets) opened, saved and
// exported, a bitmap chosen for a picture watermark, option files chosen or written for
// overlays, and a colour-matching file. A page of the page table whose flags name a file-dialog
// kind opens the system's file dialog instead of a dialog of its own; the folder of the last
// accepted file is remembered per kind in the printer's settings INI.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"
#include "winsim/commdlg.h"

namespace zema::ui {

// Page flags that make a page a file dialog, in the order the kind is looked for.
inline constexpr std::uint16_t kFileOpenSettings = 0x100, kFileSaveSettings = 0x200, kFileProfile = 0x4000,
                               kFilePicture = 0x400, kFileSaveOption = 0x800, kFileOpenOption = 0x1000,
                               kFileExportSettings = 0x2000, kFileSpoolFolder = 0x8000;
// The operations a settings-file dialog leaves for its opener.
inline constexpr std::uint16_t kFileOpSave = 5001, kFileOpLoad = 5002, kFileOpDelete = 5003;
// The buffers of one dialog, in characters each.
inline constexpr int kFileDialogChars = 1025;
// The message that names a settings file that cannot be loaded whole: damaged, nothing taken.
inline constexpr unsigned kMsgSettingsFileDamaged = 10091;

// The file-dialog kind of a page (one of the flags above), 0 for a page that is no file dialog.
std::uint16_t FileDialogKind(const UiPage* page);
bool PageIsFileDialog(const UiPage* page);
// "*.zst", "*.zpo", "*.bmp" or "*.zcm": the names the page's dialog lists.
const char16_t* PageGetFileNamePattern(const UiPage* page);
// The settings-INI key the kind's folder is remembered under; null for a kind that keeps none.
const char16_t* FileDialogFolderKey(const UiPage* page);
// True when `tail` (the last four characters of a name) is the pattern's extension, each
// letter as in the pattern or in upper case, or when the pattern is "*.*".
bool FileDialogHasDefaultExtension(const UiPage* page, const char16_t* tail);

// The remembered folder of the page's kind, when one is stored and still is a folder; answers
// its length (0: none, the dialog starts in the default folder).
int FileDialogRecallFolder(DriverContext* context, const UiPage* page, char16_t* out, int capacity);
// Remembers the folder of `path` (the first file_offset - 1 characters, a drive root with its
// backslash) under the kind's key; nothing for an empty path, offset 0 or a kind without key.
void FileDialogRememberFolder(DriverContext* context, const UiPage* page, int file_offset, const char16_t* path);
// The folder that a dialog of no remembered folder starts in: the user's documents.
void FileDialogDefaultFolder(char16_t* out, int capacity);
// True when the file opens for reading.
bool PathCanRead(const char16_t* path);

// Checks of the chosen file after the dialog; 1 accepted, 0 refused (after the message).
int FileDialogCheckSettingsSave(HWND owner, DriverContext* context, const char16_t* path);
int FileDialogCheckProfile(HWND owner, DriverContext* context, const char16_t* path);
int FileDialogCheckBitmap(HWND owner, DriverContext* context, const char16_t* path);
int FileDialogCheckName(HWND owner, DriverContext* context, const char16_t* path);
int FileDialogCheckSettingsExport(HWND owner, DriverContext* context, const char16_t* path);
// The number of names in a dialog's result of `size` characters: one path, or a folder and
// the names picked in it.
int FileDialogCountPicked(const char16_t* result, int size);
// Loads every picked settings file on trial (the working settings stay as they were); 1 when
// every file loaded, 0 at the first that did not, which the person is told of: one that cannot
// be read whole is named damaged (a refused header or a locked setting is told by the load).
int FileDialogLoadPickedFiles(HWND owner, DriverContext* context, const UiPage* page, const char16_t* result);

// Fills the dialog's flags, title, filter, initial name and folder.
void FileDialogPrepare(DriverContext* context, const UiPage* page, OPENFILENAMEW* open);
// Runs the dialog and checks the chosen file; non-zero when a file was accepted.
int FileDialogRun(HWND owner, DriverContext* context, const UiPage* page, OPENFILENAMEW* open, char16_t* file);
// The fields every file dialog of a page fills alike: the owner, the resource library and the
// page's template, the name and folder buffers (kFileDialogChars each), the context and the hook.
void FileDialogFillCommon(OPENFILENAMEW* open, DriverContext* context, const UiPage* page, HWND owner, char16_t* file,
                          char16_t* folder);
// The hook procedure of the dialogs.
UINT_PTR CALLBACK FileDialogHook(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The whole sub-dialog of a file-dialog page: prepared, run, and the operation the dialog chose
// (save, load, delete) carried out on the accepted file. Answers the dialog's result.
INT_PTR FileDialogOpenPage(DriverContext* context, UiPage* page, HWND owner);

}  // namespace zema::ui
