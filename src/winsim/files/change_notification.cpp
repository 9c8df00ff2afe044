// Change notifications of a folder, over the machine's store change count (see
// sync/store_change_notice.h): a write to any file through the file or profile functions, by any
// process, signals every folder's notification.
#include "internal/faults.h"
#include "internal/handles.h"
#include "sync/store_change_notice.h"
#include "winsim/change_notifications.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/handles.h"

namespace {

constexpr DWORD kFileChangeFilters = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_ATTRIBUTES |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_LAST_ACCESS |
                           FILE_NOTIFY_CHANGE_CREATION | FILE_NOTIFY_CHANGE_SECURITY;

}  // namespace

WINSIM_API HANDLE WINAPI FindFirstChangeNotificationW(LPCWSTR lpPathName, BOOL /*bWatchSubtree*/,
                                                      DWORD dwNotifyFilter) {
  if (!lpPathName || dwNotifyFilter == 0 || (dwNotifyFilter & ~kFileChangeFilters) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (winsim::internal::FailNow("FindFirstChangeNotificationW")) return INVALID_HANDLE_VALUE;
  const DWORD attributes = GetFileAttributesW(lpPathName);
  if (attributes == INVALID_FILE_ATTRIBUTES) return INVALID_HANDLE_VALUE;  // its last error stands
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    SetLastError(ERROR_DIRECTORY);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = winsim::internal::InsertHandle(winsim::internal::MakeStoreChangeNotice());
  SetLastError(ERROR_SUCCESS);
  return handle;
}

WINSIM_API BOOL WINAPI FindNextChangeNotification(HANDLE hChangeHandle) {
  return winsim::internal::RearmStoreChangeNotice(hChangeHandle) ? TRUE : FALSE;
}

WINSIM_API BOOL WINAPI FindCloseChangeNotification(HANDLE hChangeHandle) {
  if (!winsim::internal::IsStoreChangeNotice(hChangeHandle)) return FALSE;
  return CloseHandle(hChangeHandle);
}
