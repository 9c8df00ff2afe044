// The stamp of a printer's stored settings: one printer-data read and a look at two files.
#include "storage/settings_stamp.h"

#include "clients/bidi_client.h"
#include "context/driver_context.h"
#include "context/open_memo.h"
#include "model/model_cache.h"
#include "storage/paths.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/spooler.h"

namespace zema {
namespace {

// The file's identity, or absence; false when the file can be neither looked at nor found missing.
bool FileState(const char16_t* path, std::optional<ModelSourceStamp>* state) {
  *state = std::nullopt;
  if (path == nullptr || path[0] == u'\0') return true;
  *state = ModelSourceStampByName(path);
  if (*state) return true;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace

SettingsStamp SettingsStampTake(DriverContext* context, StampFiles files) {
  SettingsStamp stamp;
  if (context == nullptr || context->work == nullptr) return stamp;
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(context->printer, const_cast<LPWSTR>(u"ChangeID"), &type,
                      reinterpret_cast<LPBYTE>(&stamp.change_id), sizeof stamp.change_id, &needed) != ERROR_SUCCESS ||
      type != REG_DWORD || needed != sizeof stamp.change_id)
    return stamp;
  // Both files lie by the settings folder, a machine value: worked out once for the stamp (or
  // for the open that takes it) rather than once for each file.
  std::optional<ContextOpenMemo> memo;
  if (!ContextOpenMemo::Of(context)) memo.emplace(context);
  char16_t settings_ini[MAX_PATH] = {}, bidi_ini[MAX_PATH] = {};
  if (const char16_t* path = PathGetSettingsIni(context)) lstrcpynW(settings_ini, path, MAX_PATH);
  if (files == StampFiles::kSettingsOnly || !BidiIniPath(context, bidi_ini)) bidi_ini[0] = u'\0';
  stamp.known = FileState(settings_ini, &stamp.settings_ini) && FileState(bidi_ini, &stamp.bidi_ini);
  return stamp;
}

}  // namespace zema
