// The folders the file dialogs start in: the folder of the last file accepted in a dialog of
// the same kind, kept in the printer's section of the settings INI, or the user's documents.
// A remembered folder that no longer exists (or is no folder) is passed over.
#include <algorithm>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "file_dialogs/file_dialog.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "winsim/files.h"
#include "winsim/shell.h"

namespace zema::ui {
namespace {

constexpr int kFolderChars = MAX_PATH;

bool IsFolder(const char16_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int FileDialogRecallFolder(DriverContext* context, const UiPage* page, char16_t* out, int capacity) {
  if (!out || capacity <= 0) return 0;
  out[0] = u'\0';
  const char16_t* key = FileDialogFolderKey(page);
  const char16_t* ini = context ? PathGetSettingsIni(context) : nullptr;
  const char16_t* section = context ? ContextGetPrinterSection(context) : nullptr;
  if (!key || !ini || !section) return 0;
  char16_t folder[kFolderChars + 1] = {};
  const int length = static_cast<int>(IniReadString(section, key, u"", folder, kFolderChars + 1, ini));
  // A value longer than a path can be is no folder the dialog could have stored.
  if (length <= 0 || length > kFolderChars || length >= capacity || !IsFolder(folder)) return 0;
  std::copy_n(folder, length + 1, out);
  return length;
}

void FileDialogRememberFolder(DriverContext* context, const UiPage* page, int file_offset, const char16_t* path) {
  const char16_t* key = FileDialogFolderKey(page);
  if (!context || !path || !path[0] || file_offset <= 0 || !key) return;
  // The folder without its backslash; a drive root ("C:\") keeps it.
  const int length = file_offset == 3 ? 3 : file_offset - 1;
  if (length <= 0 || length > kFolderChars || lstrlenW(path) < length) return;
  char16_t folder[kFolderChars + 1] = {};
  std::copy_n(path, length, folder);
  const char16_t* ini = PathGetSettingsIni(context);
  const char16_t* section = ContextGetPrinterSection(context);
  if (ini && section) IniWriteString(section, key, folder, ini);
}

void FileDialogDefaultFolder(char16_t* out, int capacity) {
  if (!out || capacity <= 0) return;
  out[0] = u'\0';
  char16_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, folder)) || !folder[0])
    GetSystemDirectoryW(folder, MAX_PATH);
  const int length = lstrlenW(folder);
  if (length < capacity) std::copy_n(folder, length + 1, out);
}

bool PathCanRead(const char16_t* path) {
  if (!path || !path[0]) return false;
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace zema::ui
