#include "storage/store_watch.h"

#include <mutex>

#include "winsim/change_notifications.h"
#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/handles.h"
#include "winsim/registry.h"
#include "winsim/spooler.h"
#include "winsim/sync.h"
#include "winsim/text.h"

namespace zema {
namespace {

constexpr DWORD kRegistryChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_THREAD_AGNOSTIC;
constexpr DWORD kFileChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                               FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr DWORD kPrinterChanges = PRINTER_CHANGE_PRINTER | PRINTER_CHANGE_FORM | PRINTER_CHANGE_PRINTER_DRIVER;

enum Notice { kMachineKeys, kUserKeys, kPrinters, kFiles, kNotices };

// The process's notifications, armed at the first look and after a detach. Each look runs under
// the lock: a look that found a notification signalled arms it again and moves the generation
// before any other look can find it unsignalled.
struct Watch {
  std::mutex lock;
  bool armed = false;
  HANDLE server = nullptr;  // the print server, whose notification tells of every printer
  HANDLE notices[kNotices] = {};
  // Moves at every change seen and every arming: the readings of an earlier arming are not
  // vouched for by a later one.
  ULONGLONG generation = 0;
};

Watch& TheWatch() {
  static Watch watch;  // the handles are closed at detach; the generation never goes back
  return watch;
}

// Under the lock.
void Close(Watch& watch) {
  for (int i : {kMachineKeys, kUserKeys})
    if (watch.notices[i]) CloseHandle(watch.notices[i]);
  if (watch.notices[kPrinters]) FindClosePrinterChangeNotification(watch.notices[kPrinters]);
  if (watch.notices[kFiles]) FindCloseChangeNotification(watch.notices[kFiles]);
  if (watch.server) ClosePrinter(watch.server);
  for (HANDLE& notice : watch.notices) notice = nullptr;
  watch.server = nullptr;
  watch.armed = false;
}

bool ArmKey(HKEY key, HANDLE event) {
  return RegNotifyChangeKeyValue(key, TRUE, kRegistryChanges, event, TRUE) == ERROR_SUCCESS;
}

// Under the lock: every notification made and armed, or none.
bool Arm(Watch& watch) {
  HANDLE* notices = watch.notices;
  for (int i : {kMachineKeys, kUserKeys}) {
    notices[i] = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!notices[i]) break;
  }
  // The system drive holds every file the driver keeps readings of.
  char16_t drive[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(drive, MAX_PATH);
  if (length >= 3 && length < MAX_PATH) drive[3] = u'\0';
  const bool made = notices[kMachineKeys] && notices[kUserKeys] && length >= 3 && length < MAX_PATH &&
                    ArmKey(HKEY_LOCAL_MACHINE, notices[kMachineKeys]) &&
                    ArmKey(HKEY_CURRENT_USER, notices[kUserKeys]) && OpenPrinterW(nullptr, &watch.server, nullptr) &&
                    watch.server;
  if (made) {
    notices[kPrinters] = FindFirstPrinterChangeNotification(watch.server, kPrinterChanges, 0, nullptr);
    notices[kFiles] = FindFirstChangeNotificationW(drive, TRUE, kFileChanges);
  }
  if (notices[kPrinters] == INVALID_HANDLE_VALUE) notices[kPrinters] = nullptr;
  if (notices[kFiles] == INVALID_HANDLE_VALUE) notices[kFiles] = nullptr;
  if (!made || !notices[kPrinters] || !notices[kFiles]) {
    Close(watch);
    return false;
  }
  watch.armed = true;
  ++watch.generation;
  return true;
}

// Under the lock: arms the notification `which` again after it was signalled.
bool Rearm(Watch& watch, int which) {
  switch (which) {
    case kMachineKeys:
      return ArmKey(HKEY_LOCAL_MACHINE, watch.notices[which]);
    case kUserKeys:
      return ArmKey(HKEY_CURRENT_USER, watch.notices[which]);
    case kPrinters: {
      DWORD changed = 0;
      return FindNextPrinterChangeNotification(watch.notices[which], &changed, nullptr, nullptr) != FALSE;
    }
    default:
      return FindNextChangeNotification(watch.notices[which]) != FALSE;
  }
}

}  // namespace

bool StoreWatchLook(ULONGLONG* generation) {
  Watch& watch = TheWatch();
  const DWORD error = GetLastError();  // a look is no call of the caller's: it leaves its error as it was
  std::lock_guard hold(watch.lock);
  bool current = watch.armed || Arm(watch);
  // A notification seen signalled is armed again and looked at once more: one still signalled
  // then tells of a write under way.
  for (int looks = 0; current; ++looks) {
    const DWORD signalled = WaitForMultipleObjects(kNotices, watch.notices, FALSE, 0);
    if (signalled == WAIT_TIMEOUT) break;
    if (signalled >= WAIT_OBJECT_0 + kNotices || looks == kNotices || !Rearm(watch, signalled - WAIT_OBJECT_0)) {
      if (signalled == WAIT_FAILED) Close(watch);
      current = false;
      break;
    }
    if (looks == 0) ++watch.generation;
  }
  *generation = watch.generation;
  SetLastError(error);
  return current;
}

void StoreWatchClose() {
  Watch& watch = TheWatch();
  std::lock_guard hold(watch.lock);
  Close(watch);
}

}  // namespace zema
