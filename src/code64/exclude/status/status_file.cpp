// The settings-file status item (1): a set loads a settings file that the property sheets saved
// into the handle's settings; a get reads the preset name and comment stored in such a file and
// leaves the settings as they were.
#include <cstring>
#include <string>

#include "api/api_errors.h"
#include "api/devmode_steps.h"
#include "api/file_checks.h"
#include "api/job_code_bridge.h"
#include "api/setting_lookups.h"
#include "caps/caps_handlers.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/undo.h"
#include "status/status_items.h"
#include "storage/item_persistence.h"
#include "storage/settings_file.h"
#include "system/services.h"
#include "winsim/files.h"
#include "winsim/profile.h"

namespace zema {
namespace {

constexpr std::int32_t kRecordSize = 824;
constexpr std::uint32_t kPathOffset = 4, kPathBytes = 260;
// Job-code fields: the user code is fetched; owner, passwords, user ID, document name and the
// authentication user name are handed back after the load.
constexpr std::uint32_t kFetchUserCode = 0x1;
constexpr std::uint32_t kStoreAfterLoad = 0x2 | 0x4 | 0x8 | 0x10 | 0x80 | 0x800;

// The record's path as UTF-16 when it is absolute and names an existing file.
bool FilePath(const void* record, char16_t (&path)[MAX_PATH + 1]) {
  const char* text = static_cast<const char*>(record) + kPathOffset;
  const std::size_t length = strnlen(text, kPathBytes);
  if (length == kPathBytes) return false;
  const std::u16string wide = SysAnsiToWideText(std::string(text, length));
  if (wide.size() > MAX_PATH) return false;
  std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
  return DrvApiPathIsAbsolute(path) && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::int32_t StatusFileSet(DriverContext* context, std::uint32_t, void* record, void*, std::int32_t) {
  const std::int32_t method = static_cast<std::int32_t>(ItemGetValue(context, item::zdmPrnMethod, nullptr));
  if (method == 5 || method == 7) return -1;
  char16_t path[MAX_PATH + 1] = {};
  if (!FilePath(record, path)) return StatusSetError(context, kApiErrorBadPath), -1;
  if (ItemIsAnyLockSet(context) && !SettingsFileCheckLocks(context, path, ContextGetPrinterName(context), 0)) return -1;
  if (context->work) context->work->chapter_loaded = 1;
  SettingsFileLoad(context->printer, path, 0, context);
  DrvApiClearMarginsWhenOff(context);
  DrvJobCodeImport(context, kFetchUserCode);
  DrvJobCodeExport(context, kStoreAfterLoad);
  if (SettingsFileGetLastStatus(context) == kZstStatusHeaderRefused)
    return StatusSetError(context, kApiErrorHeaderMismatch), -1;
  PrnDataSaveUserSections(context);
  return 1;
}

std::int32_t StatusFileGet(DriverContext* context, std::uint32_t, void* record, std::uint32_t) {
  if (!record) return kRecordSize;
  char16_t path[MAX_PATH + 1] = {};
  if (!FilePath(record, path)) return StatusSetError(context, kApiErrorBadPath), -1;
  DevmodePushUndo(context);
  SettingsFileLoad(context->printer, path, kZstQuiet, context);
  const bool refused = SettingsFileGetLastStatus(context) == kZstStatusHeaderRefused;
  DevmodePopUndo(context, true);
  if (refused) return StatusSetError(context, kApiErrorHeaderMismatch), -1;
  // The texts lie in the section the load read: the driver's for a file a plain save wrote, the
  // printer's in a file of an older driver.
  ContextGetDriverName(context);
  const char16_t* section = SettingsFileIsModelLevel(context, path) ? context->work->driver_name
                                                                      : ContextGetPrinterName(context);
  StatusReadPresetTexts(section, u"wdmPresetName", u"wdmPresetComment", path, record);
  return kRecordSize;
}

void StatusReadPresetTexts(const char16_t* section, const char16_t* name_key, const char16_t* comment_key,
                           const char16_t* path, void* record) {
  char16_t wide[kCommentChars + 1] = {};
  auto read = [&](const char16_t* key, std::uint32_t offset, std::uint32_t chars) {
    wide[0] = u'\0';
    const DWORD length = GetPrivateProfileStringW(section, key, u"", wide, chars + 1, path);
    char* field = static_cast<char*>(record) + offset;
    CapsAnsiEntry(field, static_cast<int>(chars) + 1, wide, static_cast<int>(length));
  };
  read(name_key, kNameOffset, kNameChars);
  read(comment_key, kCommentOffset, kCommentChars);
  // Each two-character "\n" of the comment becomes CR LF, as far as the field holds.
  char* field = static_cast<char*>(record) + kCommentOffset;
  std::string text(field, strnlen(field, kCommentChars + 1));
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  std::memset(field, 0, kCommentChars + 1);
  std::memcpy(field, out.data(), out.size() < kCommentChars ? out.size() : kCommentChars);
}

}  // namespace zema
