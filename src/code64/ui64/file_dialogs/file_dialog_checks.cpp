// The checks of a file chosen in a file dialog, before anything is made of it: a settings file
// to write must fit a path and must not overwrite a read-only preset, a bitmap and a
// colour-matching file must be what they claim to be; and the settings files picked to be
// opened are each loaded on trial, so a file that would not load is refused as a whole.
#include "context/context_open.h"
#include "context/driver_context.h"
#include "features/colour/colour_profiles.h"
#include "file_dialogs/file_dialog.h"
#include "items/item_helpers.h"
#include "modules/undo.h"
#include "pages/bitmap_reader.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"
#include "texts/messages.h"
#include "winsim/files.h"

namespace zema::ui {
namespace {

constexpr unsigned kMsgPathTooLong = 10024, kMsgFileReadOnly = 374, kMsgNotBitmap = 10043, kMsgNotProfile = 10077;
constexpr int kLongestPath = 259;
constexpr std::uint32_t kTrialLoad = 0x20004;
constexpr int kResultScan = 2 * kFileDialogChars;

int Refuse(HWND owner, DriverContext* context, unsigned message) {
  ResMessageBoxButtons(context, owner, message, MB_OK);
  return 0;
}

bool Exists(const char16_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// One settings file loaded and, for a printer whose name is not its driver's, written back in
// this printer's form; the working settings are put back either way. 0 when it loaded.
std::uint32_t LoadOnTrial(DriverContext* context, const char16_t* path) {
  DevmodePushUndo(context);
  context->work->settings_file_status = 0;
  const int loaded = SettingsFileLoad(context->printer, path, kTrialLoad, context);
  // A file that could not be taken at all counts as unreadable, whatever status it left.
  std::uint32_t status = context->work->settings_file_status;
  if (!loaded && status == kZstStatusRan) status = kZstStatusUnreadable;
  ContextGetDriverName(context);
  const char16_t* printer = ContextGetPrinterName(context);
  if (status == 0 && printer && lstrcmpW(printer, context->work->driver_name) != 0)
    SettingsFileSave(context->printer, path, kTrialLoad, context);
  DevmodePopUndo(context, true);
  return status;
}

// The trial of one picked file; true when it loaded. A file that could not be taken whole is
// named damaged; a refused header or a locked setting has been told by the load itself.
bool Tried(HWND owner, DriverContext* context, const char16_t* path) {
  const std::uint32_t status = LoadOnTrial(context, path);
  if (status == kZstStatusUnreadable) ResMessageBoxWithText(context, owner, kMsgSettingsFileDamaged, path);
  return status == 0;
}

}  // namespace

int FileDialogCheckSettingsSave(HWND owner, DriverContext* context, const char16_t* path) {
  if (!path || !path[0]) return 0;
  if (lstrlenW(path) >= kLongestPath) return Refuse(owner, context, kMsgPathTooLong);
  if (Exists(path) && !PresetIsWritable(context, path)) return Refuse(owner, context, kMsgFileReadOnly);
  return 1;
}

int FileDialogCheckProfile(HWND owner, DriverContext* context, const char16_t* path) {
  if (!path || !path[0]) return 0;
  return ColorCheckIccProfile(path) ? 1 : Refuse(owner, context, kMsgNotProfile);
}

int FileDialogCheckBitmap(HWND owner, DriverContext* context, const char16_t* path) {
  if (!path || !path[0]) return 0;
  int width = 0, height = 0;
  HBITMAP bitmap = ResLoadBmpFile(path, &width, &height);
  if (!bitmap) return Refuse(owner, context, kMsgNotBitmap);
  DeleteObject(bitmap);
  return 1;
}

int FileDialogCheckName(HWND, DriverContext*, const char16_t* path) { return path && path[0] ? 1 : 0; }

int FileDialogCheckSettingsExport(HWND owner, DriverContext* context, const char16_t* path) {
  if (!path || !path[0]) return 0;
  if (lstrlenW(path) >= kLongestPath) return Refuse(owner, context, kMsgPathTooLong);
  context->work->file_operation = kFileOpSave;
  return 1;
}

int FileDialogCountPicked(const char16_t* result, int size) {
  if (!result || size <= 0 || !result[0]) return 0;
  int count = 1;
  for (int i = 0; i + 1 < size; ++i) {
    if (result[i] != u'\0') continue;
    if (result[i + 1] == u'\0') break;
    ++count;
  }
  return count;
}

int FileDialogLoadPickedFiles(HWND owner, DriverContext* context, const UiPage*, const char16_t* result) {
  ContextResetPickedFileCount(context);
  if (!result || !result[0]) return 0;
  const int count = FileDialogCountPicked(result, kResultScan);
  ContextSetPickedFileCount(context, static_cast<std::uint32_t>(count));
  // Several names follow the folder they were picked in.
  const int files = count > 1 ? count - 1 : 1;
  if (count == 1) return Tried(owner, context, result) ? 1 : 0;
  char16_t path[kFileDialogChars];
  const int folder_length = lstrlenW(result);
  const char16_t* name = result + folder_length + 1;
  for (int i = 0; i < files; ++i) {
    const int name_length = lstrlenW(name);
    const bool slash = folder_length > 0 && result[folder_length - 1] == u'\\';
    if (folder_length + 1 + name_length >= kFileDialogChars) return 0;
    lstrcpyW(path, result);
    if (!slash) lstrcatW(path, u"\\");
    lstrcatW(path, name);
    if (!Tried(owner, context, path)) return 0;
    name += name_length + 1;
  }
  return 1;
}

}  // namespace zema::ui
