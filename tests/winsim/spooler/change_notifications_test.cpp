// Change notifications of folders, registry keys and printers: each is signalled by a write to
// what it watches, from this process or another, stays signalled until armed again, and is left
// unsignalled by reads; a write under way leaves a notification armed during it signalled.
#include "winsim/change_notifications.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../child_process.h"
#include "internal/store_changes.h"
#include "spooler_fixture.h"
#include "winsim/win32.h"

namespace {

using winsim_tests::Spooler;
using zema_test::InAnotherProcess;

// Arms one watcher each on the registry, a printer and a folder, then checks when writes and reads
// signal them. The fixture opens and arms all three before each test, and the tests share its
// handles. A typical round arms them again, polls for quiet, writes and polls for the signal.
// Polling the key's event also consumes its signal, so the order of polls matters for that one.
constexpr DWORD kKeyChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;

class ChangeNotifications : public Spooler {
 protected:
  // The base fixture goes first, because the printer opened next belongs to the machine it
  // prepares.
  void SetUp() override {
    Spooler::SetUp();
    printer_ = Open(u"Office", PRINTER_ALL_ACCESS);
    ASSERT_NE(printer_, nullptr);
    // An auto-reset event, initially unsignalled: one successful wait takes the signal away.
    key_event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(key_event_, nullptr);
    // The last TRUE makes the call return at once and report through the event; otherwise it would
    // block until a change came.
    ASSERT_EQ(RegNotifyChangeKeyValue(HKEY_LOCAL_MACHINE, TRUE, kKeyChanges, key_event_, TRUE), ERROR_SUCCESS);
    printers_ = FindFirstPrinterChangeNotification(printer_, PRINTER_CHANGE_PRINTER, 0, nullptr);
    ASSERT_NE(printers_, INVALID_HANDLE_VALUE);
    folder_ = FindFirstChangeNotificationW(u"C:\\", TRUE, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
    ASSERT_NE(folder_, INVALID_HANDLE_VALUE);
  }
  // Releases in the reverse order of SetUp, so the printer's notification is closed before the
  // printer it watches. GoogleTest runs this even when an assertion in SetUp failed.
  void TearDown() override {
    FindCloseChangeNotification(folder_);
    FindClosePrinterChangeNotification(printers_);
    CloseHandle(key_event_);
    ClosePrinter(printer_);
    Spooler::TearDown();
  }

  // A timeout of zero polls without blocking. On the auto-reset key event a true answer also
  // resets it, so a second call answers false.
  static bool Signalled(HANDLE handle) { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

  // Arms all three again.
  void Rearm() {
    // A registry watch covers one change only, so it has to be requested anew, not merely reset.
    ASSERT_EQ(RegNotifyChangeKeyValue(HKEY_LOCAL_MACHINE, TRUE, kKeyChanges, key_event_, TRUE), ERROR_SUCCESS);
    DWORD changed = 0;
    ASSERT_TRUE(FindNextPrinterChangeNotification(printers_, &changed, nullptr, nullptr));
    ASSERT_TRUE(FindNextChangeNotification(folder_));
  }

  HANDLE printer_ = nullptr;
  HANDLE key_event_ = nullptr;
  // The two notification handles start as INVALID_HANDLE_VALUE, the failure value of the calls
  // that fill them, while the printer and event start as null.
  HANDLE printers_ = INVALID_HANDLE_VALUE;
  HANDLE folder_ = INVALID_HANDLE_VALUE;
};

TEST_F(ChangeNotifications, AWriteSignalsItsWatcherInThisProcessAndFromAnother) {
  const struct {
    const char* what;
    // The writes capture nothing and open their own handles, so the same function can run here or
    // in another process.
    std::function<bool()> write;
    HANDLE watcher;
  } writes[] = {
      {"registry value",
       [] {
         HKEY key = nullptr;
         if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Watched", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr) != ERROR_SUCCESS)
           return false;
         const DWORD value = 3;
         const bool set = RegSetValueExW(key, u"Value", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                         sizeof value) == ERROR_SUCCESS;
         RegCloseKey(key);
         return set;
       },
       key_event_},
      {"printer data",
       [] {
         HANDLE printer = Open(u"Office", PRINTER_ALL_ACCESS);
         DWORD value = 7;
         // A failed open makes this false without calling SetPrinterDataW, and the test then stops
         // at its assertion on the write.
         const bool set = printer && SetPrinterDataW(printer, const_cast<LPWSTR>(u"Tray"), REG_DWORD,
                                                     reinterpret_cast<LPBYTE>(&value), sizeof value) == ERROR_SUCCESS;
         if (printer) ClosePrinter(printer);
         return set;
       },
       printers_},
      {"profile file", [] { return WritePrivateProfileStringW(u"S", u"K", u"1", u"C:\\watched.ini") != FALSE; },
       folder_},
  };
  // Two origins times three writes give six rounds, each with its own label in the failure
  // messages.
  for (bool other_process : {false, true}) {
    for (const auto& write : writes) {
      const std::string what = std::string(write.what) + (other_process ? " by another process" : " by this one");
      // Without this, a signal left by the round before would fail the check for quiet below.
      Rearm();
      const HANDLE watcher = write.watcher;
      EXPECT_FALSE(Signalled(watcher)) << what;
      ASSERT_TRUE(other_process ? InAnotherProcess(write.write) : write.write()) << what;
      EXPECT_TRUE(Signalled(watcher)) << what;
    }
  }
}

TEST_F(ChangeNotifications, ANotificationStaysSignalledUntilArmedAgainAndReadsSignalNothing) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"1", u"C:\\watched.ini"));
  EXPECT_TRUE(Signalled(folder_));
  EXPECT_TRUE(Signalled(folder_));
  // The one write of this test went to a profile file, yet the printer notification and the key's
  // event are expected signalled as well.
  EXPECT_TRUE(Signalled(printers_));
  DWORD changed = 0;
  ASSERT_TRUE(FindNextPrinterChangeNotification(printers_, &changed, nullptr, nullptr));
  EXPECT_EQ(changed, PRINTER_CHANGE_PRINTER);
  // The call before both collected the change and armed the notification again, so with no write
  // in between this one reports 0.
  ASSERT_TRUE(FindNextPrinterChangeNotification(printers_, &changed, nullptr, nullptr));
  EXPECT_EQ(changed, 0u);
  // A key's event is set once: taken by the wait, it stays reset until the key is watched again.
  EXPECT_TRUE(Signalled(key_event_));
  EXPECT_FALSE(Signalled(key_event_));
  Rearm();
  char16_t text[8] = {};
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", text, 8, u"C:\\watched.ini"), 1u);
  DWORD type = 0, value = 0, needed = 0;
  // The result is not checked; what matters is that the read signals nothing.
  GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Tray"), &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                  &needed);
  const HANDLE all[] = {key_event_, printers_, folder_};
  // FALSE waits for any one of the three, so a timeout proves that none is signalled.
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST_F(ChangeNotifications, ANotificationArmedDuringAWriteIsSignalled) {
  {
    // The write counts as under way for as long as this object lives, which is until the block
    // closes.
    const winsim::internal::StoreWrite under_way;
    ASSERT_TRUE(FindNextChangeNotification(folder_));
    EXPECT_TRUE(Signalled(folder_));
  }
  // With the write over, arming clears the signal as usual.
  ASSERT_TRUE(FindNextChangeNotification(folder_));
  EXPECT_FALSE(Signalled(folder_));
}

TEST_F(ChangeNotifications, WrongArgumentsAreRefused) {
  EXPECT_EQ(FindFirstChangeNotificationW(u"C:\\missing", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstChangeNotificationW(u"C:\\", FALSE, 0), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // Creates the file, so that the next refusal is about a path that exists but is no folder.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"K", u"1", u"C:\\watched.ini"));
  EXPECT_EQ(FindFirstChangeNotificationW(u"C:\\watched.ini", FALSE, FILE_NOTIFY_CHANGE_FILE_NAME),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
  EXPECT_EQ(FindFirstPrinterChangeNotification(printer_, 0, 0, nullptr), INVALID_HANDLE_VALUE);
  // An open handle of the wrong kind, here an event instead of a printer, is refused too.
  EXPECT_EQ(FindFirstPrinterChangeNotification(key_event_, PRINTER_CHANGE_PRINTER, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextChangeNotification(key_event_));
  // An asynchronous watch without an event would have no way to report; below, a handle that is no
  // event gets a different error.
  EXPECT_EQ(RegNotifyChangeKeyValue(HKEY_LOCAL_MACHINE, TRUE, kKeyChanges, nullptr, TRUE), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegNotifyChangeKeyValue(HKEY_LOCAL_MACHINE, TRUE, kKeyChanges, folder_, TRUE), ERROR_INVALID_HANDLE);
}

}  // namespace
